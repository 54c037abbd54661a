/*
 * Checks the economy's widgets and the image fitting by the state a player would see. The widget
 * tests put widgets on one shared canvas, or take the rewarded button from the opened shop, then
 * step frames, change coins or raise ad events and read the widget back. A widget made before the
 * controller needs a frame to pass before it finds the controller and follows its events. The
 * fitting tests need no economy: they build a parent and an image in a bare world and compare
 * sizes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "sdk/economy/canvas_extention.h"
#include "sdk/economy/shop_templates.h"
#include "tests/sdk/economy/shop_fixture.h"

namespace economy_test {
namespace {

using plix::economy::CanvasExtention;
using plix::economy::PlixRewardedButton;
using plix::economy::PlixShopButton;

class WidgetTest : public ShopTest {
 protected:
  engine::GameObject& Canvas() {
    if (!canvas_) canvas_ = engine::ui::MakeCanvas(tw.world(), "Widgets", 0);
    return *canvas_;
  }
  bool Badge(PlixShopButton* button) const { return button->_badgeAnimator->GetBool(PlixShopButton::BadgeParameter); }
  // Looks the object up by name and dereferences the result, so the shop must have been opened
  // first, as each caller does.
  PlixRewardedButton* ShopRewardedButton() {
    return tw.world().Find("RewardedButton")->GetComponent<PlixRewardedButton>();
  }

 private:
  engine::GameObject* canvas_ = nullptr;
};

// A box here costs more than 700 and at most 750 coins: 700 leaves the badge off, 700 + 50 turns
// it on. No frame passes after AddCoins, so the badge has to follow the coin change itself.
TEST_F(WidgetTest, TheShopBadgePlaysWhileTheTotalBuysABox) {
  StartShop({.items = Items("Common", 1), .coins = 700});
  auto* button = plix::economy::MakePlixShopButton(Canvas(), "OpenItemShop", "Shop");
  tw.Step();
  EXPECT_FALSE(Badge(button));
  controller->AddCoins(50);
  EXPECT_TRUE(Badge(button));
  // With everything unlocked no total buys a box.
  ASSERT_TRUE(controller->UnlockItemById(0, ItemRarity::Common).ok());
  controller->AddCoins(100000);
  EXPECT_FALSE(Badge(button));
}

// The button exists before the set-up runs, so it must pick up the controller later. The badge
// stays off at the seeded 100 coins and comes on at 100 + 650 = 750.
TEST_F(WidgetTest, TheShopButtonWaitsForTheControllersSetUpAndOpensTheShop) {
  CreateEconomy(EconomyAsset{.items = Items("Common", 1)});
  auto* button = plix::economy::MakePlixShopButton(Canvas(), "OpenItemShop", "Shop");
  EXPECT_FALSE(Badge(button));
  tw.Step();
  ASSERT_TRUE(controller->IsInitCompleted());
  // The set-up seeded 100 coins.
  EXPECT_FALSE(Badge(button));
  controller->AddCoins(650);
  EXPECT_TRUE(Badge(button));

  tw.Step();
  ASSERT_TRUE(Tap("OpenItemShop"));
  EXPECT_TRUE(Shop()->gameObject().activeSelf());
  EXPECT_EQ(CountExternal("GEM_Shop_Screen_Opened"), 1);
}

// With no controller to serve, the button must not listen for clicks; a listener would let a tap
// reach an economy that is not there. The message is expected twice for this one button.
TEST_F(WidgetTest, TheShopButtonWithoutEconomyStaysInert) {
  auto* button = plix::economy::MakePlixShopButton(Canvas(), "OpenItemShop", "Shop");
  tw.Step();
  EXPECT_EQ(tw.log().Count("[GEM] Game economics is not enabled"), 2);
  EXPECT_EQ(button->_shopButton->onClick().GetListenerCount(), 0u);
}

TEST_F(WidgetTest, TheCoinLabelShowsTheTotalFromTheFirstFrameTheControllerExists) {
  auto* label = plix::economy::MakePlixCurrencyUI(Canvas(), "CoinAmount");
  tw.Step(3);
  EXPECT_EQ(label->CoinAmountText->text, "0");
  // The set-up key marks a run after the first, so the stored 250 is kept instead of being
  // replaced by the seed.
  engine::Prefs::SetInt(GameEconomicsController::GameEconomicsSetupKey, 1);
  engine::Prefs::SetInt(GameEconomicsController::CoinAmountStorageKey, 250);
  CreateEconomy(EconomyAsset{.items = Items("Common", 1)});
  tw.Step();
  EXPECT_EQ(label->CoinAmountText->text, "250");
  controller->AddCoins(5);
  EXPECT_EQ(label->CoinAmountText->text, "255");

  // Compared with the count before, not with zero, because other listeners may be on the same
  // event.
  auto subscribed = controller->TotalCoinsChanged().Count();
  tw.world().Destroy(&label->gameObject());
  tw.Step();
  EXPECT_EQ(controller->TotalCoinsChanged().Count(), subscribed - 1);
}

struct RewardedButtonCase {
  std::string name;
  bool developmentMode;
  bool adReady;
  bool enabled;
};

// GoogleTest finds this overload by its name and prints the case name on a failure instead of the
// object's bytes.
void PrintTo(const RewardedButtonCase& c, std::ostream* os) { *os << c.name; }

class RewardedButtonTest : public WidgetTest, public ::testing::WithParamInterface<RewardedButtonCase> {};

TEST_P(RewardedButtonTest, TakesTapsOnlyWhileItCanReward) {
  const auto& param = GetParam();
  StartShop({.items = Items("Common", 1), .developmentMode = param.developmentMode});
  rewardedAds->ready = param.adReady;
  OpenShop();
  auto* rewarded = ShopRewardedButton();
  EXPECT_EQ(rewarded->RewardedButton()->interactable(), param.enabled);
  // The toggle is a mere indicator: on exactly while the button is off, and not tappable in either
  // state.
  EXPECT_EQ(rewarded->_loadingToggle->isOn(), !param.enabled);
  EXPECT_FALSE(rewarded->_loadingToggle->interactable());
}

INSTANTIATE_TEST_SUITE_P(States, RewardedButtonTest,
                         ::testing::Values(RewardedButtonCase{"NoAdReady", false, false, false},
                                           RewardedButtonCase{"AdReady", false, true, true},
                                           RewardedButtonCase{"DevelopmentMode", true, false, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WidgetTest, TheRewardedButtonWithoutAnAdModuleStaysDisabled) {
  tw.container().Unbind<plix::core::IAdManager>();
  auto* shop = StartShop({.items = Items("Common", 1)});
  OpenShop();
  tw.Step();
  auto* rewarded = ShopRewardedButton();
  EXPECT_FALSE(rewarded->RewardedButton()->interactable());
  EXPECT_TRUE(rewarded->_loadingToggle->isOn());
  // Calls the handler directly, past the disabled button, to show that it pays nothing when there
  // is no ad module.
  shop->OnRewardedButtonClicked();
  EXPECT_EQ(controller->GetTotalCoins(), 100);
}

TEST_F(WidgetTest, TheRewardedButtonFollowsLoadResultsUntilItIsDestroyed) {
  StartShop({.items = Items("Common", 1)});
  OpenShop();
  tw.Step();
  auto* rewarded = ShopRewardedButton();
  ASSERT_EQ(rewardedAds->loaded.Count(), 1u);
  ASSERT_EQ(rewardedAds->failed.Count(), 1u);

  // Readiness changes before the event is raised, so a handler that asks the ad module gets the
  // answer that fits the event.
  rewardedAds->ready = true;
  rewardedAds->loaded.Invoke("rewarded-unit");
  EXPECT_TRUE(rewarded->RewardedButton()->interactable());
  EXPECT_FALSE(rewarded->_loadingToggle->isOn());
  rewardedAds->ready = false;
  rewardedAds->failed.Invoke("rewarded-unit", "no fill");
  EXPECT_FALSE(rewarded->RewardedButton()->interactable());

  tw.world().Destroy(&rewarded->gameObject());
  tw.Step();
  EXPECT_EQ(rewardedAds->loaded.Count(), 0u);
  EXPECT_EQ(rewardedAds->failed.Count(), 0u);
}

TEST_F(WidgetTest, TheAKeyFlipsTheLoadingIndicator) {
  StartShop({.items = Items("Common", 1)});
  OpenShop();
  tw.Step();
  auto* loading = ShopRewardedButton()->_loadingToggle.Get();
  ASSERT_TRUE(loading->isOn());
  tw.world().PressKey(engine::KeyCode::A);
  tw.Step();
  EXPECT_FALSE(loading->isOn());
  // A second frame proves that one press flips the toggle once; reading the press again would turn
  // it back on.
  tw.Step();
  EXPECT_FALSE(loading->isOn());
}

TEST_F(WidgetTest, ARewardedButtonRemovesItselfWithoutAButtonOrAnEconomy) {
  auto* withoutButton = engine::ui::MakeRect(Canvas(), "Bare")->AddComponent<PlixRewardedButton>();
  // A Ref can be asked whether its object still lives; the raw pointer would dangle once the
  // button removes itself.
  engine::Ref<PlixRewardedButton> bare(withoutButton);
  engine::Ref<PlixRewardedButton> early(plix::economy::MakePlixRewardedButton(Canvas(), "Early", "Watch"));
  tw.Step(2);
  EXPECT_FALSE(bare.IsAlive());
  EXPECT_FALSE(early.IsAlive());
  EXPECT_TRUE(
      tw.log().Has("[Plix_Rewarded_Button] Add a button component to this object. Destroying myself 3...2..1."));
  EXPECT_TRUE(
      tw.log().Has("[Plix_Rewarded_Button] Game economics module is not initialized. Destroying myself 3...2..1."));
}

// ---------------------------------------------------------------------------------------------
// Fitting a raw image

struct SizeCase {
  std::string name;
  engine::Vector2Int texture;
  engine::Vector2 parent;
  // 0 gives the full fitted size, 0.5 halves it in both directions.
  float padding;
  // Degrees around z; a quarter turn either way makes the parent's width and height change places.
  float turn;
  engine::Vector2 expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeToParentTest : public ::testing::TestWithParam<SizeCase> {
 protected:
  testing_support::TestWorld tw;
};

TEST_P(SizeToParentTest, FitsTheTextureInsideTheParent) {
  const auto& param = GetParam();
  auto* canvas = engine::ui::MakeCanvas(tw.world(), "Canvas", 0);
  auto* frame = engine::ui::MakeRect(*canvas, "Frame");
  frame->GetComponent<engine::ui::RectTransform>()->sizeDelta = param.parent;
  auto* object = engine::ui::MakeRect(*frame, "Image");
  // None of the cases expects 10 by 10, so a call that leaves the size alone fails in each.
  object->GetComponent<engine::ui::RectTransform>()->sizeDelta = {10, 10};
  object->transform().localEulerAngles = {0, 0, param.turn};
  auto* image = object->AddComponent<engine::ui::RawImage>();
  if (param.texture.x > 0) image->texture = "Preview";
  image->textureSize = param.texture;
  EXPECT_EQ(CanvasExtention::SizeToParent(*image, param.padding), param.expected);
  EXPECT_EQ(object->GetComponent<engine::ui::RectTransform>()->sizeDelta, param.expected);
}

// For the quarter turn, the 100 by 400 parent counts as 400 by 100. A 2:1 texture 400 wide would
// be 200 high, too much, so the height of 100 decides and the width becomes 200. Unturned, the
// width of 100 decides and the height is 50.
INSTANTIATE_TEST_SUITE_P(Cases, SizeToParentTest,
                         ::testing::Values(SizeCase{"WideTextureInASquare", {200, 100}, {300, 300}, 0, 0, {300, 150}},
                                           SizeCase{"HalfPadding", {200, 100}, {300, 300}, 0.5f, 0, {150, 75}},
                                           SizeCase{"TallParent", {200, 100}, {100, 400}, 0, 0, {100, 50}},
                                           SizeCase{
                                               "QuarterTurnSwapsTheParent", {200, 100}, {100, 400}, 0, 90, {200, 100}},
                                           SizeCase{"ThreeQuarterTurn", {200, 100}, {100, 400}, 0, -90, {200, 100}},
                                           SizeCase{"WideParent", {100, 100}, {400, 100}, 0, 0, {100, 100}},
                                           SizeCase{"NoTexture", {0, 0}, {300, 300}, 0, 0, {0, 0}}),
                         [](const auto& info) { return info.param.name; });

// Without a parent there is nothing to fit into, so the size of its own rectangle comes back, not
// the texture's 200 by 100.
TEST(SizeToParent, AnImageWithoutAParentRectangleKeepsItsSize) {
  testing_support::TestWorld tw;
  auto* object = tw.world().CreateGameObject("Image");
  object->AddComponent<engine::ui::RectTransform>()->sizeDelta = {10, 20};
  auto* image = object->AddComponent<engine::ui::RawImage>();
  image->texture = "Preview";
  image->textureSize = {200, 100};
  EXPECT_EQ(CanvasExtention::SizeToParent(*image), (engine::Vector2{10, 20}));
}

}  // namespace
}  // namespace economy_test
