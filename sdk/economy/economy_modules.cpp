/*
 * Looks up the hub and the wanted module afresh on each call and keeps neither, so a module that
 * appears or goes away later is noticed at the next call.
 */
#include "sdk/economy/economy_modules.h"

#include "sdk/core/plix_game_manager.h"
#include "sdk/events/integration_events.h"

namespace plix::economy {

std::shared_ptr<core::IAdManager> EconomicsAdManager() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->AdManager() : nullptr;
}

void SetEconomicsGameState(core::GameState state) {
  auto* hub = core::PlixGameManager::Instance();
  // The local shared pointer keeps the module alive for the length of the call.
  if (auto states = hub ? hub->GameStateManager() : nullptr) states->SetCurrentState(state);
}

void DispatchEconomicsGameEvent(core::GameEventType eventType, core::EventData eventData) {
  auto* hub = core::PlixGameManager::Instance();
  if (auto events = hub ? hub->GameEventManager() : nullptr) events->DispatchGameEvent(eventType, std::move(eventData));
}

void FinishEconomicsLevel(bool levelSuccess, int currentLevel, int playerCoins) {
  auto* hub = core::PlixGameManager::Instance();
  if (auto events = hub ? hub->GameEventManager() : nullptr)
    events->IntegrationEvents().FinishLevel(levelSuccess, currentLevel, playerCoins, 1.0f);
}

// Each callback is rebuilt from the target and method name alone, with no action, as that pair
// identifies it. The names must therefore be spelled exactly as when the callbacks were added.
void RemoveRewardedCallbacks(const void* target, std::string_view rewardedMethod, std::string_view finishedMethod) {
  auto ads = EconomicsAdManager();
  if (!ads) return;
  ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(target, std::string(rewardedMethod)));
  ads->UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished(target, std::string(finishedMethod)));
}

void RemoveInterstitialFinishedCallback(const void* target, std::string_view method) {
  if (auto ads = EconomicsAdManager())
    ads->UnsubscribeInterstitialAdFinished(core::OnInterstitialAdFinished(target, std::string(method)));
}

// Converts the hub to its component base, so callers need not include the hub's header.
engine::Component* EconomicsHubComponent() { return core::PlixGameManager::Instance(); }

}  // namespace plix::economy
