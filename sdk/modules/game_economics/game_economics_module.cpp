/*
 * Binds the manager class to its interface and loads the settings asset under the settings
 * interface, each through its own installer.
 */
#include "sdk/modules/game_economics/game_economics_module.h"

#include "sdk/modules/game_economics/game_economics_manager.h"

namespace plix::modules::game_economics {

void UseGameEconomicsModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IGameEconomicsManager, GameEconomicsManager>();
  installers.gameEconomics.LoadSettings<GameEconomicsSettings, core::IGameEconomicsSettings>();
}

}  // namespace plix::modules::game_economics
