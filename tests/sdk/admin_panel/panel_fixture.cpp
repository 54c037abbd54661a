/*
 * Puts the admin panel on a hub with fake modules. Tests call StartHub first, then CreatePanel and
 * ReportRoot, and then ShowPage for the tab they need; ReportRoot relies on the root step and the
 * hub that StartHub creates.
 */
#include "tests/sdk/admin_panel/panel_fixture.h"

#include "engine/resources.h"
#include "engine/ui/query.h"
#include "sdk/admin_panel/admin_panel_template.h"

namespace panel_test {

PanelTest::PanelTest() {
  RegisterAdminPanelTemplates();
  abTesting = Bind<plix_test::FakeABTestingManager, plix::core::IABTestingManager>("A/B testing");
  ads = Bind<ImpressionAds, plix::core::IAdManager>("ads");
  tw.container().BindInstance<plix::core::IAdSettings>(adSettings);
}

// Templates are registered statically and outlive the fixture, so each path in this list is set
// back to null.
PanelTest::~PanelTest() {
  for (auto path :
       {templates::Canvas, templates::TabButton, templates::LogPage, templates::LogEntry, templates::EventsPage,
        templates::EventEntry, templates::InitStepsPage, templates::InitStepEntry, templates::AdNetworksPage,
        templates::AdNetworkEntry, templates::RemotePage, templates::RemoteEntry, templates::ProfilePage}) {
    engine::Resources::RegisterTemplate(std::string(path), nullptr);
  }
}

plix::core::PlixGameManager* PanelTest::StartHub() {
  root = std::make_shared<plix_test::HeldStep>("Root");
  hub = CreateHub(root);
  tw.Step();
  plix::platform::DereRazuredu::Initialize({}, {}, nullptr);
  return hub;
}

void PanelTest::ReportRoot() {
  root->Report();
  // A failed assertion leaves only this function, and the calling test runs on.
  ASSERT_TRUE(tw.StepUntil([this] { return hub->Started(); }, 5));
}

engine::GameObject* PanelTest::CreatePanel() {
  panel = engine::Resources::Instantiate(templates::Canvas);
  return panel;
}

TabsController* PanelTest::Tabs() const {
  // Null until CreatePanel has run.
  return panel ? panel->GetComponentInChildren<TabsController>(true) : nullptr;
}

engine::GameObject* PanelTest::ShowPage(const std::string& tabName) {
  auto* controller = AdminPanelController::Instance();
  if (controller && !controller->AdminPanelParent()->activeSelf()) controller->AdminPanelParent()->SetActive(true);
  // Tab objects are named "Tab" plus the tab's name, as in "TabML". A tab that isn't found selects
  // nothing, but its page is still looked up below.
  auto* tab = Tabs() ? tw.world().Find("Tab" + tabName) : nullptr;
  if (tab) {
    if (auto* toggle = tab->GetComponent<engine::ui::Toggle>()) toggle->isOn(true);
  }
  return Tabs() ? Tabs()->Page(tabName) : nullptr;
}

}  // namespace panel_test
