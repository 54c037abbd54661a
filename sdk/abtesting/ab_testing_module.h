#pragma once

#include <string_view>

#include "sdk/abtesting/ab_testing_settings.h"
#include "sdk/core/plix_game_installer.h"

namespace plix::abtesting {

// Hands the SDK's installers what the A/B module brings: its manager class and its settings asset
// (which, when it cannot be read, gives an error line and no settings).
void UseABTestingModule(core::PlixInstallers& installers, std::string_view settingsPath = ABTestingSettings::AssetPath);

}  // namespace plix::abtesting
