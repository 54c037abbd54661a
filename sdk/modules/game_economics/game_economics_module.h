#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::modules::game_economics {

// Hands the SDK's installers what the shop-offer module brings: its manager class and its settings asset
// (which, when it cannot be read, gives an error line and no settings).
void UseGameEconomicsModule(core::PlixInstallers& installers);

}  // namespace plix::modules::game_economics
