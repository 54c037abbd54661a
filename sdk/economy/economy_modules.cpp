#include "sdk/economy/economy_modules.h"

#include "sdk/core/plix_game_manager.h"

namespace plix::economy {

std::shared_ptr<core::IAdManager> EconomicsAdManager() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->AdManager() : nullptr;
}

void SetEconomicsGameState(core::GameState state) {
  auto* hub = core::PlixGameManager::Instance();
  if (auto states = hub ? hub->GameStateManager() : nullptr) states->SetCurrentState(state);
}

void DispatchEconomicsGameEvent(core::GameEventType eventType, core::EventData eventData) {
  auto* hub = core::PlixGameManager::Instance();
  if (auto events = hub ? hub->GameEventManager() : nullptr) events->DispatchGameEvent(eventType, std::move(eventData));
}

}  // namespace plix::economy
