/*
 * Binds the A/B manager before its settings are loaded, so an unreadable asset still leaves the
 * manager bound and only the settings out, with an error logged.
 */
#include "sdk/abtesting/ab_testing_module.h"

#include "engine/log.h"
#include "sdk/abtesting/ab_testing_manager.h"

namespace plix::abtesting {

void UseABTestingModule(core::PlixInstallers& installers, std::string_view settingsPath) {
  installers.game.BindManager<core::IABTestingManager, ABTestingManager>();
  auto settings = ABTestingSettings::Load(settingsPath);
  if (!settings) {
    engine::Log::Error("[AB TESTING] " + settings.error());
    return;
  }
  installers.abTesting.SetSettings<ABTestingSettings, core::IABTestingSettings>(*settings);
}

}  // namespace plix::abtesting
