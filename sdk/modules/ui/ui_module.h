#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::modules::ui {

// Hands the SDK's installers what the UI module brings: the manager class and its settings with the
// global configuration they name (when either cannot be read: an error line and no settings).
void UseUIModule(core::PlixInstallers& installers);

}  // namespace plix::modules::ui
