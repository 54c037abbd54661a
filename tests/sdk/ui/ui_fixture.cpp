/*
 * Supplies in-memory content and remote values for UI tests, and a fixture that binds them in the
 * container with the UI module and fake analytics. Tests fill the lists and the map, and the
 * lookups here answer from them.
 */
#include "tests/sdk/ui/ui_fixture.h"

#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/consent_templates.h"
#include "sdk/content/content_item.h"
#include "sdk/content/plix_content_item.h"

namespace ui_test {

// Returns the first item with this id, or null when there is none.
plix::core::ContentItem ContentItems::GetContentItemById(int id) {
  for (const auto& item : items) {
    if (item->ItemID() == id) return item;
  }
  return nullptr;
}

// Results follow the order of the requested ids: unknown ids are skipped, so the list may be
// shorter, and a repeated id gives its item again.
plix::core::ContentItemList ContentItems::GetContentItemsById(const std::vector<int>& ids) {
  plix::core::ContentItemList found;
  for (int id : ids) {
    if (auto item = GetContentItemById(id)) found.push_back(item);
  }
  return found;
}

// Rewards are searched in their own list, so an entry in items alone is not found here.
std::shared_ptr<plix::content::RewardContentItem> ContentItems::GetRewardItem(int id) {
  for (const auto& reward : rewards) {
    if (reward->ItemID() == id) return reward;
  }
  return nullptr;
}

// A missing key reads the same as one stored with an empty value.
std::string RemoteValues::GetString(const std::string& key) {
  auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

UiTest::UiTest() {
  // The consent state is static, so it is reset here and in the destructor to keep tests apart.
  plix::consent::ConsentManagementUI::ResetSharedState();
  plix::consent::RegisterConsentTemplates();
  uiSettings->ModuleInitializationStep(uiStep);
  uiSettings->globalConfig = std::make_shared<plix::modules::ui::GlobalUIConfigurations>();
  auto& container = tw.container();
  container.BindInstance<plix::core::IUIManager>(ui);
  container.BindInstance<plix::core::IUISettings>(uiSettings);
  analytics = Bind<plix_test::FakeAnalyticsManager, plix::core::IAnalyticsManager>("analytics");
  remoteValues = Bind<RemoteValues, plix::core::IABTestingManager>("ab");
  content = Bind<ContentItems, plix::core::IGameModManager>("content");
  container.BindInstance<plix::core::IGameModSettings>(contentSettings);
}

UiTest::~UiTest() { plix::consent::ConsentManagementUI::ResetSharedState(); }

std::vector<sdk_test::EventData> UiTest::DataOf(plix::core::GameEventType kind) const {
  std::vector<sdk_test::EventData> found;
  for (const auto& event : EventsOf({kind})) found.push_back(event.data);
  return found;
}

}  // namespace ui_test
