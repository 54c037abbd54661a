#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::content {

// Hands the SDK's installers what the content module brings: its manager class and its settings asset
// (which, when it cannot be read, gives an error line and no settings).
void UseGameModModule(core::PlixInstallers& installers);

}  // namespace plix::content
