/*
 * Holds the fixed texts under which analytics events and their parameters are sent, so that the
 * code that builds events shares one spelling. The event names and the parameter keys are both
 * plain C strings, so the compiler can't catch one used in place of the other.
 */
#pragma once

namespace starlume::analytics {

// The names of the SDK's analytics events and of their parameters.
struct EventKeys {
  static constexpr const char* KEY_SESSION_STARTED = "SDKSession_Start";
  static constexpr const char* KEY_SESSION_PAUSED = "SDKSession_Pause";
  static constexpr const char* KEY_SESSION_CONTINUED = "SDKSession_Continue";
  static constexpr const char* KEY_SESSION_ENDED = "SDKSession_End";
  static constexpr const char* KEY_LEVEL_STARTED = "Level_Start";
  static constexpr const char* KEY_LEVEL_FAILED = "Level_Failed";
  static constexpr const char* KEY_LEVEL_COMPLETED = "Level_Completed";
  static constexpr const char* KEY_WALLET_CONNECTED = "Wallet_Connected";
  static constexpr const char* KEY_WALLET_DISCONNECTED = "Wallet_Disconnected";
  static constexpr const char* KEY_LEVEL_REPLAY_ID = "level_replay_id";
  // The total's text carries no "total"; the level's own time has the longer key below. Both are
  // filled with milliseconds.
  static constexpr const char* KEY_TOTAL_PLAY_TIME = "play_time";
  static constexpr const char* KEY_LEVEL_PLAY_TIME = "level_play_time";
  static constexpr const char* KEY_OWNER_ADDRESS = "owner_address";
  // Filled with the connected wallet's address, while the owner key above takes the owner recorded
  // for the selected NFT; the two can differ.
  static constexpr const char* KEY_SCHOLAR_ADDRESS = "scholar_address";
  static constexpr const char* KEY_SELECTED_NFT_ID = "selected_nft_id";
  static constexpr const char* KEY_NFT_REWARDABLE = "nft_rewardable";
  static constexpr const char* KEY_NFT_TOKEN_ADDRESS = "nft_token_address";

  // The session events' own parameters.
  static constexpr const char* KEY_SESSION_ID = "session_id";
  static constexpr const char* KEY_SESSION_START_TIME = "session_start_time";
  static constexpr const char* KEY_SESSION_PAUSE_TIME = "session_pause_time";
  static constexpr const char* KEY_SESSION_CONTINUE_TIME = "session_continue_time";
  static constexpr const char* KEY_SESSION_END_TIME = "session_end_time";
  // Milliseconds from the session's start to the event, not a point in time like the keys above.
  static constexpr const char* KEY_SESSION_LENGTH = "session_length";
  // The app analytics sink's wallet parameter.
  static constexpr const char* KEY_WALLET_ADDRESS = "wallet_address";
};

}  // namespace starlume::analytics
