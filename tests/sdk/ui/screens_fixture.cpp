/*
 * Prepares the UI module for screen tests: the constructor registers the templates and binds the
 * module and its settings, StartUI starts the hub and releases the held step, and Tap and Shown
 * then work on the screens.
 */
#include "tests/sdk/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include "engine/ui/query.h"
#include "sdk/modules/ui/ui_screen_templates.h"
#include "sdk/modules/ui/ui_shop_panel_templates.h"

namespace ui_test {

UiModuleTest::UiModuleTest() {
  plix::modules::ui::RegisterShopPanelTemplates();
  plix::modules::ui::RegisterScreenTemplates();
  uiSettings->ModuleInitializationStep(uiStep);
  uiSettings->globalConfig = std::make_shared<plix::modules::ui::GlobalUIConfigurations>();
  tw.container().BindInstance<plix::core::IUIManager>(ui);
  tw.container().BindInstance<plix::core::IUISettings>(uiSettings);
}

void UiModuleTest::StartUI() {
  Start();
  uiStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ui->IsInitCompleted(); }, 10));
}

bool UiModuleTest::Tap(const std::string& name) {
  bool tapped = engine::ui::TapByNameOrText(tw.world(), name);
  tw.Step();
  return tapped;
}

// A null element counts as not shown, so a failed lookup can be passed in directly.
bool UiModuleTest::Shown(const engine::Component* element) { return element && element->gameObject().activeSelf(); }

}  // namespace ui_test
