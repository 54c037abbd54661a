#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::analytics {

// Hands the SDK's installers what the analytics module brings: the manager class and the settings
// asset with its adaptors (which, when it cannot be read, gives an error line and no settings).
void UseAnalyticsModule(core::PlixInstallers& installers);

}  // namespace plix::analytics
