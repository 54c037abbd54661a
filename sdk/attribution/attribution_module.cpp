/*
 * Binds the manager class to its interface and has the settings asset loaded under the interface
 * that the manager receives.
 */
#include "sdk/attribution/attribution_module.h"

#include "sdk/attribution/attribution_manager.h"

namespace plix::attribution {

void UseAttributionModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IAttributionManager, AttributionManager>();
  installers.attribution.LoadSettings<AttributionSettings, core::IAttributionSettings>();
}

}  // namespace plix::attribution
