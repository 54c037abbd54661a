#pragma once

#include <memory>
#include <string_view>

#include "engine/object.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"

// The SDK modules the economy's screens and widgets use, reached through the hub. Each may be absent: an
// absent ad module has no ad to show, and the state and event calls then do nothing.
namespace plix::economy {

std::shared_ptr<core::IAdManager> EconomicsAdManager();
void SetEconomicsGameState(core::GameState state);
void DispatchEconomicsGameEvent(core::GameEventType eventType, core::EventData eventData = std::nullopt);
// Reports the end of a level through the game-facing event calls, with a progress of 1 and no pairs.
void FinishEconomicsLevel(bool levelSuccess, int currentLevel, int playerCoins);
// Removes the rewarded-reward and rewarded-finished callbacks the target added under these method names.
void RemoveRewardedCallbacks(const void* target, std::string_view rewardedMethod, std::string_view finishedMethod);
// Removes the interstitial-finished callback the target added under this method name.
void RemoveInterstitialFinishedCallback(const void* target, std::string_view method);
// The hub's component, which outlives the economy's screens; null without a hub.
engine::Component* EconomicsHubComponent();

// A callback that calls `action` with the component and its own arguments while the component lives.
template <class T, class F>
auto WhileAlive(T* component, F action) {
  return [ref = engine::Ref<T>(component), action](auto&&... args) {
    if (auto* at = ref.Get()) action(*at, args...);
  };
}

}  // namespace plix::economy
