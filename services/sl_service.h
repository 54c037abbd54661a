#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "backend/sl/sl_client.h"
#include "engine/json.h"
#include "engine/result.h"
#include "services/local_service.h"

namespace services {

struct TokenBalanceRow {
  // The wallet the balance belongs to; empty for every wallet.
  std::string wallet;
  std::string nftId;
  std::string tokens = "0";

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("Wallet", &TokenBalanceRow::wallet), Field("NftID", &TokenBalanceRow::nftId),
                           Field("Tokens", &TokenBalanceRow::tokens));
  }
};

struct RewardingWindowRow {
  std::string nftId;
  std::int64_t secs = 0;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("NftID", &RewardingWindowRow::nftId), Field("Secs", &RewardingWindowRow::secs));
  }
};

// How the local SL answers; designer data in the asset "Services/SL". The API keys are settings.
struct SlServiceSettings {
  std::vector<std::string> apiKeys;
  int batchSize = 10;
  bool debugPanel = false;
  std::int64_t serverTimeOffsetMs = 0;
  std::vector<TokenBalanceRow> tokenBalances;
  std::vector<RewardingWindowRow> rewardingWindows;
  // Tokens each accepted "Level_Completed" earns the NFT its "selected_nft_id" names (decimal text).
  std::string levelCompletedTokens = "0";

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("ApiKeys", &SlServiceSettings::apiKeys),
                           Field("BatchSize", &SlServiceSettings::batchSize),
                           Field("DebugPanel", &SlServiceSettings::debugPanel),
                           Field("ServerTimeOffsetMs", &SlServiceSettings::serverTimeOffsetMs),
                           Field("TokenBalances", &SlServiceSettings::tokenBalances),
                           Field("RewardingWindows", &SlServiceSettings::rewardingWindows),
                           Field("LevelCompletedTokens", &SlServiceSettings::levelCompletedTokens));
  }

  static engine::Result<SlServiceSettings> Load();
};

// The local stand-in of SL: login with API-key and credential checks, server time and batch size;
// `trackEvents` stored in SQLite; token balances and rewarding windows from the settings' tables (an
// NFT the tables do not list has 0 tokens and no time left), a balance growing by the settings' amount
// for each accepted "Level_Completed" played with that NFT selected.
class SlService : public LocalService {
 public:
  struct Options : LocalService::Options {
    // The asset "Services/SL" when absent.
    std::optional<SlServiceSettings> settings;
  };

  static engine::Result<std::unique_ptr<SlService>> Start(Options options);
  static engine::Result<std::unique_ptr<SlService>> Mount(HttpsServer& server, Options options);

  static std::vector<std::string> HostsFor(const std::string& domain) { return {domain}; }

 private:
  class Handler;
  explicit SlService(std::vector<std::string> hosts) : LocalService("sl", std::move(hosts)) {}
  static engine::Result<std::unique_ptr<SlService>> Make(HttpsServer* server, Options options);
};

}  // namespace services
