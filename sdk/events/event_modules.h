#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::events {

// Hand the SDK's installers what the game event and game state modules bring: the manager class and
// the settings asset (which, when it cannot be read, gives an error line and no settings).
void UseGameEventModule(core::PlixInstallers& installers);
void UseGameStateModule(core::PlixInstallers& installers);

}  // namespace plix::events
