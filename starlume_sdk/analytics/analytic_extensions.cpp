/*
 * Gathers the context that goes with an analytics event from the wallet and its selected NFT, the
 * contract settings, and the analytics controller's play clock and current level. It keeps nothing
 * between calls, so each value is the one in force at the moment of the call.
 */
#include "starlume_sdk/analytics/analytic_extensions.h"

#include "engine/invariant.h"
#include "starlume_sdk/analytics/event_keys.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"

namespace starlume::analytics {
void AnalyticExtensions::AddPredefinedEvents(Parameters& parameters) {
  using core::Extensions;
  using engine::invariant::ToString;
  const auto& wallet = core::StarlumeController::WalletData();
  const auto& nft = wallet.SelectedNftData;
  Extensions::TryAdd(parameters, EventKeys::KEY_OWNER_ADDRESS, nft.OwnerAddress);
  Extensions::TryAdd(parameters, EventKeys::KEY_SCHOLAR_ADDRESS, wallet.WalletAddress);
  Extensions::TryAdd(parameters, EventKeys::KEY_SELECTED_NFT_ID, nft.NftId);
  // The map holds strings only, so the flag travels as the word True or False.
  Extensions::TryAdd(parameters, EventKeys::KEY_NFT_REWARDABLE, std::string(nft.Rewardable ? "True" : "False"));
  Extensions::TryAdd(parameters, EventKeys::KEY_NFT_TOKEN_ADDRESS,
                     nft::StarlumeContractMethods::Settings().NFT_TOKEN_ADDRESS);
  Extensions::TryAdd(parameters, EventKeys::KEY_TOTAL_PLAY_TIME,
                     ToString(StarlumeAnalyticsController::PlayData().TotalPlaytime()));
  Extensions::TryAdd(parameters, EventKeys::KEY_LEVEL_PLAY_TIME,
                     ToString(StarlumeAnalyticsController::PlayData().LevelPlaytime()));
  // LevelData() creates an attempt when none exists, so a replay id is there even before the first
  // level starts.
  Extensions::TryAdd(parameters, EventKeys::KEY_LEVEL_REPLAY_ID, StarlumeAnalyticsController::LevelData().ReplayId());
}

}  // namespace starlume::analytics
