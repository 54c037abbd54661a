/*
 * Works the shop panel by taps and key presses and checks its tabs, pages and cells, and what
 * selecting, buying and watching an ad do to the currency and the items in use. A test first
 * describes the shop with AddItemAndOffer, then calls StartShop, which makes the panel and its
 * tabs from those offers, and then Open. Only after that are Cell, Cells and Tap of use. The offer
 * for an item has the item's id plus 100, so item 20 is sold by offer 120 and shown in the cell
 * "Offer120".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "sdk/data/game_data.h"
#include "sdk/data/inventory_data.h"
#include "sdk/modules/ui/ui_currency_entry.h"
#include "sdk/modules/ui/ui_manager.h"
#include "sdk/modules/ui/ui_shop_offer_item.h"
#include "sdk/modules/ui/ui_shop_panel.h"
#include "sdk/modules/ui/ui_shop_panel_templates.h"
#include "sdk/modules/ui/ui_shop_tab.h"
#include "tests/sdk/game_economics/economics_fixture.h"

namespace ui_test {
namespace {

using namespace economics_test;
using plix::core::ContentItem;
using plix::core::UIEventType;
using plix::modules::ui::UIManager;
using plix::modules::ui::UISettings;
using plix::modules::ui::UIShopOfferItem;
using plix::modules::ui::UIShopPanel;
using plix::modules::ui::UIShopTab;
using Available = AvailabilityDetail::AvailabilityRule;
using RewardType = RewardContentItem::RewardTypeEnum;

constexpr int kCoin = 1;
// The category ids are not in rising order (5, 3, 7), so tabs sorted by id could not pass for tabs
// in offer order.
constexpr int kHats = 5;
constexpr int kCaps = 3;
constexpr int kScarves = 7;
// Allows a single purchase, so an offer under this rule has run out once it is bought.
const AvailabilityRules kOnce{{OfferAvailabilityRuleType::AmountLimited, 1}};

// Rewarded ads as the test plays them: shown ads are noted, callbacks raised on demand.
class RewardedAds : public plix_test::FakeAdManager {
 public:
  using FakeAdManager::FakeAdManager;
  // Only notes the request. No callback is raised from here, so a test decides when the ad ends by
  // calling Play.
  void ShowRewardedAd(const std::string& context) override { shown.push_back(context); }
  // The handlers are kept in two events of this class, whose counts let a test see whether the
  // panel has unsubscribed.
  void SubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override { Add(rewarded, callback); }
  void UnsubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override { Remove(rewarded, callback); }
  void SubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override { Add(finished, callback); }
  void UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override { Remove(finished, callback); }
  // Watched to the end (with the reward) or closed early, then dismissed.
  void Play(bool watched) {
    // The reward comes before the dismissal, and an ad closed early raises the dismissal alone.
    if (watched) rewarded.Invoke("ShopReward", "unit");
    finished.Invoke("ShopReward", "unit");
  }

  std::vector<std::string> shown;
  plix::core::OnRewardedAdRewarded::Event rewarded;
  plix::core::OnRewardedAdFinished::Event finished;
};

// The real UI, content, data and shop-offer modules; the UI module makes the shop panel from its
// template once its held step reports.
class ShopPanelTest : public EconomicsTest {
 protected:
  // Sets up the modules before the hub starts. The templates are registered first, because the UI
  // module makes the panel from the path set below.
  ShopPanelTest() {
    plix::modules::ui::RegisterShopPanelTemplates();
    // The UI module waits for this step, which StartShop reports after the hub has been started.
    uiSettings->ModuleInitializationStep(uiStep);
    // An empty configuration is enough here, as the shop's contents come from the items and
    // rewards below.
    uiSettings->globalConfig = std::make_shared<plix::modules::ui::GlobalUIConfigurations>();
    uiSettings->ShopPanelTemplate(std::string(plix::modules::ui::ShopPanelTemplatePath));
    tw.container().BindInstance<plix::core::IUIManager>(ui);
    tw.container().BindInstance<plix::core::IUISettings>(uiSettings);
    items = {Currency(kCoin), Category(kHats, "Hats"), Category(kCaps, "Caps"), Category(kScarves, "Scarves")};
    rewards = {Reward(1, RewardType::Currency, kCoin)};
  }

  // Adds an inventory item and an offer that sells one piece of it. By default the offer is free,
  // unlimited and unlocked. Call it before StartShop, as the tabs are made from the offers during
  // the start.
  void AddItemAndOffer(int itemId, int categoryId, int price = 0, AvailabilityRules availability = {},
                       UnlockRules unlock = {}) {
    items.push_back(Inventory(itemId, categoryId));
    // Offer takes the unlock rules before the availability rules, the reverse of this helper's own
    // parameters.
    items.push_back(Offer(itemId + 100, categoryId, {{itemId, 1}}, price, std::move(unlock), std::move(availability)));
  }

  // Asks the running shop-offer module, so call it after StartShop.
  ContentItem OfferOf(int itemId) { return economics->GetOfferByID(itemId + 100); }

  // Starts the hub, lets the UI module start and finds the panel it made.
  void StartShop(int itemPerPage = 2) {
    Start();
    uiStep->Report();
    // The wait is bounded, so a start that never completes fails here instead of hanging the test.
    ASSERT_TRUE(tw.StepUntil([this] { return ui->IsInitCompleted(); }, 10));
    panel = tw.world().FindObjectOfType<UIShopPanel>(true);
    ASSERT_NE(panel, nullptr);
    // Set on the finished panel but before Open, in time for the pages that are shown on opening.
    panel->itemPerPage = itemPerPage;
  }

  // Sends the event of the shop button directly, then steps a frame so that the panel has settled
  // before the checks.
  void Open() {
    ui->DispatchUIEvent(UIEventType::OnShopButtonClicked, std::nullopt);
    tw.Step();
  }

  // The cells that stay, by name, in child order; with `onPage`, only those shown.
  std::vector<std::string> Cells(bool onPage = false) const {
    std::vector<std::string> names;
    auto& container = panel->offerContainer->transform();
    for (std::size_t i = 0; i < container.childCount(); ++i) {
      auto& cell = container.GetChild(i)->gameObject();
      // A destroyed object can remain a child until the world removes it, so cells on their way
      // out are skipped. Without this, old cells would be listed beside new ones.
      if (cell.IsDestroying() || (onPage && !cell.activeSelf())) continue;
      names.push_back(cell.name());
    }
    return names;
  }

  // Finds the cell by its offer's name. The cell must exist, so call it after Open and only for an
  // offer that gets one.
  UIShopOfferItem& Cell(int itemId) {
    auto* object = panel->offerContainer->transform().Find("Offer" + std::to_string(itemId + 100));
    return *object->gameObject().GetComponent<UIShopOfferItem>();
  }

  // A missing element counts as hidden. Only the element's own flag is read: it can be true while
  // a parent is inactive.
  static bool Shown(engine::Component* element) { return element && element->gameObject().activeSelf(); }

  // Steps a frame after the tap so that work put off to the next frame is done. The result tells
  // whether something was tapped.
  bool Tap(const std::string& name) {
    bool tapped = engine::ui::TapByNameOrText(tw.world(), name);
    tw.Step();
    return tapped;
  }

  // These are created by member initializers because the constructor body already binds and
  // configures them.
  std::shared_ptr<UIManager> ui = std::make_shared<UIManager>();
  std::shared_ptr<UISettings> uiSettings = std::make_shared<UISettings>();
  std::shared_ptr<sdk_test::HeldStep> uiStep = std::make_shared<sdk_test::HeldStep>("UIStep");
  UIShopPanel* panel = nullptr;
};

TEST_F(ShopPanelTest, TheUIModuleMakesThePanelHiddenOnItsCanvasAndTheShopButtonOpensIt) {
  AddItemAndOffer(20, kHats);
  StartShop();
  auto& canvas = panel->gameObject().transform().parent()->gameObject();
  EXPECT_EQ(canvas.name(), "PlixUICanvas");
  EXPECT_EQ(ui->PlixUICanvas(), &canvas);
  // The panel exists from the start of the UI but stays hidden until the button's event arrives,
  // which is why StartShop searches inactive objects too.
  EXPECT_FALSE(panel->gameObject().activeSelf());

  Open();
  EXPECT_TRUE(panel->gameObject().activeSelf());
  EXPECT_EQ(Cells(), std::vector<std::string>{"Offer120"});
  EXPECT_TRUE(Tap("BackButton"));
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(ShopPanelTest, EachNewCategoryMakesATabInOfferOrder) {
  AddItemAndOffer(20, kHats);
  AddItemAndOffer(21, kCaps);
  AddItemAndOffer(22, kHats);
  AddItemAndOffer(23, kScarves);
  StartShop();
  // The second hat offer adds no tab: a category gets its place from the first offer that names
  // it.
  EXPECT_EQ(panel->TabCategories(), (std::vector<int>{kHats, kCaps, kScarves}));
  auto tabs = panel->gameObject().GetComponentsInChildren<UIShopTab>(true);
  ASSERT_EQ(tabs.size(), 3u);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(tabs[i]->TabIndex(), static_cast<int>(i));
    EXPECT_EQ(tabs[i]->tabTitle->text, tabs[i]->gameObject().name());
    // Just the first tab may be on before the player chooses one.
    EXPECT_EQ(tabs[i]->gameObject().GetComponent<engine::ui::Toggle>()->isOn(), i == 0);
    names.push_back(tabs[i]->gameObject().name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Hats", "Caps", "Scarves"}));

  Open();
  // Only the cells of the selected tab are active, so the caps and scarves offers are absent even
  // though two cells fit on a page.
  EXPECT_EQ(Cells(true), (std::vector<std::string>{"Offer120", "Offer122"}));
  EXPECT_TRUE(Tap("Scarves"));
  EXPECT_EQ(panel->SelectedTabIndex(), 2);
  EXPECT_EQ(Cells(true), std::vector<std::string>{"Offer123"});
}

// Five offers at two a page make three pages, the last with a single cell.
TEST_F(ShopPanelTest, PagesHoldItemPerPageCellsAndWrapBothWays) {
  for (int id = 20; id < 25; ++id) AddItemAndOffer(id, kHats);
  StartShop(2);
  Open();
  EXPECT_EQ(panel->PageCount(), 3);
  EXPECT_EQ(panel->pageIndicatorContainer->transform().childCount(), 3u);
  EXPECT_EQ(Cells(true), (std::vector<std::string>{"Offer120", "Offer121"}));

  std::vector<int> pages;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Tap("NextPageButton"));
    pages.push_back(panel->CurrentPageIndex());
    if (panel->CurrentPageIndex() == 2) {
      EXPECT_EQ(Cells(true), std::vector<std::string>{"Offer124"});
    }
  }
  // The third step forward goes from page 2 back to page 0, and the step back that follows goes
  // from 0 to 2.
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 0}));
  EXPECT_TRUE(Tap("PreviousPageButton"));
  EXPECT_EQ(panel->CurrentPageIndex(), 2);
  auto indicators = panel->pageIndicatorContainer->gameObject().GetComponentsInChildren<engine::ui::Image>();
  ASSERT_FALSE(indicators.empty());
  // The last indicator stands for page 2, the page now shown, so it must have the colour of the
  // current page. Its red part is enough to tell.
  EXPECT_FLOAT_EQ(indicators.back()->color.r, 89 / 255.0f);
}

TEST_F(ShopPanelTest, AnOfferOfTwoItemsGetsNoCellButCountsInThePages) {
  AddItemAndOffer(20, kHats);
  items.push_back(Inventory(21, kHats));
  items.push_back(Offer(121, kHats, {{20, 1}, {21, 1}}));
  AddItemAndOffer(22, kHats);
  StartShop(1);
  Open();
  // The pages are counted from the offers, not from the cells: three offers at one a page give
  // three pages, although only two cells are made.
  EXPECT_EQ(panel->PageCount(), 3);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"Offer120", "Offer122"}));
}

// The first two flags set up the panel and the offer; the rest say which parts of the cell must be
// visible.
struct LockedCellCase {
  const char* name;
  bool showPreview;
  bool locked;
  bool lockPreview;
  bool tint;
  bool lockNoPreview;
  bool price;
};

void PrintTo(const LockedCellCase& c, std::ostream* os) { *os << c.name; }

class LockedCellTest : public ShopPanelTest, public ::testing::WithParamInterface<LockedCellCase> {};

TEST_P(LockedCellTest, ALockedCellShowsItsLockAndAPriceOnlyWithAPreview) {
  const auto& c = GetParam();
  UnlockRules unlock;
  if (c.locked) unlock.push_back({OfferUnlockRuleType::ComingSoon, 0, 0});
  AddItemAndOffer(20, kHats, 30, {}, unlock);
  StartShop();
  // Set before Open so that the cells shown on opening follow it.
  panel->showPreviewForLockedItems = c.showPreview;
  Open();
  auto& cell = Cell(20);
  EXPECT_EQ(Shown(cell.lockIconPreview), c.lockPreview);
  EXPECT_EQ(Shown(cell.lockTint), c.tint);
  EXPECT_EQ(Shown(cell.lockIconNoPreview), c.lockNoPreview);
  EXPECT_EQ(Shown(cell.costItemAmount), c.price);
  EXPECT_EQ(cell.background->sprite, c.locked ? "ShopCell_Locked" : "ShopCell_Unlocked");
  // A locked cell cannot be switched on, so its offer cannot be selected by tapping.
  EXPECT_EQ(cell.gameObject().GetComponent<engine::ui::Toggle>()->interactable(), !c.locked);
}

// The preview flag matters only for a locked cell: the unlocked one shows its price with the flag
// off. A locked cell has either the preview lock with its tint or the plain lock, not both.
INSTANTIATE_TEST_SUITE_P(Cells, LockedCellTest,
                         ::testing::Values(LockedCellCase{"LockedWithPreview", true, true, true, true, false, true},
                                           LockedCellCase{"LockedWithoutPreview", false, true, false, false, true,
                                                          false},
                                           LockedCellCase{"Unlocked", false, false, false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopPanelTest, SelectingAnOwnedCellPutsItsItemInUseAndAnAvailableOneIsOnlyShown) {
  AddItemAndOffer(20, kHats, 0, kOnce);
  AddItemAndOffer(21, kHats, 0, kOnce);
  AddItemAndOffer(22, kHats, 40, kOnce);
  StartShop(3);
  // Items 20 and 21 are bought through the module, not the panel, so they are owned before it
  // opens. Item 22 stays for sale at 40.
  for (int id : {20, 21}) economics->PurchaseOffer(OfferOf(id), true, nullptr);
  economics->ActivateOfferItem(OfferOf(20));
  Open();
  // Opening selects the offer whose item is in use.
  EXPECT_EQ(panel->SelectedOffer(), OfferOf(20));
  EXPECT_TRUE(Shown(Cell(20).itemInUseImage));

  EXPECT_TRUE(Tap("Offer121"));
  // Tapping an owned cell switches the item in use at once: 21 replaces 20, so no two of these
  // items are active together.
  EXPECT_EQ(ActiveItems({20, 21, 22}), std::vector<int>{21});
  EXPECT_TRUE(Shown(Cell(21).itemInUseImage));
  EXPECT_FALSE(Shown(Cell(20).itemInUseImage));
  EXPECT_TRUE(Shown(panel->purchasedImage));
  auto stored = engine::json::Parse(engine::Prefs::GetString(plix::data::InventoryData::storageKey)).value();
  // The switch must also reach the stored inventory, where the entry of item 21 has to be the only
  // active one.
  for (const auto& entry : stored["inventory"]) EXPECT_EQ(entry["active"], entry["itemID"] == 21) << entry.dump();

  EXPECT_TRUE(Tap("Offer122"));
  EXPECT_EQ(panel->SelectedOffer(), OfferOf(22));
  // Tapping an offer that is not owned only selects it; 21 stays in use and the purchase button
  // takes the place of the purchased mark.
  EXPECT_EQ(ActiveItems({20, 21, 22}), std::vector<int>{21});
  EXPECT_FALSE(Shown(panel->purchasedImage));
  EXPECT_TRUE(Shown(panel->purchaseButton));
}

TEST_F(ShopPanelTest, AnOfferThatRanOutIsNotOwnedUnlessItsItemIsHeld) {
  // Never available, never bought: selecting it puts nothing in use for free.
  AddItemAndOffer(20, kHats, 0, {{OfferAvailabilityRuleType::AmountLimited, 0}});
  AddItemAndOffer(21, kHats);
  StartShop();
  Open();
  EXPECT_TRUE(Tap("Offer120"));
  EXPECT_EQ(panel->SelectedOffer(), OfferOf(20));
  EXPECT_TRUE(ActiveItems({20, 21}).empty());
  EXPECT_FALSE(Shown(Cell(20).itemInUseImage));
  EXPECT_FALSE(Shown(panel->purchasedImage));
  // Neither mark nor button is shown: the item is not held, so it is not purchased, and none are
  // left to buy.
  EXPECT_FALSE(Shown(panel->purchaseButton));
}

TEST_F(ShopPanelTest, BuyingPaysThePriceAndPutsTheItemInUse) {
  AddItemAndOffer(20, kHats, 0, kOnce);
  AddItemAndOffer(21, kHats, 50, kOnce);
  AddItemAndOffer(22, kHats, 80, kOnce);
  StartShop(3);
  SetCurrency(kCoin, 60);
  Open();
  EXPECT_TRUE(Tap("Offer122"));
  // Selecting an offer that costs too much is allowed; it is the purchase button that refuses.
  EXPECT_FALSE(engine::ui::IsInteractable(panel->purchaseButton->gameObject())) << "60 cannot pay 80";

  EXPECT_TRUE(Tap("Offer121"));
  EXPECT_EQ(panel->selectedItemCostText->text, "50");
  EXPECT_TRUE(Tap("PurchaseButton"));

  // 60 coins less the price of 50. The earlier selection of the 80-coin offer must have cost
  // nothing.
  EXPECT_EQ(CurrencyAmount(kCoin), 10);
  EXPECT_EQ(economics->GetAllTransactionsOfOffer(OfferOf(21)).size(), 1u);
  // The bought item goes into use without a further tap on its cell.
  EXPECT_EQ(ActiveItems({20, 21, 22}), std::vector<int>{21});
  EXPECT_EQ(panel->SelectedOffer(), OfferOf(21));
  EXPECT_TRUE(Shown(panel->purchasedImage));
  EXPECT_FALSE(Shown(panel->purchaseButton));
}

TEST_F(ShopPanelTest, TwoRewardedAdsTheFirstWatchedPayTheRewardOnce) {
  // Bound before StartShop so that the panel finds an ad module when it is made.
  auto ads = Bind<RewardedAds, plix::core::IAdManager>("ads");
  AddItemAndOffer(20, kHats);
  StartShop();
  panel->rewardAmount = 25;
  Open();
  // The first ad is watched and pays 25, the second is closed early and pays nothing, so the total
  // stays 25.
  for (bool watched : {true, false}) {
    EXPECT_TRUE(Tap("RewardedAdButton"));
    ads->Play(watched);
    tw.Step();
    // Both handlers must be gone after each ad. One left behind would answer the second ad as
    // well, and the dismissal would be logged three times instead of twice.
    EXPECT_EQ(ads->rewarded.Count(), 0u);
    EXPECT_EQ(ads->finished.Count(), 0u);
  }
  EXPECT_EQ(ads->shown, (std::vector<std::string>{"ShopReward", "ShopReward"}));
  EXPECT_EQ(CurrencyAmount(kCoin), 25);
  EXPECT_EQ(tw.log().Count("Shop Panel: reward acquired"), 1);
  EXPECT_EQ(tw.log().Count("Shop Panel: Ad Dismissed"), 2);
}

TEST_F(ShopPanelTest, WithoutAnAdModuleTheRewardedButtonPaysNothing) {
  AddItemAndOffer(20, kHats);
  StartShop();
  Open();
  EXPECT_TRUE(Tap("RewardedAdButton"));
  // Several frames pass so that a reward paid late would be noticed too.
  tw.Step(5);
  EXPECT_EQ(CurrencyAmount(kCoin), 0);
  EXPECT_TRUE(tw.log().Contains("Shop Panel: there is no ad module"));
}

struct DebugKeyCase {
  const char* name;
  bool developmentBuild;
  int added;
};

void PrintTo(const DebugKeyCase& c, std::ostream* os) { *os << c.name; }

class DebugKeyTest : public ShopPanelTest, public ::testing::WithParamInterface<DebugKeyCase> {};

TEST_P(DebugKeyTest, TheKeyBAddsCurrencyOnlyInADevelopmentBuild) {
  AddItemAndOffer(20, kHats);
  StartShop();
  // The panel keeps the kind of build in a field, so both kinds can be tested from one binary.
  panel->developmentBuild = GetParam().developmentBuild;
  Open();
  // Two presses add 2000 in the development case, so each press must count and is worth 1000.
  for (int press = 0; press < 2; ++press) {
    tw.world().PressKey(engine::KeyCode::B);
    tw.Step();
  }
  EXPECT_EQ(CurrencyAmount(kCoin), GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(Builds, DebugKeyTest,
                         ::testing::Values(DebugKeyCase{"Shipped", false, 0}, DebugKeyCase{"Development", true, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopPanelTest, TheCurrencyEntryFollowsTheRecordUntilItIsDestroyed) {
  AddItemAndOffer(20, kHats);
  StartShop();
  // The amount is set before the panel opens, so the entry has to read the record as it stands and
  // not only wait for changes.
  SetCurrency(kCoin, 70);
  Open();
  tw.Step();
  auto* entry = panel->gameObject().GetComponentInChildren<plix::modules::ui::UICurrencyEntry>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->currencyAmount->text, "70");
  EXPECT_EQ(entry->currencyIcon->sprite, "Icon1");
  SetCurrency(kCoin, 90);
  // No frame is stepped after the change: the entry is told by the currency record itself and does
  // not poll it.
  EXPECT_EQ(entry->currencyAmount->text, "90");

  auto listeners = dataModule->GetCurrency()->DataListenerCount();
  tw.world().Destroy(&entry->gameObject());
  tw.Step();
  // The entry must take its listener off the record when it is destroyed, which lowers the count
  // by one.
  EXPECT_EQ(dataModule->GetCurrency()->DataListenerCount(), listeners - 1);
  // One more change with the entry gone: notifying the remaining listeners must not touch the
  // destroyed component.
  SetCurrency(kCoin, 95);
}

}  // namespace
}  // namespace ui_test
