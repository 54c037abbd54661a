#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::attribution {

// Hands the SDK's installers what the attribution module brings: the manager class and the settings
// asset with its adaptors (which, when it cannot be read, gives an error line and no settings).
void UseAttributionModule(core::PlixInstallers& installers);

}  // namespace plix::attribution
