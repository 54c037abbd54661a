/*
 * Ties the core analytics interfaces to this module's concrete types.
 */
#include "sdk/analytics/analytics_module.h"

#include "sdk/analytics/analytics_manager.h"

namespace plix::analytics {

void UseAnalyticsModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IAnalyticsManager, AnalyticsManager>();
  // Keep this type: `AnalyticsManager::Initialize` throws std::bad_cast on another kind of
  // settings.
  installers.analytics.LoadSettings<AnalyticsSettings, core::IAnalyticsSettings>();
}

}  // namespace plix::analytics
