/*
 * Turns two controller events, a wallet connected on Polygon and an NFT selected, into ad
 * targeting keywords. Init subscribes to both under this object and Dispose removes whatever this
 * object subscribed, so the two must run in pairs. Each event replaces the keywords the other one
 * set, so the latest event decides them.
 */
#include "starlume_sdk/core/starlume_plix_bridge_controller.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/caught_error.h"
#include "platform/ads/ad_mediation_sdk.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::core {
namespace {

constexpr const char* kTag = "StarlumePlixBridgeController";

// Replaces the ad mediation SDK's shared targeting keywords; an error of the ad SDK is logged and goes
// no further.
void SetTargetingKeywords(const std::vector<std::string>& keywords) {
  // The call runs inside an event handler, so an error has to stop here instead of travelling into
  // the code that raised the event.
  auto error =
      engine::RunCatching([&keywords] { standin::ads::AdMediationSdk::Get()->SetTargetingKeywords(keywords); });
  if (error) {
    SLLogger::LogError(kTag, fmt::format("Could not set the ad targeting keywords: {}", error->fullText));
  }
}

}  // namespace

void StarlumePlixBridgeController::Init() {
  StarlumeController::WalletConnectedToPolygon().Subscribe(
      this, "OnWalletConnectedToPolygon", [](const std::string&) { SetTargetingKeywords({"Wallet_Connected"}); });
  StarlumeController::NftSelected().Subscribe(this, "OnNftSelected",
                                              [](const NftData&) { SetTargetingKeywords({"Nft_Selected"}); });
  SLLogger::Log(kTag, "Passing wallet and NFT selection to the ad targeting keywords");
  initialized_ = true;
}

void StarlumePlixBridgeController::Dispose() {
  StarlumeController::WalletConnectedToPolygon().UnsubscribeAll(this);
  StarlumeController::NftSelected().UnsubscribeAll(this);
  initialized_ = false;
}

}  // namespace starlume::core
