/*
 * Registers the manager type and the shop panel templates before it loads the settings, so a
 * failed load leaves both registered and only the settings unset.
 */
#include "sdk/modules/ui/ui_module.h"

#include "engine/log.h"
#include "sdk/modules/ui/ui_manager.h"
#include "sdk/modules/ui/ui_shop_panel_templates.h"

namespace plix::modules::ui {

void UseUIModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IUIManager, UIManager>();
  RegisterShopPanelTemplates();
  auto settings = UISettings::Load();
  if (!settings) {
    engine::Log::Error("[UI] UI settings: " + settings.error());
    return;
  }
  installers.ui.SetSettings<UISettings, core::IUISettings>(*settings);
}

}  // namespace plix::modules::ui
