#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/modules/ui/ui_manager.h"
#include "tests/sdk/sdk_fixture.h"

namespace ui_test {

using plix::core::ConsentChangeReason;
using plix::core::GameState;
using plix::core::UIEventType;
using plix::modules::ui::UIManager;
using plix::modules::ui::UISettings;

// The content settings as the UI module reads them: the retry screen's waiting seconds.
class FakeGameModSettings : public plix::core::IGameModSettings {
 public:
  plix::core::ContentItemAddition::Event& ContentItemAdded() override { return added; }
  plix::core::ContentItemReplacement::Event& ContentItemReplaced() override { return replaced; }
  plix::core::ContentItemDeletion::Event& ContentItemsDeleted() override { return deleted; }
  plix::core::ContentItemList GetCurrencyItems() override { return {}; }
  plix::core::ContentItemList GetInventoryItems() override { return {}; }
  plix::core::ContentItemList GetShopCategoryItems() override { return {}; }
  plix::core::ContentItemList GetUIPanelItems() override { return {}; }
  plix::core::ContentItemList GetUIPopupItems() override { return {}; }
  plix::core::ContentItemList GetUITemplateItems() override { return {}; }
  plix::core::ContentItemList GetShopOfferItems() override { return {}; }
  std::vector<std::shared_ptr<plix::content::RewardContentItem>> GetRewards() override { return {}; }
  void AddContentItem(plix::core::ContentItem, plix::core::ContentItem) override {}
  void DeleteContentItem(plix::core::ContentItem) override {}
  int GetRetryScreenWaitingSeconds() override { return retryScreenWaitingSeconds; }
  int GetRewardMultiplierAfterAdWatch() override { return 2; }

  int retryScreenWaitingSeconds = 7;
  plix::core::ContentItemAddition::Event added;
  plix::core::ContentItemReplacement::Event replaced;
  plix::core::ContentItemDeletion::Event deleted;
};

// Content items by id, as the content module answers.
class ContentItems : public plix_test::FakeGameModManager {
 public:
  using FakeGameModManager::FakeGameModManager;
  plix::core::ContentItem GetContentItemById(int id) override;
  plix::core::ContentItemList GetContentItemsById(const std::vector<int>& ids) override;
  std::shared_ptr<plix::content::RewardContentItem> GetRewardItem(int id) override;

  plix::core::ContentItemList items;
  std::vector<std::shared_ptr<plix::content::RewardContentItem>> rewards;
};

// A/B values that the test sets.
class RemoteValues : public plix_test::FakeABTestingManager {
 public:
  using FakeABTestingManager::FakeABTestingManager;
  std::string GetString(const std::string& key) override;

  std::map<std::string, std::string> values;
};

// The hub with the real UI module (its start-up step held) and the consent screens' templates, the
// real game event, game state and data modules, and stand-ins for analytics, A/B values and content.
class UiTest : public sdk_test::SdkTest {
 protected:
  UiTest();
  ~UiTest() override;

  // The data of every game event of this kind.
  std::vector<sdk_test::EventData> DataOf(plix::core::GameEventType kind) const;

  std::shared_ptr<UIManager> ui = std::make_shared<UIManager>();
  std::shared_ptr<UISettings> uiSettings = std::make_shared<UISettings>();
  std::shared_ptr<sdk_test::HeldStep> uiStep = std::make_shared<sdk_test::HeldStep>("UIStep");
  std::shared_ptr<plix_test::FakeAnalyticsManager> analytics;
  std::shared_ptr<RemoteValues> remoteValues;
  std::shared_ptr<ContentItems> content;
  std::shared_ptr<FakeGameModSettings> contentSettings = std::make_shared<FakeGameModSettings>();
};

}  // namespace ui_test
