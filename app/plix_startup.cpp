/*
 * Brings the SDK up in a world in one pass, from template registration to the hub's scene object.
 * The order of the calls is what matters: the templates are registered before Instantiate is given
 * their paths, and the modules' installers are collected before they fill the container. The world
 * gets that container before the hub's object is made.
 */
#include "app/plix_startup.h"

#include <memory>

#include "engine/container.h"
#include "engine/resources.h"
#include "sdk/abtesting/ab_testing_module.h"
#include "sdk/admin_panel/admin_panel_template.h"
#include "sdk/ads/ad_module.h"
#include "sdk/analytics/analytics_module.h"
#include "sdk/consent/consent_module.h"
#include "sdk/content/content_module.h"
#include "sdk/core/context_selector.h"
#include "sdk/core/plix_game_installer.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/data_module.h"
#include "sdk/device/device_services.h"
#include "sdk/economy/game_economics_initializer.h"
#include "sdk/events/event_modules.h"
#include "sdk/modules/game_economics/game_economics_module.h"
#include "sdk/modules/ui/ui_module.h"

namespace app {

void StartPlix(engine::World& world) {
  using plix::core::ContextSelector;
  using plix::core::PlixGameManager;
  ContextSelector::RegisterTemplate();
  PlixGameManager::RegisterTemplate();
  plix::admin_panel::RegisterAdminPanelTemplates();
  plix::device::UseDeviceServices();
  plix::economy::UseGameEconomics();

  // The selection must be made before any settings installer asks for it.
  engine::Resources::Instantiate(ContextSelector::TemplatePath);

  // A further module's Use call belongs between LoadContextKeys and InstallBindings, since
  // InstallBindings is the one step that is handed the container.
  auto container = std::make_shared<engine::Container>();
  plix::core::PlixInstallers installers;
  installers.LoadContextKeys();
  plix::abtesting::UseABTestingModule(installers);
  plix::events::UseGameStateModule(installers);
  plix::data::UseDataModule(installers);
  plix::ads::UseAdModule(installers);
  plix::events::UseGameEventModule(installers);
  plix::analytics::UseAnalyticsModule(installers);
  plix::content::UseGameModModule(installers);
  plix::modules::ui::UseUIModule(installers);
  plix::modules::game_economics::UseGameEconomicsModule(installers);
  plix::consent::UseConsentModule(installers);
  installers.InstallBindings(*container);
  world.SetContainer(container);

  // Comes last, so that the world already holds the filled container when the hub's object
  // appears.
  engine::Resources::Instantiate(PlixGameManager::TemplatePath);
}

}  // namespace app
