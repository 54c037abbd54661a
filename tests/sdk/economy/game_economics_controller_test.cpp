/*
 * Tests the economy controller from its first frame on: seeding, storing and changing the coin
 * total, level payouts, building the canvas and screens, item queries answered with the shop's
 * help, and the routine that announces the economy and arms the rate-us popup. What the start
 * reads, such as stored prefs and screen templates, has to be in place before the set-up runs.
 * Coin events are then collected in changes and order, and the test screens write their calls into
 * the shared screens list, so most checks compare a recorded sequence. One test reads the real
 * data assets instead.
 */
#include "sdk/economy/game_economics_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include "engine/saturating.h"
#include "engine/ui/elements.h"
#include "sdk/economy/game_economics_initializer.h"
#include "tests/sdk/economy/coin_change.h"
#include "tests/sdk/economy/economy_fixture.h"

namespace economy_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The ceiling of the coin total, and also the price reported when there is no shop to ask.
constexpr int kMaxInt = std::numeric_limits<int>::max();

// Keeps the given order, so one comparison checks both which items came back and how they were
// sorted.
std::vector<std::string> Names(const std::vector<ItemAsset>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->ItemName);
  return names;
}

struct CoinCase {
  std::string name;
  int start;
  int amount;
  int expectedTotal;
  // Empty means that the call must raise no event at all, not an event with two equal amounts.
  std::optional<CoinChange> expectedChange;
};

void PrintTo(const CoinCase& c, std::ostream* os) { *os << c.name; }

class ControllerTest : public EconomyTest {
 protected:
  // Notes every coin change and the set-up's end, in order.
  void Listen() {
    // Needs a controller, so call it after the economy is created. Called before the first step it
    // also catches the seeding and the end of the set-up; called after StartEconomy it sees later
    // changes alone.
    controller->TotalCoinsChanged().Subscribe([this](int oldAmount, int newAmount) {
      changes.push_back({oldAmount, newAmount});
      order.push_back("coins");
    });
    controller->InitCompleted().Subscribe([this] { order.push_back("init"); });
  }

  // A later run with this stored total, listening from then on.
  void StartWithCoins(int total) {
    // Without this key the start would count as a first run and seed the total.
    tw.prefs().SetInt(GameEconomicsController::GameEconomicsSetupKey, 1);
    tw.prefs().SetInt(GameEconomicsController::CoinAmountStorageKey, total);
    StartEconomy();
    // Listening starts after the set-up, so changes holds nothing but what the tested call raises.
    Listen();
  }

  // The single-element match also fails on a second event, so one call may raise one change at
  // most.
  void ExpectTotal(const CoinCase& c) {
    EXPECT_EQ(controller->GetTotalCoins(), c.expectedTotal);
    if (c.expectedChange) {
      EXPECT_THAT(changes, ElementsAre(*c.expectedChange));
    } else {
      EXPECT_THAT(changes, IsEmpty());
    }
  }

  std::vector<CoinChange> changes;
  // Records both kinds of event in one list, because changes alone cannot show whether the seeding
  // came before the end of the set-up.
  std::vector<std::string> order;
};

TEST_F(ControllerTest, FirstRunSeedsTheTotalBeforeInitCompleted) {
  RegisterHyperCasualScreens();
  ASSERT_NE(CreateEconomy(), nullptr);
  // The controller exists now, but its set-up waits for the next step; listening between the two
  // catches the seeding from 0 to 100.
  Listen();
  tw.Step();

  EXPECT_TRUE(controller->IsInitCompleted());
  EXPECT_THAT(order, ElementsAre("coins", "init"));
  EXPECT_THAT(changes, ElementsAre(CoinChange{0, 100}));
  EXPECT_EQ(tw.prefs().GetInt(GameEconomicsController::GameEconomicsSetupKey), 1);
  EXPECT_EQ(tw.prefs().GetInt(GameEconomicsController::CoinAmountStorageKey), 100);
  EXPECT_EQ(controller->GetTotalCoins(), 100);
}

// Keeping a stored total is not a change, so listeners get the end of the set-up and no coin
// event.
TEST_F(ControllerTest, LaterRunsKeepTheStoredTotal) {
  tw.prefs().SetInt(GameEconomicsController::GameEconomicsSetupKey, 1);
  tw.prefs().SetInt(GameEconomicsController::CoinAmountStorageKey, 250);
  RegisterHyperCasualScreens();
  CreateEconomy();
  Listen();
  tw.Step();

  EXPECT_THAT(order, ElementsAre("init"));
  EXPECT_EQ(controller->GetTotalCoins(), 250);
}

class AddCoinsTest : public ControllerTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(AddCoinsTest, ChangesTheTotalAndRaisesOnlyOnAChange) {
  const auto& c = GetParam();
  StartWithCoins(c.start);
  controller->AddCoins(c.amount);
  ExpectTotal(c);
}

// Adding 100 to kMaxInt - 40 would pass the limit by 60, so the total stops at kMaxInt and the
// event carries that clamped value. At kMaxInt one more coin changes nothing, so no event is
// raised. Negative amounts are ignored rather than subtracted.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddCoinsTest,
    ::testing::Values(CoinCase{"Zero", 100, 0, 100, std::nullopt}, CoinCase{"Negative", 100, -5, 100, std::nullopt},
                      CoinCase{"Positive", 100, 50, 150, CoinChange{100, 150}},
                      CoinCase{"PastTheLargestInt", kMaxInt - 40, 100, kMaxInt, CoinChange{kMaxInt - 40, kMaxInt}},
                      CoinCase{"AtTheLargestInt", kMaxInt, 1, kMaxInt, std::nullopt},
                      CoinCase{"LargestAmount", 1, kMaxInt, kMaxInt, CoinChange{1, kMaxInt}}),
    [](const auto& info) { return info.param.name; });

class RemoveCoinsTest : public ControllerTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(RemoveCoinsTest, ReturnsTheTotalAfterwards) {
  const auto& c = GetParam();
  StartWithCoins(c.start);
  EXPECT_EQ(controller->RemoveCoins(c.amount), c.expectedTotal);
  ExpectTotal(c);
}

// A removal is all or nothing: 150 out of 100 takes no coins and returns the old 100, while 100
// out of 100 is allowed and leaves 0. A negative amount must not turn into a payment.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveCoinsTest,
                         ::testing::Values(CoinCase{"MoreThanTheTotal", 100, 150, 100, std::nullopt},
                                           CoinCase{"AllOfIt", 100, 100, 0, CoinChange{100, 0}},
                                           CoinCase{"Part", 100, 30, 70, CoinChange{100, 70}},
                                           CoinCase{"Zero", 100, 0, 100, std::nullopt},
                                           CoinCase{"Negative", 100, -5, 100, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

struct StoredTotalCase {
  std::string name;
  int stored;
  int expectedTotal;
  // Whether the stored value lies below 0 and so has to be reported.
  bool warned;
};

void PrintTo(const StoredTotalCase& c, std::ostream* os) { *os << c.name; }

class StoredTotalTest : public ControllerTest, public ::testing::WithParamInterface<StoredTotalCase> {};

// A total the economy never stores (below 0) is stored as 0 when the controller starts, with a warning
// naming its key, and the next payment adds to that.
TEST_P(StoredTotalTest, AStoredTotalOutOfRangeIsClampedWithAWarningNamingTheKey) {
  const auto& c = GetParam();
  StartWithCoins(c.stored);
  EXPECT_EQ(controller->GetTotalCoins(), c.expectedTotal);
  EXPECT_EQ(tw.prefs().GetInt(GameEconomicsController::CoinAmountStorageKey), c.expectedTotal);
  // The key is spelled out here instead of taken from the constant, so a renamed key, under which
  // totals already stored would no longer be found, makes the test fail.
  auto warning = "[Plix Game Economics] The stored coin total \"plix-game-economics-module-coin-amount\" is " +
                 std::to_string(c.stored) + ", below 0; it reads as 0.";
  // Matches the whole text and counts it, so a repeated warning fails as well as a missing one.
  EXPECT_EQ(std::ranges::count(tw.log().texts(engine::LogLevel::Warning), warning), c.warned ? 1 : 0);
  controller->AddCoins(50);
  EXPECT_EQ(controller->GetTotalCoins(), engine::SaturatingAdd(c.expectedTotal, 50));
  std::vector<CoinChange> paid;
  // At kMaxInt the payment changes nothing, so no event is expected; the condition also keeps the
  // plain sum below from overflowing. A stored -1 gives the change from 0 to 50.
  if (c.expectedTotal < kMaxInt) paid.push_back({c.expectedTotal, c.expectedTotal + 50});
  EXPECT_EQ(changes, paid);
}

INSTANTIATE_TEST_SUITE_P(Totals, StoredTotalTest,
                         ::testing::Values(StoredTotalCase{"MinusOne", -1, 0, true},
                                           StoredTotalCase{"SmallestInt", std::numeric_limits<int>::min(), 0, true},
                                           StoredTotalCase{"Zero", 0, 0, false},
                                           StoredTotalCase{"LargestInt", kMaxInt, kMaxInt, false}),
                         [](const auto& info) { return info.param.name; });

// The total must be stored before listeners run, and a listener may change it again. 100 + 50
// raises the first event; the handler notes 150 and removes 20, which raises a second event inside
// the first, where it notes 130.
TEST_F(ControllerTest, AHandlerSeesTheNewTotalAtOnce) {
  StartEconomy();
  std::vector<int> seen;
  controller->TotalCoinsChanged().Subscribe([this, &seen](int, int newAmount) {
    seen.push_back(controller->GetTotalCoins());
    // The condition ends the nesting: the inner event brings 130, so nothing more is removed.
    if (newAmount == 150) controller->RemoveCoins(20);
  });
  controller->AddCoins(50);
  EXPECT_THAT(seen, ElementsAre(150, 130));
  EXPECT_EQ(controller->GetTotalCoins(), 130);
}

struct PayoutCase {
  int level;
  int coins;
};

void PrintTo(const PayoutCase& c, std::ostream* os) { *os << "level " << c.level; }

class LevelCoinsTest : public ControllerTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(LevelCoinsTest, PaysThePayoutOfTheClampedLevel) {
  StartEconomy();
  EXPECT_EQ(controller->GetLevelCoins(GetParam().level), GetParam().coins);
}

// Levels -5 and 0 pay the same 100 as level 1, and 1000 pays the same 725 as 200. The neighbours 3
// and 4 (100 and 105) and 199 and 200 (715 and 725) pin places where the payout rises, so a table
// shifted by one level is noticed.
INSTANTIATE_TEST_SUITE_P(Levels, LevelCoinsTest,
                         ::testing::Values(PayoutCase{-5, 100}, PayoutCase{0, 100}, PayoutCase{1, 100},
                                           PayoutCase{3, 100}, PayoutCase{4, 105}, PayoutCase{9, 110},
                                           PayoutCase{36, 140}, PayoutCase{50, 165}, PayoutCase{100, 270},
                                           PayoutCase{150, 440}, PayoutCase{199, 715}, PayoutCase{200, 725},
                                           PayoutCase{1000, 725}),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // -5 becomes Minus5.
                           return (info.param.level < 0 ? "Minus" + std::to_string(-info.param.level)
                                                        : std::to_string(info.param.level));
                         });

TEST_F(ControllerTest, BuildsTheParentTheCanvasAndTheScreensInOrder) {
  RegisterHyperCasualScreens();
  auto* camera = tw.world().CreateGameObject("PreviewCamera");
  // Registered after the usual screens under the same path, so this factory takes the place of the
  // plain shop template and hands the shop a camera.
  engine::Resources::RegisterTemplate(std::string(GameEconomicsController::HyperCasualUIShopTemplatePath),
                                      [this, camera](engine::World& world, engine::GameObject* parent) {
                                        auto* object = world.CreateGameObject("shop", parent);
                                        auto* shop = object->AddComponent<TestShopScreen>();
                                        // Shares the fixture's list, so this shop's calls line up
                                        // with those of the other screens.
                                        shop->notes = ScreenNotes{"shop", screens};
                                        shop->camera = camera;
                                        return object;
                                      });
  StartEconomy(EconomyAsset{R"({"EnableGameEconomics": true, "GameEconomicsCanvasOrder": 1234})", {}});

  EXPECT_THAT(*screens, ElementsAre("result Init", "retry Init", "shop Init", "popup Init"));
  // The controller has to ask the shop for its camera before it calls Init on it; the order list
  // cannot show this, as it holds no entry for the question.
  EXPECT_TRUE(Shop()->cameraAskedBeforeInit);
  auto* parent = controller->GameEconomicsParent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->name(), "PlixGameEconomics");
  EXPECT_EQ(parent->transform().position(), (engine::Vector3{0, 30000, -30000}));
  auto* canvasObject = controller->EconomicsCanvas();
  ASSERT_NE(canvasObject, nullptr);
  EXPECT_EQ(canvasObject->name(), "GameEconomicsCanvas");
  EXPECT_EQ(canvasObject->transform().parent(), &parent->transform());
  auto* canvas = canvasObject->GetComponent<engine::ui::Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 1234);
  EXPECT_EQ(canvas->renderMode, engine::ui::Canvas::RenderMode::ScreenSpaceOverlay);
  auto* scaler = canvasObject->GetComponent<engine::ui::CanvasScaler>();
  EXPECT_EQ(scaler->uiScaleMode, engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{1242, 2208}));
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
  EXPECT_FLOAT_EQ(scaler->referencePixelsPerUnit, 120);
  // Each screen must hang directly below the canvas, otherwise the scaling checked above would not
  // apply to it in the same way.
  for (const char* screen : {"result", "retry", "shop", "popup"}) {
    auto* object = tw.world().Find(screen);
    ASSERT_NE(object, nullptr) << screen;
    EXPECT_EQ(object->transform().parent(), &canvasObject->transform()) << screen;
  }
  // The camera comes from the shop screen, not from a search of the world.
  EXPECT_EQ(controller->GameEconomicsCamera(), camera);
  EXPECT_NE(controller->PlixResultScreen(), nullptr);
  EXPECT_NE(controller->PlixRetryScreen(), nullptr);
  EXPECT_NE(controller->PlixShopScreen(), nullptr);
  EXPECT_NE(controller->PlixRateUsPopup(), nullptr);
}

struct StyleCase {
  std::string name;
  // Raw JSON that is pasted into the settings, so a style given by name brings its own quotes and
  // one given by number does not.
  std::string style;
  // The expected screen calls in order; an empty list stands for a set-up that fails.
  std::vector<std::string> created;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class StyleTest : public ControllerTest, public ::testing::WithParamInterface<StyleCase> {};

// Both families of templates are registered under different names, so the recorded calls show
// which one was picked. The popup has a single template that both styles share.
TEST_P(StyleTest, TheStyleChoosesTheScreenTemplates) {
  const auto& c = GetParam();
  RegisterScreen<TestResultScreen>(GameEconomicsController::HyperCasualUILevelCompleteTemplatePath, "hc-result");
  RegisterScreen<TestRetryScreen>(GameEconomicsController::HyperCasualUILevelFailTemplatePath, "hc-retry");
  RegisterScreen<TestShopScreen>(GameEconomicsController::HyperCasualUIShopTemplatePath, "hc-shop");
  RegisterScreen<TestResultScreen>(GameEconomicsController::RealisticUILevelCompleteTemplatePath, "re-result");
  RegisterScreen<TestRetryScreen>(GameEconomicsController::RealisticUILevelFailTemplatePath, "re-retry");
  RegisterScreen<TestShopScreen>(GameEconomicsController::RealisticUIShopTemplatePath, "re-shop");
  RegisterScreen<TestRateUsPopup>(GameEconomicsController::RateUsPopupTemplatePath, "popup");
  StartEconomy(EconomyAsset{R"({"EnableGameEconomics": true, "SelectedStyle": )" + c.style + "}", {}});

  EXPECT_EQ(*screens, c.created);
  EXPECT_EQ(controller->IsInitCompleted(), !c.created.empty());
}

// The number 1 and the name Realistic must choose the same screens. The number 7 matches no style,
// and then not even the shared popup is created.
INSTANTIATE_TEST_SUITE_P(
    Styles, StyleTest,
    ::testing::Values(
        StyleCase{"HyperCasual", "\"HyperCasual\"", {"hc-result Init", "hc-retry Init", "hc-shop Init", "popup Init"}},
        StyleCase{"Realistic", "\"Realistic\"", {"re-result Init", "re-retry Init", "re-shop Init", "popup Init"}},
        StyleCase{"RealisticByNumber", "1", {"re-result Init", "re-retry Init", "re-shop Init", "popup Init"}},
        StyleCase{"Unknown", "7", {}}),
    [](const auto& info) { return info.param.name; });

// The seeding comes before the style is looked at, so the coin event still arrives while the end
// of the set-up never does. Three frames show that the failure is not made good later.
TEST_F(ControllerTest, AnUnknownStyleFailsTheSetUp) {
  CreateEconomy(EconomyAsset{R"({"EnableGameEconomics": true, "SelectedStyle": 7})", {}});
  Listen();
  tw.Step(3);
  EXPECT_FALSE(controller->IsInitCompleted());
  EXPECT_THAT(order, ElementsAre("coins"));
  EXPECT_TRUE(tw.log().Contains("[Plix Game Economics] The economy cannot be set up: the style 7 is out of range"));
}

TEST_F(ControllerTest, AShopTemplateWithoutAShopScreenFailsTheSetUp) {
  RegisterHyperCasualScreens();
  // Replaces the shop template with one that can be instantiated but carries a result screen,
  // which is a different case from a missing template.
  RegisterScreen<TestResultScreen>(GameEconomicsController::HyperCasualUIShopTemplatePath, "not-a-shop");
  StartEconomy();
  EXPECT_FALSE(controller->IsInitCompleted());
  EXPECT_TRUE(tw.log().Contains(
      "the shop template PlixGameEconomics/HyperCasualUIPrefabs/PlixShopScreenHC has no PlixShopScreen"));
}

// A missing template is tolerated, unlike one with the wrong screen: the set-up completes, the
// pointer stays null, and whatever needs no screen goes on working.
TEST_F(ControllerTest, MissingTemplatesLeaveTheirScreensAbsentAndCoinsAndItemsWork) {
  RemoveScreenTemplates();
  StartEconomy(EconomyAsset{.items = {{"Common0", ItemJson(0, "Oak", "Common")}}});

  EXPECT_TRUE(controller->IsInitCompleted());
  for (auto path :
       {GameEconomicsController::HyperCasualUILevelCompleteTemplatePath,
        GameEconomicsController::HyperCasualUILevelFailTemplatePath,
        GameEconomicsController::HyperCasualUIShopTemplatePath, GameEconomicsController::RateUsPopupTemplatePath}) {
    // Exactly one message for each path, so a lookup that is repeated after failing would be
    // noticed.
    EXPECT_EQ(tw.log().Count("Template not found: " + std::string(path)), 1) << path;
  }
  EXPECT_EQ(controller->PlixShopScreen(), nullptr);
  EXPECT_EQ(controller->PlixResultScreen(), nullptr);

  controller->AddCoins(10);
  EXPECT_EQ(controller->GetTotalCoins(), 110);
  EXPECT_EQ(controller->GetLevelCoins(4), 105);
  EXPECT_THAT(Names(controller->GetAllItems()), ElementsAre("Oak"));
  EXPECT_TRUE(controller->GetItemById(0, ItemRarity::Common).ok());

  // Drops the start-up messages, so the counts below cover just the calls that follow.
  tw.log().Clear();
  EXPECT_EQ(controller->GetSelectedItem(), nullptr);
  EXPECT_FALSE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  EXPECT_THAT(controller->GetLockedItems(), IsEmpty());
  controller->UseItemById(0, ItemRarity::Common);
  // With the largest int as the price, any smaller total counts as too little to buy.
  EXPECT_EQ(controller->MinMoneyRequiredToBuyItem(), kMaxInt);
  controller->ShowResultScreen(true, 3);
  controller->CloseActiveScreen();
  // One message for each of the five item calls above; showing the result screen has its own
  // message.
  EXPECT_EQ(tw.log().Count("[Plix Game Economics] There is no shop screen"), 5);
  EXPECT_TRUE(tw.log().Contains("[Plix Game Economics] There is no level-completed screen to show."));
}

TEST_F(ControllerTest, ASecondControllerRemovesItselfAndTheFirstKeepsWorking) {
  RegisterHyperCasualScreens();
  StartEconomy();
  // Goes past the initializer and instantiates the controller's template directly, as a second
  // copy in a scene would.
  auto* second = engine::Resources::Instantiate(GameEconomicsController::TemplatePath);
  ASSERT_NE(second, nullptr);
  tw.Step();

  EXPECT_EQ(GameEconomicsController::Instance(), controller);
  EXPECT_EQ(tw.world().FindObjectsOfType<GameEconomicsController>().size(), 1u);
  // One canvas and one round of Init calls show that the second controller gave up before building
  // anything.
  EXPECT_EQ(tw.world().FindObjectsOfType<engine::ui::Canvas>().size(), 1u);
  EXPECT_THAT(*screens, ElementsAre("result Init", "retry Init", "shop Init", "popup Init"));
  Listen();
  controller->AddCoins(5);
  // A single change also proves that the listener is not told twice about one payment.
  EXPECT_THAT(changes, ElementsAre(CoinChange{100, 105}));
}

// The order is by id alone, and rarity plays no part. Id 0 belongs to Oak, Golden and Silk and id
// 1 to Crystal and Walnut, each group in load order, so an unstable sort could break the test. The
// unreadable asset is left out with a warning and does not stop the others.
TEST_F(ControllerTest, ItemsAreSortedByIdKeepingTheLoadOrderOfEqualIds) {
  StartEconomy(EconomyAsset{.items = {{"A", ItemJson(1, "Crystal", "Epic")},
                                      {"B", ItemJson(0, "Oak", "Common")},
                                      {"C", ItemJson(0, "Golden", "Epic")},
                                      {"D", ItemJson(1, "Walnut", "Common")},
                                      {"E", "{\"ItemId\": \"broken\"}"},
                                      {"F", ItemJson(0, "Silk", "Rare")}}});

  EXPECT_THAT(Names(controller->GetAllItems()), ElementsAre("Oak", "Golden", "Silk", "Crystal", "Walnut"));
  EXPECT_TRUE(tw.log().Contains("[Plix Game Economics] The item asset PlixGameEconomics/ItemData/E cannot be read"));

  // An id is unique within its rarity only: 1 is both Crystal (Epic) and Walnut (Common), so a
  // lookup needs both parts.
  EXPECT_EQ((*controller->GetItemById(1, ItemRarity::Common))->ItemName, "Walnut");
  EXPECT_EQ((*controller->GetItemByName("Golden", ItemRarity::Epic))->ItemId, 0);
  auto missingId = controller->GetItemById(5, ItemRarity::Common);
  EXPECT_FALSE(missingId.ok());
  EXPECT_EQ(missingId.error(), "[Plix Game Economics] There is no item 5 (Common)");
  auto wrongRarity = controller->GetItemByName("Golden", ItemRarity::Common);
  EXPECT_FALSE(wrongRarity.ok());
  // Names are compared with their case, so golden does not find Golden.
  EXPECT_FALSE(controller->GetItemByName("golden", ItemRarity::Epic).ok());
}

TEST_F(ControllerTest, LockedAndUnlockedItemsFollowTheShopsLists) {
  RegisterHyperCasualScreens();
  StartEconomy(EconomyAsset{.items = {{"C0", ItemJson(0, "Oak", "Common")},
                                      {"C1", ItemJson(1, "Walnut", "Common")},
                                      {"E0", ItemJson(0, "Golden", "Epic")},
                                      {"R0", ItemJson(0, "Silk", "Rare")}}});
  // Rare has no list at all: its items are neither locked nor unlocked.
  Shop()->lists = {{ItemRarity::Common, {1}}, {ItemRarity::Epic, {}}};

  // The lists hold the unlocked ids: Common has 1, so Walnut is unlocked and Oak is not, and the
  // empty Epic list leaves Golden locked. Silk shows up on neither side.
  EXPECT_THAT(Names(controller->GetLockedItems()), ElementsAre("Oak", "Golden"));
  EXPECT_THAT(Names(controller->GetUnlockedItems()), ElementsAre("Walnut"));

  auto unlocked = controller->UnlockItemByName("Golden", ItemRarity::Epic);
  ASSERT_TRUE(unlocked.ok()) << unlocked.error();
  EXPECT_EQ((*unlocked)->ItemName, "Golden");
  EXPECT_EQ((*controller->UnlockItemById(0, ItemRarity::Common))->ItemName, "Oak");
  EXPECT_THAT(controller->GetLockedItems(), IsEmpty());
  // The result follows the controller's item order, by id, and not the order of unlocking, in
  // which Golden came before Oak.
  EXPECT_THAT(Names(controller->GetUnlockedItems()), ElementsAre("Oak", "Golden", "Walnut"));
  EXPECT_FALSE(controller->UnlockItemByName("Nothing", ItemRarity::Epic).ok());
}

TEST_F(ControllerTest, ScreensOpenThroughTheControllerAndCloseOnce) {
  RegisterHyperCasualScreens();
  StartEconomy();
  // Removes the Init entries, so the list below starts with the first opened screen.
  screens->clear();

  controller->ShowResultScreen(true, 7);
  EXPECT_EQ(controller->ActiveScreen(), controller->PlixResultScreen());
  controller->CloseActiveScreen();
  EXPECT_EQ(controller->ActiveScreen(), nullptr);
  // Nothing is open any more, so this call must add no entry; the seven calls here leave six
  // entries.
  controller->CloseActiveScreen();
  controller->ShowRetryScreen(4, RewardType::SkipLevel);
  controller->CloseActiveScreen();
  controller->ShowShopScreen();
  EXPECT_EQ(controller->ActiveScreen(), controller->PlixShopScreen());
  controller->CloseActiveScreen();

  EXPECT_THAT(*screens, ElementsAre("result Setup True 7 7", "result CloseScreen", "retry Setup 4 SkipLevel",
                                    "retry CloseScreen", "shop Setup", "shop CloseScreen"));
}

TEST_F(ControllerTest, TheShopOpenedEventIsSentEveryTimeEvenWithoutAShop) {
  RegisterHyperCasualScreens();
  StartEconomy();
  controller->ShowShopScreen();
  // The shop is already open here, and the event is sent again all the same.
  controller->ShowShopScreen();
  EXPECT_EQ(CountExternal("GEM_Shop_Screen_Opened"), 2);

  tw.world().Destroy(&Shop()->gameObject());
  tw.Step();
  // The event does not depend on a screen being there to open, so it is counted even though the
  // shop object is gone.
  controller->ShowShopScreen();
  EXPECT_EQ(CountExternal("GEM_Shop_Screen_Opened"), 3);
  EXPECT_EQ(controller->ActiveScreen(), nullptr);
}

TEST_F(ControllerTest, DisabledEconomyMakesNoController) {
  CreateEconomy(EconomyAsset{R"({"EnableGameEconomics": false})", {}});
  tw.Step();
  EXPECT_EQ(GameEconomicsController::Instance(), nullptr);
  EXPECT_TRUE(tw.log().Has("[Plix Game Economics] not enabled"));
  // Leaving the key unset matters: a later run with the economy enabled still counts as the first
  // and seeds its coins.
  EXPECT_FALSE(tw.prefs().HasKey(GameEconomicsController::GameEconomicsSetupKey));
}

TEST(ShippedEconomyData, IsEnabledAndItsItemsRunFromZeroInEachRarity) {
  // Assets cached by an earlier test would otherwise answer the loads below.
  engine::Resources::ClearCache();
  auto data = engine::Resources::Load<plix::economy::GameEconomicsData>(plix::economy::GameEconomicsData::AssetPath);
  ASSERT_TRUE(data.ok()) << data.error();
  EXPECT_TRUE((*data)->EnableGameEconomics);
  EXPECT_EQ((*data)->SelectedStyle, plix::economy::Style::HyperCasual);
  EXPECT_EQ((*data)->SelectedItemSelection, plix::economy::ItemSelection::Multiple);
  EXPECT_FALSE((*data)->DevelopmentMode);

  std::map<ItemRarity, std::vector<int>> ids;
  for (const auto& path : engine::Resources::PathsIn(plix::economy::EconomicsItemData::Folder)) {
    auto item = engine::Resources::Load<plix::economy::EconomicsItemData>(path);
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_FALSE((*item)->ItemName.empty()) << path;
    ids[(*item)->ItemRarity].push_back((*item)->ItemId);
  }
  // Indexing the map adds an empty list for a rarity without items, so a missing rarity fails here
  // instead of slipping through the loop below.
  EXPECT_FALSE(ids[ItemRarity::Common].empty());
  EXPECT_FALSE(ids[ItemRarity::Epic].empty());
  for (auto& [rarity, list] : ids) {
    // After sorting, each id must equal its index, which catches gaps and duplicates alike: 0, 2
    // fails at index 1, and 0, 1, 1 fails at index 2.
    std::sort(list.begin(), list.end());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], static_cast<int>(i)) << engine::EnumName(rarity);
  }
}

// ---------------------------------------------------------------------------------------------
// The start-up routine

class StartUpRoutineTest : public ControllerTest {
 protected:
  // Sets the remote values but starts nothing, so a test can still change a value, a pref or a
  // binding before it starts the economy.
  void SetUp() override {
    RegisterHyperCasualScreens();
    abTesting->bools["PlixRateUsActive"] = true;
    abTesting->ints["PlixRateUsLevel"] = 5;
  }
  // Analytics and A/B ready, then a few frames for the routine to arm the popup.
  void Arm() {
    // The routine waits for analytics first and then for the A/B module, so both must be ready
    // before the popup can be armed.
    analytics->readyToTrack = true;
    abTesting->initCompleted = true;
    tw.Step(3);
  }
  // Counts Setup entries, which mark an opened popup; the Init entry from the start is not
  // included.
  int PopupSetups() const { return static_cast<int>(std::count(screens->begin(), screens->end(), "popup Setup")); }
};

TEST_F(StartUpRoutineTest, AnnouncesTheEconomyOnceAnalyticsIsReady) {
  StartEconomy();
  tw.Step(10);
  EXPECT_EQ(CountExternal("GEM_Game_Economics_Initialized"), 0);

  analytics->readyToTrack = true;
  // Ten more frames leave room for a repeated announcement, so a count of 1 proves it is sent
  // once.
  tw.Step(10);
  EXPECT_EQ(CountExternal("GEM_Game_Economics_Initialized"), 1);
  EXPECT_THAT(ExternalEvents(), ElementsAre(ElementsAre("GEM_Game_Economics_Initialized")));
}

TEST_F(StartUpRoutineTest, WithoutAnAnalyticsModuleTheEconomyIsNeverAnnounced) {
  tw.container().Unbind<plix::core::IAnalyticsManager>();
  StartEconomy();
  // The A/B module is ready, so waiting for it is not what keeps the announcement away.
  abTesting->initCompleted = true;
  tw.Step(20);
  EXPECT_EQ(CountExternal("GEM_Game_Economics_Initialized"), 0);
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 0);
}

TEST_F(StartUpRoutineTest, ThePopupOpensAtTheFirstResultScreenFromTheLevelOnAndNeverAgainOnceClosed) {
  StartEconomy();
  Arm();
  for (int level : {1, 4}) {
    ads->lastPlayedLevel = level;
    Result()->Open();
  }
  EXPECT_EQ(PopupSetups(), 0);

  // The limit is inclusive: levels 1 and 4 stay below the remote 5, and 5 itself opens the popup.
  ads->lastPlayedLevel = 5;
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 1);
  // Opening the popup does not mark it as shown; closing it does.
  EXPECT_EQ(tw.prefs().GetInt(GameEconomicsController::RateUsPopupShowedKey), 0);

  Popup()->ClosePopup();
  EXPECT_EQ(tw.prefs().GetInt(GameEconomicsController::RateUsPopupShowedKey), 1);
  ads->lastPlayedLevel = 9;
  Result()->Open();
  Popup()->ClosePopup();
  EXPECT_EQ(PopupSetups(), 1);
  // The listener leaves the popup's event after the first close, so the second close finds nobody
  // to call.
  EXPECT_EQ(Popup()->closed.Count(), 0u);
}

TEST_F(StartUpRoutineTest, NothingIsArmedWhenTheRemoteSwitchIsOff) {
  abTesting->bools["PlixRateUsActive"] = false;
  StartEconomy();
  Arm();
  ads->lastPlayedLevel = 50;
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 0);
  // With the switch off the routine does not even listen to the result screen, and the key stays
  // unset.
  EXPECT_EQ(Result()->opened.Count(), 0u);
  EXPECT_FALSE(tw.prefs().HasKey(GameEconomicsController::RateUsPopupShowedKey));
}

TEST_F(StartUpRoutineTest, ThePopupWaitsForTheABModule) {
  StartEconomy();
  analytics->readyToTrack = true;
  tw.Step(5);
  // Level 6 is past the limit of 5, so what holds the popup back is the A/B module.
  ads->lastPlayedLevel = 6;
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 0);

  abTesting->initCompleted = true;
  tw.Step(2);
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 1);
}

TEST_F(StartUpRoutineTest, APopupShownInAnEarlierRunIsNotArmedAgain) {
  tw.prefs().SetInt(GameEconomicsController::RateUsPopupShowedKey, 1);
  StartEconomy();
  Arm();
  ads->lastPlayedLevel = 50;
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 0);
  // The stored mark skips the popup part alone; the announcement is still sent in this run.
  EXPECT_EQ(CountExternal("GEM_Game_Economics_Initialized"), 1);
}

// Level 0 stays below a limit of 1, so the popup does not open. Lowering the limit to 0 after
// arming is enough to open it at the next result screen, which shows that the limit is read at
// each opening and not kept from the time of arming.
TEST_F(StartUpRoutineTest, WithoutAnAdModuleTheLastPlayedLevelIsZero) {
  tw.container().Unbind<plix::core::IAdManager>();
  abTesting->ints["PlixRateUsLevel"] = 1;
  StartEconomy();
  Arm();
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 0);

  abTesting->ints["PlixRateUsLevel"] = 0;
  Result()->Open();
  EXPECT_EQ(PopupSetups(), 1);
}

}  // namespace
}  // namespace economy_test
