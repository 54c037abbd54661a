#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::data {

// Hands the SDK's installers what the data module brings: its manager class and its settings asset
// (which, when it cannot be read, gives an error line and no settings).
void UseDataModule(core::PlixInstallers& installers);

}  // namespace plix::data
