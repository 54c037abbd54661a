/*
 * Registers the ad manager and loads its settings, each under its core interface.
 */
#include "sdk/ads/ad_module.h"

#include "sdk/ads/ad_manager.h"

namespace plix::ads {

void UseAdModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IAdManager, AdManager>();
  installers.ad.LoadSettings<AdSettings, core::IAdSettings>();
}

}  // namespace plix::ads
