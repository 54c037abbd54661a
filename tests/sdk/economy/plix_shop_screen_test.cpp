/*
 * Runs the shop screen inside a small simulated world and checks what a player, the game and the
 * save file would each observe. A test starts the economy with chosen items and coins, opens the
 * shop if it needs taps or visible pages, acts through taps or controller calls, and steps frames
 * where time matters. Results are read from the marks on the cells, the journal of shop events,
 * the events sent outside, the coin total and the text of the save file. Anything saved or
 * registered for the shop to find has to be in place before StartShop, because the shop reads it
 * while starting.
 */
#include "sdk/economy/plix_shop_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/query.h"
#include "sdk/economy/plix_shop_saver.h"
#include "tests/sdk/economy/shop_fixture.h"

namespace economy_test {
namespace {

using plix::economy::PlixShopSaver;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Source = PlixShopScreen::AnalyticsSource;

// The cheapest price reported once no rarity has a locked item left, so no coin total below it
// looks sufficient.
constexpr int kMaxInt = std::numeric_limits<int>::max();

// Maps a null item to -1, the same value that the expected tables and the save text use for "none
// in use".
int IdOf(const ItemAsset& item) { return item ? item->ItemId : -1; }

// Joins the sets in the order given. Ids restart at 0 in each rarity, but the keys carry the
// rarity (Common0, Rare0), so joined sets do not collide.
std::vector<std::pair<std::string, std::string>> Concat(
    std::vector<std::vector<std::pair<std::string, std::string>>> sets) {
  std::vector<std::pair<std::string, std::string>> all;
  for (auto& set : sets) all.insert(all.end(), set.begin(), set.end());
  return all;
}

// No coin total is passed, so the first run's seeding applies and the player starts with 100
// coins.
TEST_F(ShopTest, AFreshInstallOpensOnTheCommonTabWithNothingUnlocked) {
  auto* shop = StartShop({.items = Items("Common", 3)});
  OpenShop();

  EXPECT_TRUE(shop->_commonToggle->isOn());
  EXPECT_EQ(shop->ActiveItemCategory()->_itemRarity, ItemRarity::Common);
  for (auto rarity : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic})
    EXPECT_THAT(shop->UnLockedItemCount().at(rarity), IsEmpty());
  // The locked mark is read through a member pointer, so the same helper serves all three marks;
  // here every cell carries it.
  EXPECT_THAT(Marked(ItemRarity::Common, &PlixShopItem::_lockedImage), ElementsAre(0, 1, 2));
  EXPECT_EQ(Cell(ItemRarity::Common, 2)->gameObject().name(), "Common_2");
  EXPECT_EQ(Cell(ItemRarity::Common, 2)->_itemNameText->text, "Common 2");
  // Rarities without items lose their tabs and pages.
  EXPECT_EQ(tw.world().Find("RareTab"), nullptr);
  EXPECT_EQ(tw.world().Find("EpicPage"), nullptr);

  EXPECT_EQ(shop->_buyButtonPriceText->text, "750");
  EXPECT_EQ(shop->_rewardedButtonPriceText->text, "500");
  EXPECT_FALSE(BuyButton()->interactable());
  // 100 seeded coins plus 649 make 749, one short of the 750 price; the next coin reaches it
  // exactly, so the comparison has to include equality. No frame is stepped in between, so the
  // button must follow the coin change itself.
  controller->AddCoins(649);
  EXPECT_FALSE(BuyButton()->interactable());
  controller->AddCoins(1);
  EXPECT_TRUE(BuyButton()->interactable());
  EXPECT_TRUE(tw.log().Has("[GEM] SetBuyButtonInteractability:3:Common"));
  // Starting, opening and earning coins leave no save file behind; the file appears with the first
  // unlock.
  EXPECT_EQ(SavedContent(), "no file");
}

// With two locked items the box has a real choice, so it plays the hops before unlocking. The draw
// is random, and the test therefore takes the expected id from the last highlight instead of
// fixing it.
TEST_F(ShopTest, ABoxPaysItsPriceHopsSixTimesAndUnlocksOneOfTheLockedItems) {
  StartShop({.items = Items("Common", 2), .coins = 800});
  OpenShop();
  // Both records are emptied so that the later checks count only what the purchase raises.
  shopEvents->clear();
  gameEvents->dispatched.clear();

  // Each change of the highlighted cell, with its time.
  std::vector<std::pair<double, int>> highlights;
  std::vector<int> shown;
  // Adds an entry only when the set of highlighted cells differs from the last one seen. An entry
  // of -1 means that no cell, or more than one, was highlighted.
  auto note = [&] {
    auto now = Marked(ItemRarity::Common, &PlixShopItem::_selectedImage);
    if (now == shown) return;
    shown = now;
    highlights.emplace_back(tw.world().time().time, now.size() == 1 ? now.front() : -1);
  };
  double tapped = tw.world().time().time;
  ASSERT_TRUE(Tap("BuyButton"));
  // The price is taken within the tap, before the first hop is over: 800 - 750 = 50.
  EXPECT_EQ(controller->GetTotalCoins(), 50);
  // Recorded before any frame runs, because the first highlight belongs to the tap itself.
  note();
  tw.Step();
  // Leaving the shop or changing the tab is blocked while the draw is running.
  EXPECT_FALSE(Shop()->_closeButton->interactable());
  EXPECT_FALSE(Shop()->_commonToggle->interactable());
  ASSERT_TRUE(tw.StepUntil(
      [&] {
        // Recording comes before the check for the end, so the highlight of the final frame is
        // kept as well.
        note();
        return !Shop()->BuyInProgress();
      },
      200));

  // Six hops 0.2 s apart, then the unlock, each on the other cell than the one before.
  ASSERT_EQ(highlights.size(), 7u);
  EXPECT_DOUBLE_EQ(highlights.front().first, tapped);
  for (std::size_t i = 1; i < highlights.size(); ++i) {
    // A wait can only end on a frame, so each gap may be off by up to one frame.
    EXPECT_NEAR(highlights[i].first - highlights[i - 1].first, 0.2, tw.frameSeconds()) << i;
    // With two cells this means strict alternation, for example 0, 1, 0, 1, 0, 1, 0: a draw leaves
    // out the cell highlighted just before.
    EXPECT_NE(highlights[i].second, highlights[i - 1].second) << i;
  }
  // Six gaps of 0.2 s make 1.2 s. The tolerance is two frames here because the rounding of several
  // waits can add up.
  EXPECT_NEAR(highlights.back().first - tapped, 1.2, 2 * tw.frameSeconds());

  int picked = highlights.back().second;
  auto name = "Common " + std::to_string(picked);
  EXPECT_THAT(Shop()->UnLockedItemCount().at(ItemRarity::Common), ElementsAre(picked));
  EXPECT_THAT(Marked(ItemRarity::Common, &PlixShopItem::_usedImage), ElementsAre(picked));
  // Selection is raised before the unlock, and only for the final item; the hops raise nothing for
  // the game.
  EXPECT_THAT(*shopEvents, ElementsAre("selected " + name, "unlocked " + name));
  auto sent = ExternalEvents();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].front(), "GEM_Item_Selected");
  EXPECT_EQ(sent[1].front(), "GEM_Item_Unlocked");
  // One item is still locked, but 50 coins do not cover another box.
  EXPECT_FALSE(BuyButton()->interactable());
  EXPECT_TRUE(Shop()->_closeButton->interactable());
  EXPECT_TRUE(Shop()->_commonToggle->interactable());
  EXPECT_EQ(controller->GetTotalCoins(), 50);
  EXPECT_EQ(SavedContent(), "unlocked Common:[" + std::to_string(picked) + "] Rare:[] Epic:[]; in use Common:" +
                                std::to_string(picked) + " Rare:-1 Epic:-1; active Common");
}

// With item 0 unlocked beforehand there is nothing to choose between, so the hops are skipped. No
// frame is stepped after the tap: payment, unlock and selection all have to be finished when it
// returns.
TEST_F(ShopTest, ABoxWithOneLockedItemUnlocksItAtOnce) {
  auto* shop = StartShop({.items = Items("Common", 2), .coins = 800});
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  OpenShop();
  ASSERT_TRUE(Tap("BuyButton"));
  EXPECT_FALSE(shop->BuyInProgress());
  EXPECT_THAT(shop->UnLockedItemCount().at(ItemRarity::Common), ElementsAre(0, 1));
  EXPECT_EQ(IdOf(shop->GetSelectedItem(ItemRarity::Common)), 1);
  EXPECT_EQ(controller->GetTotalCoins(), 50);
}

// 700 coins are below the 750 price. The purchase is called directly because the button is not
// interactable at this total and a tap would not reach the code that refuses the payment.
TEST_F(ShopTest, ABoxWhosePriceIsRefusedOpensNothing) {
  auto* shop = StartShop({.items = Items("Common", 2), .coins = 700});
  OpenShop();
  shop->BuyRandomBox();
  EXPECT_FALSE(shop->BuyInProgress());
  EXPECT_EQ(controller->GetTotalCoins(), 700);
  // Longer than the 1.2 s a draw takes, so an unlock that was wrongly scheduled would have
  // happened by now.
  tw.StepSeconds(2);
  EXPECT_THAT(shop->UnLockedItemCount().at(ItemRarity::Common), IsEmpty());
  EXPECT_THAT(*shopEvents, IsEmpty());
  EXPECT_FALSE(BuyButton()->interactable());
  EXPECT_TRUE(shop->_closeButton->interactable());
}

// The price is already paid when the shop closes, so the draw has to finish on the spot or the
// player would lose the coins. Only the number of unlocked items is checked, since the chosen one
// is random.
TEST_F(ShopTest, ClosingTheShopWhileABoxOpensOpensItAtOnce) {
  auto* shop = StartShop({.items = Items("Common", 3), .coins = 800});
  OpenShop();
  ASSERT_TRUE(Tap("BuyButton"));
  tw.Step(3);
  controller->CloseActiveScreen();
  EXPECT_FALSE(shop->BuyInProgress());
  EXPECT_EQ(shop->UnLockedItemCount().at(ItemRarity::Common).size(), 1u);
  EXPECT_TRUE(shop->_closeButton->interactable());
  // Outlasts the interrupted hops. The count staying at 1 shows that the old draw was stopped and
  // does not unlock a second item later.
  tw.StepSeconds(2);
  EXPECT_EQ(shop->UnLockedItemCount().at(ItemRarity::Common).size(), 1u);
}

// Unlocks and uses, in order, then the items in use as the shop holds, marks and saves them.
struct SelectionStep {
  enum Kind { Unlock, Use } kind;
  ItemRarity rarity;
  int id;
};

// One scenario: the steps run in order under the given selection mode, and both expectations
// describe the state after the last step.
struct SelectionCase {
  std::string name;
  ItemSelection selection;
  std::vector<SelectionStep> steps;
  // Indexed by the numeric value of ItemRarity, so the order has to stay Common, Rare, Epic.
  std::array<int, 3> inUse;  // per rarity, -1 for none
  // Unlocked ids are listed in the order in which they were unlocked, and the active rarity is the
  // one touched last.
  std::string saved;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SelectionTest : public ShopTest, public ::testing::WithParamInterface<SelectionCase> {};

// Each rarity gets two items in every case, so steps may use ids 0 and 1 only. The shop stays
// closed: the rules must hold without the screen being shown.
TEST_P(SelectionTest, KeepsTheItemsInUseInMemoryAndInTheFile) {
  const auto& param = GetParam();
  auto* shop = StartShop(
      {.items = Concat({Items("Common", 2), Items("Rare", 2), Items("Epic", 2)}), .selection = param.selection});
  for (const auto& step : param.steps) {
    if (step.kind == SelectionStep::Unlock) {
      // Unlocking also puts the item in use, so a Use step is needed only to return to an item
      // unlocked earlier.
      ASSERT_TRUE(controller->UnlockItemById(step.id, step.rarity).ok());
    } else {
      controller->UseItemById(step.id, step.rarity);
    }
  }
  for (auto rarity : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic}) {
    int expected = param.inUse[static_cast<std::size_t>(rarity)];
    EXPECT_EQ(IdOf(shop->GetSelectedItem(rarity)), expected) << engine::EnumName(rarity);
    auto used = Marked(rarity, &PlixShopItem::_usedImage);
    // Compares the whole list, so a stale mark left on a second cell of the rarity fails too, not
    // just a missing one.
    EXPECT_EQ(used, expected == -1 ? std::vector<int>{} : std::vector<int>{expected}) << engine::EnumName(rarity);
  }
  EXPECT_EQ(SavedContent(), param.saved);
}

using Step = SelectionStep;
constexpr auto C = ItemRarity::Common;
constexpr auto R = ItemRarity::Rare;
constexpr auto E = ItemRarity::Epic;

// Single mode keeps one item in use across all rarities, Multiple keeps one for each. In the case
// with two Epic items, the unlocks lead from {0, -1, -1} through {0, -1, 0} to {0, -1, 1}, and
// using Epic 0 gives {0, -1, 0} while both Epic ids stay unlocked. The last argument turns case
// names into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, SelectionTest,
    ::testing::Values(
        SelectionCase{"SingleUnlockOfAnotherRarityTakesTheFirstOutOfUse",
                      ItemSelection::Single,
                      {{Step::Unlock, C, 0}, {Step::Unlock, R, 1}},
                      {-1, 1, -1},
                      "unlocked Common:[0] Rare:[1] Epic:[]; in use Common:-1 Rare:1 Epic:-1; active Rare"},
        SelectionCase{"SingleUseOfAnUnlockedItemMovesTheSelection",
                      ItemSelection::Single,
                      {{Step::Unlock, C, 0}, {Step::Unlock, E, 1}, {Step::Use, C, 0}},
                      {0, -1, -1},
                      "unlocked Common:[0] Rare:[] Epic:[1]; in use Common:0 Rare:-1 Epic:-1; active Common"},
        SelectionCase{"MultipleKeepsOneItemPerRarity",
                      ItemSelection::Multiple,
                      {{Step::Unlock, C, 0}, {Step::Unlock, R, 1}},
                      {0, 1, -1},
                      "unlocked Common:[0] Rare:[1] Epic:[]; in use Common:0 Rare:1 Epic:-1; active Rare"},
        SelectionCase{"MultipleUseOfAnotherEpicChangesOnlyEpic",
                      ItemSelection::Multiple,
                      {{Step::Unlock, C, 0}, {Step::Unlock, E, 0}, {Step::Unlock, E, 1}, {Step::Use, E, 0}},
                      {0, -1, 0},
                      "unlocked Common:[0] Rare:[] Epic:[0,1]; in use Common:0 Rare:-1 Epic:0; active Epic"},
        // The active tab (Common) has nothing unlocked: the Epic item in use still goes out of use.
        SelectionCase{"MultipleUnlockWhileTheActiveTabHasNothingUnlocked",
                      ItemSelection::Multiple,
                      {{Step::Unlock, E, 0}, {Step::Unlock, E, 1}},
                      {-1, -1, 1},
                      "unlocked Common:[] Rare:[] Epic:[0,1]; in use Common:-1 Rare:-1 Epic:1; active Epic"}),
    [](const auto& info) { return info.param.name; });

// Item 0 is unlocked and in use, so there is a selection that the refused request could damage.
TEST_F(ShopTest, UsingALockedItemReportsItAndChangesNothing) {
  auto* shop = StartShop({.items = Items("Common", 2)});
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  // Taken after the unlock, so any rewrite of the file with other content by the refused call
  // shows up as a difference.
  auto saved = SavedContent();
  shopEvents->clear();
  gameEvents->dispatched.clear();

  controller->UseItemById(1, ItemRarity::Common);
  EXPECT_TRUE(tw.log().Has("[Plix Game Economics] Item is locked, please first unlock it to use it"));
  EXPECT_EQ(IdOf(shop->GetSelectedItem(ItemRarity::Common)), 0);
  EXPECT_THAT(*shopEvents, IsEmpty());
  EXPECT_THAT(ExternalEvents(), IsEmpty());
  EXPECT_EQ(SavedContent(), saved);
}

// The item is granted, not bought: the unlock succeeds with the seeded 100 coins although the Rare
// price is 2000. The selection still reports the source as Shop, while the unlock reports External
// and adds the cost.
TEST_F(ShopTest, AnUnlockByTheGameReportsItsSourceAndTheRaritysPrice) {
  StartShop({.items = Concat({Items("Common", 1), Items("Rare", 2)})});
  auto unlocked = controller->UnlockItemByName("Rare 1", ItemRarity::Rare);
  ASSERT_TRUE(unlocked.ok());
  EXPECT_EQ(IdOf(*unlocked), 1);
  EXPECT_THAT(EventsNamed("GEM_Item_Selected"),
              ElementsAre(ElementsAre("source", "Shop", "item_id", "1", "item_name", "Rare 1", "category", "Rare")));
  EXPECT_THAT(EventsNamed("GEM_Item_Unlocked"),
              ElementsAre(ElementsAre("source", "External", "item_id", "1", "item_name", "Rare 1", "category", "Rare",
                                      "cost", "2000")));
  EXPECT_THAT(*shopEvents, ElementsAre("selected Rare 1", "unlocked Rare 1"));
  // Only the ids 0 and 1 exist in Rare, so an unknown id returns an error.
  EXPECT_FALSE(controller->UnlockItemById(5, ItemRarity::Rare).ok());
}

// Follows the cheapest price before, during and after a box that takes the last Common item.
// During the payment Common counts 1 - 1 = 0 items and drops out, and Rare counts 2 - 1 = 1, which
// makes 2000 the cheapest.
TEST_F(ShopTest, TheCheapestPriceCountsOneItemFewerWhileABoxOpens) {
  // Each rarity counts one item fewer, so the Rare price needs two locked Rare items.
  auto* shop = StartShop({.items = Concat({Items("Common", 2), Items("Rare", 2)}), .coins = 800});
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  EXPECT_EQ(controller->MinMoneyRequiredToBuyItem(), 750);
  std::vector<int> duringThePayment;
  // The box has one locked item and is finished within the tap, so the coin change is the only
  // moment at which the test can look at the price mid-purchase.
  controller->TotalCoinsChanged().Subscribe(
      [&](int, int) { duringThePayment.push_back(controller->MinMoneyRequiredToBuyItem()); });
  OpenShop();
  ASSERT_TRUE(Tap("BuyButton"));
  EXPECT_THAT(duringThePayment, ElementsAre(2000));
  EXPECT_FALSE(shop->BuyInProgress());
  // Common is now fully unlocked and both Rare items are locked, so the result matches the one
  // seen during the payment.
  EXPECT_EQ(controller->MinMoneyRequiredToBuyItem(), 2000);
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Rare).ok());
  ASSERT_TRUE(controller->UnlockItemById(1, ItemRarity::Rare).ok());
  EXPECT_EQ(controller->MinMoneyRequiredToBuyItem(), kMaxInt);
}

// Both Common items are still locked while the highlight hops. One fewer leaves 2 - 1 = 1, so
// Common still counts and the price stays at 750.
TEST_F(ShopTest, TheCheapestPriceDuringHopsCountsTheBoxsItem) {
  auto* shop = StartShop({.items = Items("Common", 2), .coins = 800});
  OpenShop();
  ASSERT_TRUE(Tap("BuyButton"));
  tw.Step();
  ASSERT_TRUE(shop->BuyInProgress());
  EXPECT_EQ(controller->MinMoneyRequiredToBuyItem(), 750);
}

// Having nothing to draw is not an error: the result is ok and holds a null item. Callers have to
// check the item as well as the status.
TEST_F(ShopTest, ADrawWithNothingLockedUnlocksNothing) {
  auto* shop = StartShop({.items = Items("Common", 1)});
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  shopEvents->clear();
  tw.log().Clear();
  auto drawn = controller->UnlockRandomItem();
  ASSERT_TRUE(drawn.ok());
  EXPECT_EQ(*drawn, nullptr);
  EXPECT_TRUE(tw.log().Contains("There is no locked"));
  EXPECT_THAT(shop->UnLockedItemCount().at(ItemRarity::Common), ElementsAre(0));
  EXPECT_THAT(*shopEvents, IsEmpty());
}

// A draw normally leaves out the cell highlighted last. When that cell is the only locked one
// left, it has to be taken, or the draw would find nothing.
TEST_F(ShopTest, ADrawTakesTheLastHighlightWhenItIsTheOnlyLockedItem) {
  auto* shop = StartShop({.items = Items("Common", 2)});
  // Passing false only moves the highlight and returns its id; the item stays locked.
  auto highlighted = shop->SelectRandomItem(ItemRarity::Common, false, Source::Shop);
  ASSERT_TRUE(highlighted.has_value());
  // With the ids 0 and 1, one minus the highlighted id is the other item.
  ASSERT_TRUE(controller->UnlockItemById(1 - *highlighted, ItemRarity::Common).ok());
  // Passing true unlocks the drawn item, which brings the count to two.
  EXPECT_EQ(shop->SelectRandomItem(ItemRarity::Common, true, Source::External), highlighted);
  EXPECT_EQ(shop->UnLockedItemCount().at(ItemRarity::Common).size(), 2u);
}

// The records are written before StartShop because Init reads the file. The last item saved in a
// rarity is the one in use, and the rarity saved last becomes the active one.
TEST_F(ShopTest, InitRestoresTheSavedStateAndReportsEachItemInUse) {
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(0, ItemRarity::Common, true).ok());
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(1, ItemRarity::Common, true).ok());
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(0, ItemRarity::Epic, true).ok());
  auto* shop =
      StartShop({.items = Concat({Items("Common", 3), Items("Epic", 1)}), .selection = ItemSelection::Multiple});

  // One event for each item in use, in the order of the rarities. Common 0 is unlocked but not in
  // use, so it is not reported.
  EXPECT_THAT(*shopEvents, ElementsAre("selected Common 1", "selected Epic 0"));
  EXPECT_EQ(CountExternal("GEM_Item_Selected"), 2);
  EXPECT_THAT(Marked(ItemRarity::Common, &PlixShopItem::_lockedImage), ElementsAre(2));
  EXPECT_THAT(Marked(ItemRarity::Common, &PlixShopItem::_usedImage), ElementsAre(1));
  EXPECT_THAT(Marked(ItemRarity::Epic, &PlixShopItem::_usedImage), ElementsAre(0));
  EXPECT_EQ(shop->ActiveItemCategory()->_itemRarity, ItemRarity::Epic);
  EXPECT_TRUE(shop->_epicToggle->isOn());
  EXPECT_FALSE(shop->_commonToggle->isOn());

  OpenShop();
  EXPECT_TRUE(tw.world().Find("EpicPage"));
  EXPECT_EQ(tw.world().Find("CommonPage"), nullptr);  // hidden with its tab
  EXPECT_FALSE(BuyButton()->interactable());          // nothing locked in Epic
}

// Covers a save that names items the current item list does not have: an id beyond the Common
// cells and a rarity without any items.
TEST_F(ShopTest, SavedItemsWithoutACellStaySavedAndAreNotShown) {
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(0, ItemRarity::Common, true).ok());
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(7, ItemRarity::Common, true).ok());
  // With false, the item is recorded as in use without joining the unlocked list, which is why the
  // final text shows an empty Rare list next to Rare:5.
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(5, ItemRarity::Rare, false).ok());
  auto* shop = StartShop({.items = Items("Common", 2), .selection = ItemSelection::Multiple});

  EXPECT_TRUE(tw.log().Contains("The saved item 7 (Common) has no shop item"));
  EXPECT_TRUE(tw.log().Contains("The saved item in use 7 (Common) has no shop item; none is in use"));
  EXPECT_EQ(shop->GetSelectedItem(ItemRarity::Common), nullptr);
  EXPECT_THAT(Marked(ItemRarity::Common, &PlixShopItem::_lockedImage), ElementsAre(1));
  // The saved rarity has no page: the first page there is is active.
  EXPECT_EQ(shop->ActiveItemCategory()->_itemRarity, ItemRarity::Common);
  // Only Common 1 counts as locked; the saved id 7 has no cell and does not enter the number.
  EXPECT_EQ(controller->GetLockedItems().size(), 1u);

  ASSERT_TRUE(controller->UnlockItemById(1, ItemRarity::Common).ok());
  // Saving adds to the stored record and does not rebuild it from the cells. That keeps 7 and
  // Rare:5 for a list that has those items again.
  EXPECT_EQ(SavedContent(), "unlocked Common:[0,7,1] Rare:[] Epic:[]; in use Common:1 Rare:5 Epic:-1; active Common");
}

TEST_F(ShopTest, TappingAnUnlockedCellPutsItInUseOnce) {
  auto* shop = StartShop({.items = Items("Common", 3)});
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  // The second unlock moves the selection to item 1, so the tap on item 0 below is a real change.
  ASSERT_TRUE(controller->UnlockItemById(1, ItemRarity::Common).ok());
  OpenShop();
  shopEvents->clear();
  ASSERT_TRUE(Tap("Common_0"));
  EXPECT_THAT(*shopEvents, ElementsAre("selected Common 0"));
  EXPECT_EQ(IdOf(shop->GetSelectedItem()), 0);
  EXPECT_THAT(Marked(ItemRarity::Common, &PlixShopItem::_usedImage), ElementsAre(0));
  // The item in use does nothing when tapped; a locked one neither.
  ASSERT_TRUE(Tap("Common_0"));
  ASSERT_TRUE(Tap("Common_2"));
  EXPECT_THAT(*shopEvents, ElementsAre("selected Common 0"));
}

// With no cells to show, the controller logs a message and leaves the screen inactive, and
// listeners for the opening are not called.
TEST_F(ShopTest, AShopWithoutItemsDoesNotOpen) {
  auto* shop = StartShop({});
  int opened = 0;
  shop->OnScreenOpened().Subscribe([&] { ++opened; });
  controller->ShowShopScreen();
  EXPECT_TRUE(tw.log().Has("[Plix Game Economics] There no shop items created"));
  EXPECT_FALSE(shop->gameObject().activeSelf());
  EXPECT_EQ(opened, 0);
}

// ---------------------------------------------------------------------------------------------
// Pages and preview

TEST_F(ShopTest, ThirteenItemsMakeThreePagesThatFollowTheUnlockedItem) {
  auto* shop = StartShop({.items = Items("Common", 13)});
  auto* page = shop->_itemCategories[0].Get();
  auto* snap = page->_horizontalScrollSnap.Get();
  ASSERT_EQ(snap->ChildCount(), 3);
  EXPECT_EQ(page->_pageTickToggleParent->transform().childCount(), 3u);
  std::vector<std::size_t> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(snap->Page(i)->transform().childCount());
  EXPECT_THAT(cells, ElementsAre(6, 6, 1));
  EXPECT_EQ(plix::economy::ItemCategoryPage::GetItemBelongedPageIndex(5), 0);

  // The view moves to the page of the unlocked item while the shop is still closed, and opening
  // must not reset it to the first page.
  ASSERT_TRUE(controller->UnlockItemById(7, ItemRarity::Common).ok());
  EXPECT_EQ(snap->CurrentPage(), 1);
  OpenShop();
  EXPECT_EQ(snap->CurrentPage(), 1);
  EXPECT_TRUE(snap->Page(1)->activeSelf());
  EXPECT_FALSE(snap->Page(0)->activeSelf());
  auto* ticks = page->_pageTickToggleParent.Get();
  EXPECT_TRUE(ticks->transform().GetChild(1)->gameObject().GetComponent<engine::ui::Toggle>()->isOn());

  ASSERT_TRUE(controller->UnlockItemById(12, ItemRarity::Common).ok());
  EXPECT_EQ(snap->CurrentPage(), 2);
  // An indicator takes the view to its page.
  ASSERT_TRUE(engine::ui::Tap(ticks->transform().GetChild(0)->gameObject()));
  EXPECT_EQ(snap->CurrentPage(), 0);
  EXPECT_TRUE(Cell(ItemRarity::Common, 0)->gameObject().activeInHierarchy());
}

// Item 0 names a model and item 1 does not, so switching between them covers both kinds of preview
// and the removal of the model.
TEST_F(ShopTest, ThePreviewShowsA3DModelOrAnIconAndClosingRemovesTheModel) {
  // Registered before the shop starts, under the same path that the item data names, so the
  // preview can create the model from it.
  engine::Resources::RegisterTemplate("Test/GavelModel", [](engine::World& world, engine::GameObject* parent) {
    return world.CreateGameObject("GavelModel", parent);
  });
  auto* shop = StartShop(
      {.items = {{"C0", ItemJson(0, "Golden", "Common", "Test/GavelModel")}, {"C1", ItemJson(1, "Oak", "Common")}}});
  auto* raw = shop->_itemPreview3DRawImage.Get();
  auto* image = shop->_itemPreviewImage.Get();

  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  auto* model = shop->PreviewObject();
  ASSERT_NE(model, nullptr);
  // The model hangs under the economy camera at a fixed distance, and the raw image shows it in
  // the shop.
  EXPECT_EQ(model->transform().parent(), &controller->GameEconomicsCamera()->transform());
  EXPECT_EQ(model->transform().localPosition, (engine::Vector3{0, 0, 50}));
  EXPECT_TRUE(raw->gameObject().activeSelf());
  EXPECT_FALSE(image->gameObject().activeSelf());

  // The reference can still be asked whether its object is alive after the object is gone, which a
  // plain pointer cannot.
  engine::Ref<engine::GameObject> first(model);
  ASSERT_TRUE(controller->UnlockItemById(1, ItemRarity::Common).ok());
  tw.Step();
  EXPECT_FALSE(first.IsAlive());
  EXPECT_EQ(shop->PreviewObject(), nullptr);
  EXPECT_FALSE(raw->gameObject().activeSelf());
  EXPECT_TRUE(image->gameObject().activeSelf());
  EXPECT_EQ(image->sprite, "Sprites/Oak");

  OpenShop();
  // Returning to item 0 creates a model again, since the first one was destroyed; closing has to
  // remove this one too.
  controller->UseItemById(0, ItemRarity::Common);
  engine::Ref<engine::GameObject> second(shop->PreviewObject());
  ASSERT_TRUE(second.IsAlive());
  controller->CloseActiveScreen();
  tw.Step();
  EXPECT_FALSE(second.IsAlive());
}

// The preview and the price follow the open tab, not the last item put in use. Epic has nothing in
// use, so its placeholder and its price of 9000 appear until the Common tab is opened again.
TEST_F(ShopTest, ATabWithoutAnItemInUseShowsItsPlaceholder) {
  auto* shop = StartShop({.items = Concat({Items("Common", 1), Items("Epic", 1)})});
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  OpenShop();
  ASSERT_TRUE(Tap("EpicTab"));
  EXPECT_EQ(shop->ActiveItemCategory()->_itemRarity, ItemRarity::Epic);
  EXPECT_EQ(shop->_itemPreviewImage->sprite, "PreviewEpic");
  EXPECT_EQ(shop->_buyButtonPriceText->text, "9000");
  ASSERT_TRUE(Tap("CommonTab"));
  EXPECT_EQ(shop->_itemPreviewImage->sprite, "Sprites/Common 0");
}

// ---------------------------------------------------------------------------------------------
// Rewarded coins

TEST_F(ShopTest, ARewardPaysOnceHoweverOftenTheButtonWasTapped) {
  auto* shop = StartShop({.items = Items("Common", 1)});
  rewardedAds->ready = true;
  OpenShop();
  shop->OnRewardedButtonClicked();
  shop->OnRewardedButtonClicked();
  EXPECT_THAT(rewardedAds->shown, ElementsAre("ShopRewarded", "ShopRewarded"));
  EXPECT_EQ(rewardedAds->rewarded.Count(), 1u);

  rewardedAds->Reward("ShopRewarded");
  rewardedAds->Reward("ShopRewarded");
  EXPECT_EQ(controller->GetTotalCoins(), 600);
  EXPECT_EQ(rewardedAds->rewarded.Count(), 0u);
  EXPECT_EQ(rewardedAds->finished.Count(), 0u);
  using plix::core::GameState;
  // Each tap enters the ad break, and the single handled reward leaves it once.
  EXPECT_THAT(states->states, ElementsAre(GameState::AdBreak, GameState::AdBreak, GameState::MainMenu));
  int accepted = 0;
  for (const auto& [kind, data] : gameEvents->dispatched)
    accepted += kind == plix::core::GameEventType::OnRewardMultiplyAccepted && !data;
  // The acceptance event is sent once for each tap, without data, and is independent of how often
  // coins are paid.
  EXPECT_EQ(accepted, 2);
  EXPECT_TRUE(tw.log().Has("Shop screen: Rewarded ad show.."));
  EXPECT_TRUE(tw.log().Has("Shop screen unsubscribe events"));
}

// The coins are the total after the reward: 600 when it is paid on top of the seeded 100, and 100
// when it is ignored.
struct RewardCase {
  std::string name;
  std::string context;
  int coins;
};

void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardContextTest : public ShopTest, public ::testing::WithParamInterface<RewardCase> {};

// The callback also receives rewards meant for other screens, so the context decides. An
// interstitial shown in place of the rewarded ad pays as well.
TEST_P(RewardContextTest, PaysOnlyForTheShopsOwnReward) {
  auto* shop = StartShop({.items = Items("Common", 1)});
  shop->OnRewardedButtonClicked();
  rewardedAds->Reward(GetParam().context);
  EXPECT_EQ(controller->GetTotalCoins(), GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RewardContextTest,
                         ::testing::Values(RewardCase{"ShopRewarded", "ShopRewarded", 600},
                                           RewardCase{"InterstitialInItsPlace", "InsteadOfRewarded", 600},
                                           RewardCase{"AnotherScreensAd", "ExtraCoin", 100}),
                         [](const auto& info) { return info.param.name; });

// Closing the ad returns the game to the main menu and drops the subscription, so a reward that
// arrives afterwards pays nothing.
TEST_F(ShopTest, AnAdClosedWithoutRewardEndsTheRequest) {
  auto* shop = StartShop({.items = Items("Common", 1)});
  shop->OnRewardedButtonClicked();
  rewardedAds->Close("ShopRewarded");
  using plix::core::GameState;
  EXPECT_THAT(states->states, ElementsAre(GameState::AdBreak, GameState::MainMenu));
  EXPECT_EQ(rewardedAds->rewarded.Count(), 0u);
  rewardedAds->Reward("ShopRewarded");
  EXPECT_EQ(controller->GetTotalCoins(), 100);
}

// The coins arrive within the tap, without waiting for the ad, which is still requested. Its later
// reward must not pay again, so the total stays at 600.
TEST_F(ShopTest, DevelopmentModePaysAtOnce) {
  auto* shop = StartShop({.items = Items("Common", 1), .developmentMode = true});
  shop->OnRewardedButtonClicked();
  EXPECT_EQ(controller->GetTotalCoins(), 600);
  EXPECT_THAT(rewardedAds->shown, ElementsAre("ShopRewarded"));
  rewardedAds->Reward("ShopRewarded");
  EXPECT_EQ(controller->GetTotalCoins(), 600);
}

// Development mode pays within the tap, so the total of 600 is enough to show that the button's
// tap reached the shop.
TEST_F(ShopTest, TheRewardedButtonOfTheShopPassesItsTapToTheShop) {
  StartShop({.items = Items("Common", 1), .developmentMode = true});
  OpenShop();
  tw.Step();
  ASSERT_TRUE(Tap("RewardedButton"));
  EXPECT_EQ(controller->GetTotalCoins(), 600);
}

}  // namespace
}  // namespace economy_test
