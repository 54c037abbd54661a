/*
 * Binds the game event and game state managers to their core interfaces on the game installer, and
 * loads each module's settings asset through the installer that belongs to that module.
 */
#include "sdk/events/event_modules.h"

#include "sdk/events/game_event_manager.h"
#include "sdk/events/game_state_manager.h"

namespace plix::events {

void UseGameEventModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IGameEventManager, GameEventManager>();
  installers.gameEvent.LoadSettings<GameEventSettings, core::IGameEventSettings>();
}

void UseGameStateModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IGameStateManager, GameStateManager>();
  installers.gameState.LoadSettings<GameStateSettings, core::IGameStateSettings>();
}

}  // namespace plix::events
