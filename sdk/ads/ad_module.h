#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::ads {

// Hands the SDK's installers what the ad module brings: its manager class and its settings asset
// (which, when it cannot be read, gives an error line and no settings).
void UseAdModule(core::PlixInstallers& installers);

}  // namespace plix::ads
