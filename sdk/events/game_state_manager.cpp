/*
 * Stores the current state and passes each one that is set to the subscribers.
 */
#include "sdk/events/game_state_manager.h"

#include "engine/log.h"

namespace plix::events {

void GameStateManager::SetCurrentState(core::GameState state) {
  engine::Log::Warning("STATE CHANGED TO: " + engine::EnumName(state));
  // Stored before the listeners run, so GetCurrentState already gives them the new state.
  currentState = state;
  gameStateChangeListeners.Invoke(state);
}

void GameStateManager::SubscribeStateChange(core::OnStateChanged callback) {
  core::Add(gameStateChangeListeners, callback);
}

void GameStateManager::UnsubscribeStateChange(core::OnStateChanged callback) {
  core::Remove(gameStateChangeListeners, callback);
}

void GameStateManager::Initialize(std::shared_ptr<core::IGameStateSettings> given) {
  // Settings of another type throw here, before the module counts as complete.
  settings = core::SettingsAs<GameStateSettings>(given);
  CompleteInit();
}

}  // namespace plix::events
