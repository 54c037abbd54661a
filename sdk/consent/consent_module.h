#pragma once

#include "sdk/core/plix_game_installer.h"

namespace plix::consent {

// Hands the SDK's installers what the consent module brings: the manager class and the settings asset
// (which, when it cannot be read, gives an error line and no settings); and registers the two consent
// screens' templates.
void UseConsentModule(core::PlixInstallers& installers);

}  // namespace plix::consent
