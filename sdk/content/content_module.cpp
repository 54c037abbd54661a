/*
 * Binds the game mod manager to its interface and registers the loading of its settings asset.
 */
#include "sdk/content/content_module.h"

#include "sdk/content/game_mod_manager.h"

namespace plix::content {

void UseGameModModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IGameModManager, GameModManager>();
  installers.gameMod.LoadSettings<GameModSettings, core::IGameModSettings>();
}

}  // namespace plix::content
