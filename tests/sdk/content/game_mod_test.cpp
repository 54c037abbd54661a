/*
 * Tests the content module: a GameModManager that finds the items of its GameModSettings by id and
 * name and reads level lists from remote texts. A lookup test fills the settings first and then
 * calls StartHub, since the items are looked up once the hub has initialised the manager. Tests of
 * adding, replacing and deleting change the settings of a running module and ask the manager what
 * it sees. The last test swaps in the shipped settings and checks that their items refer to each
 * other properly.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/resources.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/content_module.h"
#include "sdk/content/game_mod_manager.h"
#include "sdk/content/game_mod_settings.h"
#include "sdk/core/context_selector.h"
#include "tests/sdk/core/plix_fixture.h"

namespace {

using namespace plix::content;
using plix_test::HeldStep;

// Gives the item one tag, Inventory by default. The tag matters where items are told apart by
// kind, as in the reward detail test.
ContentItemPtr Named(int id, std::string name, const char* tag = content_tags::Inventory) {
  auto item = ContentItemUtility::CreateContentItem(id, std::move(name));
  item->ItemTags().emplace_back(tag);
  return item;
}

std::vector<int> Ids(const ContentItemPtrList& items) {
  std::vector<int> ids;
  for (const auto& item : items) ids.push_back(item->ItemID());
  return ids;
}

// Remote texts that the test sets.
class RemoteTexts : public plix_test::FakeABTestingManager {
 public:
  using FakeABTestingManager::FakeABTestingManager;
  std::string GetString(const std::string& key) override {
    auto it = texts.find(key);
    return it == texts.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> texts;
};

// Holds the manager, settings and remote texts that a test shares with the hub. They exist before
// StartHub, so a test can fill or subscribe to them first.
class GameModTest : public plix_test::PlixTest {
 protected:
  // Binds the module and its settings and creates the hub, which initialises the module on its first
  // frame (run here); the root step never reports.
  void StartHub(bool abTestingEnabled = true) {
    // Both bindings must be in the container before the hub's first frame, when it initialises the
    // module.
    tw.container().BindInstance<plix::core::IGameModManager>(manager);
    tw.container().BindInstance<plix::core::IGameModSettings>(settings);
    hub = CreateHub(std::make_shared<HeldStep>("Root"), Config(abTestingEnabled));
    tw.Step();
  }

  static std::shared_ptr<plix::core::PlixGlobalConfig> Config(bool abTestingEnabled) {
    auto config = std::make_shared<plix::core::PlixGlobalConfig>();
    config->abTestingEnabled = abTestingEnabled;
    return config;
  }

  std::shared_ptr<GameModManager> manager = std::make_shared<GameModManager>();
  std::shared_ptr<GameModSettings> settings = std::make_shared<GameModSettings>();
  std::shared_ptr<RemoteTexts> remote = Bind<RemoteTexts, plix::core::IABTestingManager>("A/B testing");
  // Null until StartHub runs.
  plix::core::PlixGameManager* hub = nullptr;
};

TEST_F(GameModTest, TheModuleCompletesAsSoonAsTheHubInitialisesIt) {
  auto step = std::make_shared<HeldStep>("GameModStep");
  // The step goes in through the settings and comes back from the manager, but the module doesn't
  // wait for it: it is still uninitialised at completion.
  settings->ModuleInitializationStep(step);
  int completions = 0;
  manager->InitCompleted().Subscribe([&] { ++completions; });

  StartHub();
  EXPECT_TRUE(manager->IsInitRequested());
  EXPECT_TRUE(manager->IsInitCompleted());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(manager->GetInitializationStep(), step);
  EXPECT_FALSE(step->IsInitialized());
  EXPECT_EQ(hub->GameModManager(), manager);
}

// Each case drives its own module without a hub. Running a grant uses it up: one grant and two
// calls of OnModulesLoaded count 1, a grant before each of two calls counts 2. The start completes
// once in every case.
TEST_F(GameModTest, OnModulesLoadedRunsTheHandedGrantOnceAndCompletesTheStartOnce) {
  struct Case {
    const char* what;
    bool initializedFirst;
    int grantsHanded;
    int loadedCalls;
    int grants;
  };
  for (auto c : {Case{"after Initialize, a grant", true, 1, 1, 1}, Case{"after Initialize, no grant", true, 0, 1, 0},
                 Case{"called twice for one grant", true, 1, 2, 1},
                 Case{"a grant handed again runs again", true, 2, 2, 2}, Case{"before Initialize", false, 1, 1, 1}}) {
    GameModManager module;
    int completions = 0;
    int grants = 0;
    module.InitCompleted().Subscribe([&] { ++completions; });
    if (c.initializedFirst) module.Initialize(settings);
    for (int call = 0; call < c.loadedCalls; ++call) {
      if (call < c.grantsHanded) module.DefaultContentGrant([&] { ++grants; });
      module.OnModulesLoaded();
    }
    // The counts are read after both calls, so this case holds whichever of the two runs the
    // grant.
    if (!c.initializedFirst) module.Initialize(settings);
    EXPECT_EQ(grants, c.grants) << c.what;
    EXPECT_TRUE(module.IsInitCompleted()) << c.what;
    EXPECT_EQ(completions, 1) << c.what;
  }
}

TEST_F(GameModTest, ItemsAreFoundByIdAndNameAndRewardsById) {
  auto coin = Named(1, "Coin", content_tags::Currency);
  auto hat = Named(5, "Hat");
  settings->ContentItems({coin, Named(3, "Hats", content_tags::ShopCategory), hat});
  auto reward = std::make_shared<RewardContentItem>();
  // The reward's own id is 40 and the item it gives has id 1. Lookup goes by the first, so reward
  // 1 isn't found.
  reward->ItemID(40);
  reward->RewardItemID(1);
  settings->SetRewards({reward});
  StartHub();

  EXPECT_EQ(manager->GetContentItemById(5), hat);
  EXPECT_EQ(manager->GetContentItemById(99), nullptr);
  EXPECT_EQ(manager->GetContentItemByName("Coin"), coin);
  EXPECT_EQ(manager->GetContentItemByName("coin"), nullptr);
  EXPECT_EQ(manager->GetRewardItem(40), reward);
  EXPECT_EQ(manager->GetRewardItem(1), nullptr);
  // The result keeps the order and repeats of the request and drops the unknown 99 without leaving
  // a null.
  EXPECT_EQ(manager->GetContentItemsById({5, 99, 5, 1}), (ContentItemPtrList{hat, hat, coin}));
}

// The second item loses only its entry by name and is still found by its id, 7.
TEST_F(GameModTest, ADuplicateNameIsAnErrorAndTheFirstItemKeepsTheName) {
  auto first = Named(3, "Gold");
  auto second = Named(7, "Gold");
  settings->ContentItems({first, second});
  StartHub();

  EXPECT_EQ(tw.log().Count("has a duplicate name"), 1);
  EXPECT_TRUE(tw.log().Has("(7) Gold has a duplicate name with (3) Gold"));
  EXPECT_EQ(manager->GetContentItemByName("Gold"), first);
  EXPECT_EQ(manager->GetContentItemById(7), second);
}

// Here the second item loses the id but is still found by its name, Cape.
TEST_F(GameModTest, TwoItemsOfOneIdAreAnErrorAndTheFirstKeepsTheId) {
  auto first = Named(4, "Crown");
  settings->ContentItems({first, Named(4, "Cape")});
  StartHub();

  EXPECT_TRUE(tw.log().Has("(4) Cape has a duplicate id with (4) Crown"));
  EXPECT_EQ(manager->GetContentItemById(4), first);
  EXPECT_NE(manager->GetContentItemByName("Cape"), nullptr);
}

// The remote level lists: numbers separated by ",", white space around each; other pieces left out.
TEST_F(GameModTest, RemoteLevelTextsBecomeTheSequenceAndTheSortedExcludedLevels) {
  StartHub();
  struct Case {
    bool abTestingEnabled;
    std::string text;
    std::vector<int> excluded;
    std::vector<int> sequence;
  };
  // Each text is served under both keys. In the first row x is dropped, the sequence stays 3, 1, 2
  // and the excluded list is sorted to 1, 2, 3. Repeats stay. The third row drops empty pieces and
  // 2147483648, one above the largest 32-bit int, and reads 08 as 8. With A/B testing off the text
  // is ignored.
  const Case cases[] = {
      {true, "3, 1,x,2", {1, 2, 3}, {3, 1, 2}},
      {true, " -2 ,4,4", {-2, 4, 4}, {-2, 4, 4}},
      {true, ",,+5,08,2147483648,", {5, 8}, {5, 8}},
      {true, "", {}, {}},
      {false, "3,1,2", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (c.abTestingEnabled ? "" : " (A/B off)"));
    // The hub isn't restarted between rows, so the manager must go by the current flag and texts,
    // not by what it read earlier.
    hub->PlixGlobalConfig(Config(c.abTestingEnabled));
    remote->texts = {{"excludedLevels", c.text}, {"levelSequence", c.text}};
    EXPECT_EQ(manager->GetExcludedLevels(), c.excluded);
    EXPECT_EQ(manager->GetLevelSequence(), c.sequence);
  }
}

// An id is used up once it is given out, even if no item is made with it: after 9 come 10 and 11.
// With item 9 deleted the largest id in the list is 4, yet the next one is 12.
TEST_F(GameModTest, NextItemIdsContinueAfterTheLargestIdAndSkipDeletedOnes) {
  auto nine = Named(9, "Nine");
  settings->ContentItems({Named(4, "Four"), nine});
  EXPECT_EQ(settings->GetNextItemID(), 10);
  EXPECT_EQ(settings->GetNextItemID(), 11);
  settings->DeleteContentItem(nine);
  EXPECT_EQ(settings->GetNextItemID(), 12);

  // Creating an item takes the next id, 13, but doesn't put the item in the list, where only item
  // 4 is left.
  auto made = settings->CreateCurrencyItem();
  EXPECT_EQ(made->ItemID(), 13);
  EXPECT_EQ(made->GetDetail<AmountDetail>()->Name(), "13-_notag-AmountDetail");
  EXPECT_EQ(settings->ContentItems().size(), 1u);

  GameModSettings empty;
  EXPECT_EQ(empty.GetNextItemID(), 0);
  EXPECT_EQ(empty.CreateShopCategoryItem()->ItemName(), "");
}

// The ids 1, 2, 1 become 2, 1: both old items go, and the new one stands where the last of them
// stood.
TEST_F(GameModTest, AReplacementTakesThePlaceOfTheLastItemOfItsIdButShowsOnlyAfterARebuild) {
  auto old1 = Named(1, "Old");
  auto two = Named(2, "Two");
  auto old1Again = Named(1, "Old again");
  settings->ContentItems({old1, two, old1Again});
  StartHub();
  std::vector<std::pair<ContentItemPtr, ContentItemPtr>> replaced;
  // The event names the item passed as the old one, old1, although old1Again was removed too.
  settings->ContentItemReplaced().Subscribe(
      [&](const ContentItemPtr& newItem, const ContentItemPtr& oldItem) { replaced.emplace_back(newItem, oldItem); });

  auto replacement = Named(1, "New");
  settings->AddContentItem(replacement, old1);
  EXPECT_EQ(settings->ContentItems(), (ContentItemPtrList{two, replacement}));
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0], std::make_pair(replacement, old1));
  // A replacement alone leaves the manager's lookup as it was. Adding item 6 below rebuilds it,
  // and then both changes show.
  EXPECT_EQ(manager->GetContentItemById(1), old1);

  auto added = Named(6, "Added");
  settings->AddContentItem(added, nullptr);
  EXPECT_EQ(settings->ContentItems().back(), added);
  EXPECT_EQ(manager->GetContentItemById(1), replacement);
  EXPECT_EQ(manager->GetContentItemById(6), added);
}

// No item has id 5, so the new one goes to the end and, unlike a true replacement, is found by the
// manager at once.
TEST_F(GameModTest, AReplacementOfAnIdNotInTheListIsAnAddition) {
  settings->ContentItems({Named(2, "Two")});
  StartHub();
  int additions = 0;
  settings->ContentItemAdded().Subscribe([&](const ContentItemPtr&) { ++additions; });

  settings->AddContentItem(Named(8, "Eight"), Named(5, "Absent"));
  EXPECT_EQ(Ids(settings->ContentItems()), (std::vector<int>{2, 8}));
  EXPECT_EQ(additions, 1);
  EXPECT_NE(manager->GetContentItemById(8), nullptr);
}

TEST_F(GameModTest, DeletingRemovesEveryItemOfTheIdAndRebuildsOnlyWhenSomethingWent) {
  auto first = Named(3, "First");
  auto second = Named(3, "Second");
  settings->ContentItems({first, Named(4, "Four"), second});
  StartHub();
  std::vector<ContentItemPtrList> deletions;
  settings->ContentItemsDeleted().Subscribe([&](const ContentItemPtrList& items) { deletions.push_back(items); });

  settings->DeleteContentItem(Named(99, "Absent"));
  EXPECT_TRUE(deletions.empty());

  // Deletion goes by id alone: this new object with another name takes out both items of id 3,
  // reported in one event in list order.
  settings->DeleteContentItem(Named(3, "Any name"));
  ASSERT_EQ(deletions.size(), 1u);
  EXPECT_EQ(deletions[0], (ContentItemPtrList{first, second}));
  EXPECT_EQ(Ids(settings->ContentItems()), std::vector<int>{4});
  EXPECT_EQ(manager->GetContentItemById(3), nullptr);
  EXPECT_EQ(manager->GetContentItemByName("First"), nullptr);
}

TEST_F(GameModTest, ADisposedOrDestroyedModuleNoLongerFollowsTheSettings) {
  StartHub();
  manager->Dispose();
  settings->AddContentItem(Named(5, "Late"), nullptr);
  EXPECT_EQ(manager->GetContentItemById(5), nullptr);

  auto other = std::make_shared<GameModManager>();
  other->Initialize(settings);
  // Drops the test's reference so that the manager is destroyed. If it stayed subscribed, the
  // addition below would call into a dead object.
  other.reset();
  settings->AddContentItem(Named(6, "Later"), nullptr);
  EXPECT_EQ(settings->ContentItems().size(), 2u);
}

TEST_F(GameModTest, ARewardDetailIsValidWhenItNamesACurrencyOrAnInventoryItem) {
  // The detail looks its item up through the hub's content module, so it can't be valid before
  // StartHub.
  RewardDetail reward;
  reward.RewardedItemName("Coin");
  EXPECT_FALSE(reward.IsValid()) << "no hub, so no content module";

  settings->ContentItems(
      {Named(1, "Coin", content_tags::Currency), Named(2, "Hat"), Named(3, "Hats", content_tags::ShopCategory)});
  StartHub();
  struct Case {
    const char* name;
    DetailErrorCode expected;
  };
  // Hats exists but is a shop category, and gets the same error as Gem, which doesn't exist.
  const Case cases[] = {{"Coin", DetailErrorCode::None},
                        {"Hat", DetailErrorCode::None},
                        {"Hats", DetailErrorCode::InvalidRewardId},
                        {"Gem", DetailErrorCode::InvalidRewardId}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reward.RewardedItemName(c.name);
    // Starts at a value that no case expects, so a None afterwards shows that IsValid wrote it.
    auto code = DetailErrorCode::Unknown;
    EXPECT_EQ(reward.IsValid(code), c.expected == DetailErrorCode::None);
    EXPECT_EQ(code, c.expected);
  }
}

// The shipped settings, bound as court binds them: the currency with id 1, shop categories that the
// inventory items and offers name, offers whose package holds an inventory item, panels of UI
// templates, and every detail valid for its item's kind.
TEST_F(GameModTest, TheShippedSettingsHoldTheItemsTheShopAndTheUIRead) {
  tw.world().BeginBatch();
  auto* selector = tw.world().CreateGameObject("ContextSelector")->AddComponent<plix::core::ContextSelector>();
  selector->options.defaultContextOptions = {{"game-mod-module", "Base"}};
  tw.world().EndBatch();
  plix::core::PlixInstallers installers;
  installers.LoadContextKeys();
  UseGameModModule(installers);
  // Separate from the hub's container and used to check what the installer binds. StartHub then
  // pairs the shipped settings with the fixture's own manager.
  engine::Container container;
  installers.InstallBindings(container);
  auto shipped = container.Resolve<GameModSettings>();
  ASSERT_NE(shipped, nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<GameModManager>(container.Resolve<plix::core::IGameModManager>()), nullptr);
  settings = shipped;
  StartHub();
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Error), std::vector<std::string>{});

  auto coin = manager->GetContentItemById(1);
  ASSERT_NE(coin, nullptr);
  EXPECT_TRUE(coin->HasTags({content_tags::Currency}));
  EXPECT_NE(coin->GetDetail<AmountDetail>(), nullptr);
  // False for an id without an item, so a broken reference fails the check instead of reading
  // through null.
  auto isCategory = [&](int id) {
    auto item = manager->GetContentItemById(id);
    return item && item->HasTags({content_tags::ShopCategory});
  };
  // Without these checks an empty list would let the loops below pass unchecked.
  ASSERT_FALSE(shipped->GetShopCategoryItems().empty());
  ASSERT_FALSE(shipped->GetInventoryItems().empty());
  for (const auto& item : shipped->GetInventoryItems()) {
    SCOPED_TRACE(item->ToString());
    EXPECT_TRUE(isCategory(item->GetDetail<ShopCategoryDetail>()->CategoryId()));
  }
  ASSERT_FALSE(shipped->GetShopOfferItems().empty());
  for (const auto& offer : shipped->GetShopOfferItems()) {
    SCOPED_TRACE(offer->ToString());
    EXPECT_TRUE(isCategory(offer->GetDetail<ShopCategoryDetail>()->CategoryId()));
    const auto& package = offer->GetDetail<PackageDetail>()->Items();
    ASSERT_EQ(package.size(), 1u);
    auto packaged = manager->GetContentItemById(package[0].itemId);
    ASSERT_NE(packaged, nullptr);
    EXPECT_TRUE(packaged->HasTags({content_tags::Inventory}));
    EXPECT_TRUE(
        manager->GetContentItemById(offer->GetDetail<PriceDetail>()->PriceTypeId())->HasTags({content_tags::Currency}));
  }
  ASSERT_FALSE(shipped->GetUIPanelItems().empty());
  for (const auto& panel : shipped->GetUIPanelItems()) {
    SCOPED_TRACE(panel->ToString());
    auto templates = manager->GetContentItemsById(panel->GetDetail<UIPanelDetail>()->ContentTemplateItemIds());
    // GetContentItemsById leaves out unknown ids, so equal sizes mean that each template id in the
    // panel has an item.
    EXPECT_EQ(templates.size(), panel->GetDetail<UIPanelDetail>()->ContentTemplateItemIds().size());
    EXPECT_EQ(ContentItemUtility::GetUITemplateItems(templates).size(), templates.size());
  }
  EXPECT_FALSE(shipped->GetUIPopupItems().empty());
  auto reward = manager->GetRewardItem(1);
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(manager->GetContentItemById(reward->RewardItemID()), coin);

  const std::pair<const char*, ContentItemType> kinds[] = {{content_tags::Currency, ContentItemType::Currency},
                                                           {content_tags::Inventory, ContentItemType::Inventory},
                                                           {content_tags::ShopCategory, ContentItemType::ShopCategory},
                                                           {content_tags::ShopOffer, ContentItemType::ShopOffer},
                                                           {content_tags::UIPanel, ContentItemType::UIPanel},
                                                           {content_tags::UIPopup, ContentItemType::UIPopup},
                                                           {content_tags::UITemplate, ContentItemType::UITemplate}};
  for (const auto& item : shipped->ContentItems()) {
    SCOPED_TRACE(item->ToString());
    auto kind = ContentItemType::None;
    // With tags of two kinds the later row of the table would win; None means no listed tag was
    // found.
    for (const auto& [tag, type] : kinds) {
      if (item->HasTags({tag})) kind = type;
    }
    EXPECT_NE(kind, ContentItemType::None);
    for (const auto& detail : item->ItemDetails()) {
      auto code = DetailErrorCode::None;
      // A detail may be invalid only with a code that is ignored for its item's kind.
      if (!detail->IsValid(code)) {
        EXPECT_EQ(ContentItemUtility::IgnoredErrors().at(kind).count(code), 1u) << detail->Name();
      }
    }
  }
}

}  // namespace
