#include "starlume_sdk/analytics/analytic_extensions.h"

#include "engine/invariant.h"
#include "starlume_sdk/analytics/event_keys.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::analytics {
namespace {

std::function<std::string()>& NftTokenAddressSource() {
  static std::function<std::string()> source;
  return source;
}

}  // namespace

void AnalyticExtensions::UseNftTokenAddress(std::function<std::string()> source) {
  NftTokenAddressSource() = std::move(source);
}

void AnalyticExtensions::AddPredefinedEvents(Parameters& parameters) {
  using core::Extensions;
  using engine::invariant::ToString;
  const auto& wallet = core::StarlumeController::WalletData();
  const auto& nft = wallet.SelectedNftData;
  auto& source = NftTokenAddressSource();
  Extensions::TryAdd(parameters, EventKeys::KEY_OWNER_ADDRESS, nft.OwnerAddress);
  Extensions::TryAdd(parameters, EventKeys::KEY_SCHOLAR_ADDRESS, wallet.WalletAddress);
  Extensions::TryAdd(parameters, EventKeys::KEY_SELECTED_NFT_ID, nft.NftId);
  Extensions::TryAdd(parameters, EventKeys::KEY_NFT_REWARDABLE, std::string(nft.Rewardable ? "True" : "False"));
  Extensions::TryAdd(parameters, EventKeys::KEY_NFT_TOKEN_ADDRESS, source ? source() : std::string());
  Extensions::TryAdd(parameters, EventKeys::KEY_TOTAL_PLAY_TIME,
                     ToString(StarlumeAnalyticsController::PlayData().TotalPlaytime()));
  Extensions::TryAdd(parameters, EventKeys::KEY_LEVEL_PLAY_TIME,
                     ToString(StarlumeAnalyticsController::PlayData().LevelPlaytime()));
  Extensions::TryAdd(parameters, EventKeys::KEY_LEVEL_REPLAY_ID, StarlumeAnalyticsController::LevelData().ReplayId());
}

}  // namespace starlume::analytics
