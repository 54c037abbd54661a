/*
 * Checks the daily spin wheel and the small widgets of the UI module by putting their templates on
 * a canvas in a test world, tapping buttons, dispatching events and reading the widgets' public
 * fields back. Data comes first: a test fills the content items or payout settings, calls StartUI,
 * and makes the page after that, so the widgets meet modules that already run. The wheel turns
 * while the world is stepped, so the spin tests step until it has stopped. Listener counts on the
 * event buses and the player data show that a destroyed page leaves nothing subscribed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/events/integration_events.h"
#include "sdk/modules/ui/ui_daily_spin.h"
#include "sdk/modules/ui/ui_level_progress.h"
#include "sdk/modules/ui/ui_popups.h"
#include "sdk/modules/ui/ui_settings_buttons.h"
#include "sdk/modules/ui/ui_widget_templates.h"
#include "tests/sdk/ui/screens_fixture.h"

namespace ui_test {
namespace {

using namespace economics_test;
using plix::core::GameEventType;
using plix::core::TextArray;
using plix::modules::ui::UIButtonNotification;
using plix::modules::ui::UIDailySpinPiePart;
using plix::modules::ui::UIDailySpinScreen;
using plix::modules::ui::UILevelProgress;
using plix::modules::ui::UIPopup;
using plix::modules::ui::UISubSettingsButton;
using plix::modules::ui::UIToggleButton;
using RewardType = RewardContentItem::RewardTypeEnum;

constexpr int kCoin = 1;
// A context other than "Daily Spin": the wheel and the draw must both follow it.
const std::string kWheel = "Lucky Wheel";

// The angle in (-180, 180] that is `degrees` modulo 360.
float Normalized(float degrees) {
  // fmod keeps the sign and leaves a value strictly between -360 and 360, so a single correction
  // by one turn is enough: 3640 leaves 40, and 270 becomes -90.
  float at = std::fmod(degrees, 360.0f);
  if (at > 180) at -= 360;
  // The lower end is excluded, so -180 becomes 180 and a half turn has one form.
  if (at <= -180) at += 360;
  return at;
}

// The UI, content, data and shop-offer modules, with the module's widget templates made on a canvas.
class WidgetsTest : public UiModuleTest {
 protected:
  // The items and rewards are filled here but StartUI is left to the test, which can still add
  // items of its own first, as the popup test does. The fixed random seed makes unscripted random
  // values repeat from run to run.
  WidgetsTest() {
    plix::modules::ui::RegisterWidgetTemplates();
    items = {Currency(kCoin)};
    rewards = {Reward(1, RewardType::Currency, kCoin)};
    engine::Random::InitState(11);
  }

  // Makes the template's page on a canvas and shows it.
  engine::GameObject* Open(std::string_view templatePath) {
    auto* canvas = engine::ui::MakeCanvas(tw.world(), "WidgetsCanvas", 10);
    auto* page = engine::Resources::Instantiate(std::string(templatePath), canvas);
    page->SetActive(true);
    tw.Step();
    return page;
  }

  // Gives the page's widget of type T. Tests also use it to get popups that are not shown yet.
  template <class T>
  T* Find() {
    return tw.world().FindObjectOfType<T>(true);
  }

  // As a member initializer this runs before the constructor body, so the scripted ad manager is
  // bound before a test can call StartUI.
  std::shared_ptr<ScriptedAds> ads = Bind<ScriptedAds, plix::core::IAdManager>("ads");
};

// Four payout items paying 10, 20, 30 and 40 coins; the first two spins are scripted to draw C, then B.
class DailySpinTest : public WidgetsTest {
 protected:
  // Builds the wheel page by hand instead of through Open, because the payout context has to be
  // written between making the page and showing it. The assertions of the tests rely on the item
  // order A to D, which is also the order of the segments.
  void StartWheel(std::string context = kWheel) {
    economicsSettings->PayoutContentItems({PayoutItem(1, "A", 1, 10, 10), PayoutItem(2, "B", 1, 20, 20),
                                           PayoutItem(3, "C", 1, 30, 30), PayoutItem(4, "D", 1, 40, 40)});
    // The scripted draws are keyed by draw number, not by position: {1, "C"} is the first spin
    // although {2, "B"} stands before it. The rules are stored under kWheel whatever `context` is,
    // so another context finds none.
    economicsSettings->AllPayoutSpecs(
        {PayoutRules(kWheel, 1, 1, {"A", "B", "C", "D"}, PayoutDrawMode::FullRandom, 0, {{2, "B"}, {1, "C"}})});
    StartUI();
    auto* canvas = engine::ui::MakeCanvas(tw.world(), "WidgetsCanvas", 10);
    auto* page = engine::Resources::Instantiate(std::string(plix::modules::ui::DailySpinTemplatePath), canvas);
    wheel = page->GetComponent<UIDailySpinScreen>();
    // Must precede SetActive and the step, after which the segments are expected to exist for this
    // context.
    wheel->payoutContext = std::move(context);
    page->SetActive(true);
    tw.Step();
  }

  // The live segments in child order, which the tests compare with the item order.
  std::vector<UIDailySpinPiePart*> Segments() const {
    std::vector<UIDailySpinPiePart*> parts;
    auto& container = *wheel->spinWheelContainer;
    for (std::size_t i = 0; i < container.childCount(); ++i) {
      auto& object = container.GetChild(i)->gameObject();
      // A child that is being destroyed can still hang under the container, and counting it would
      // give too many segments.
      if (!object.IsDestroying()) parts.push_back(object.GetComponent<UIDailySpinPiePart>());
    }
    return parts;
  }

  // Taps the spin button and steps until the wheel has stopped.
  void Spin() {
    // A failed ASSERT in this helper returns from Spin alone; the calling test goes on with its
    // own checks.
    ASSERT_TRUE(Tap("FreeSpinButton"));
    ASSERT_TRUE(wheel->Spinning());
    ASSERT_TRUE(tw.StepUntil([this] { return !wheel->Spinning(); }, 3000));
  }

  // The angle is expected to run on past 3600 instead of being wrapped to one turn, since the
  // tests compare it with ten full turns.
  float WheelAngle() const { return wheel->spinWheelAnchor->localEulerAngles.z; }

  // Null until StartWheel has run. The world owns the component, so it is not deleted here.
  UIDailySpinScreen* wheel = nullptr;
};

// Four segments share 360 degrees, so each spans 90 and fills 0.25 of the circle. The background
// is turned by half a segment, 45 degrees, relative to the part that holds it.
TEST_F(DailySpinTest, FourIncludedItemsGiveFourQuarterSegmentsEachShowingItsLargestPrize) {
  StartWheel();
  auto parts = Segments();
  ASSERT_EQ(parts.size(), 4u);
  std::vector<float> angles;
  std::vector<std::string> names;
  for (auto* part : parts) {
    angles.push_back(part->transform().localEulerAngles.z);
    names.push_back(part->PayoutName());
    EXPECT_FLOAT_EQ(part->pieBackground->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(part->pieBackground->transform().localEulerAngles.z, 45);
  }
  EXPECT_EQ(angles, (std::vector<float>{0, 90, 180, 270}));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(parts[3]->drawResultPrizeEntry->prizeAmount->text, "40");
  EXPECT_TRUE(parts[3]->drawResultPrizeEntry->prizeAmount->gameObject().activeSelf());
  // Before the first draw the result entry keeps its prize hidden behind the icon; the spin test
  // expects the icon gone afterwards.
  EXPECT_TRUE(wheel->drawResultPrizeEntry->hiddenIcon->activeSelf());
  EXPECT_FALSE(wheel->adSpinButton->activeSelf());
}

TEST_F(DailySpinTest, ASpinStopsOnTheDrawnSegmentThenRevealsAndPaysIt) {
  StartWheel();
  int before = CurrencyAmount(kCoin);
  Spin();
  ASSERT_EQ(wheel->DrawnResults().size(), 1u);
  EXPECT_EQ(wheel->DrawnResults().front().payoutName, "C");
  // Ten turns and more, ending within 0.48 of a segment of minus segment C's angle.
  EXPECT_GT(WheelAngle(), 3600 - 180 - 43.2f);
  // Segment C sits at 180, so the wheel rests near -180 plus whole turns. A stop at 3460 gives
  // 3640, which normalizes to 40 and passes; one at 3470 gives 50 and would already be outside C's
  // allowed 43.2 degrees (0.48 * 90).
  EXPECT_LE(std::fabs(Normalized(WheelAngle() + 180)), 43.2f);
  EXPECT_EQ(CurrencyAmount(kCoin), before + 30);
  EXPECT_EQ(wheel->drawResultPrizeEntry->prizeAmount->text, "30");
  EXPECT_FALSE(wheel->drawResultPrizeEntry->hiddenIcon->activeSelf());
  // Paid once: the stopped wheel pays nothing more.
  tw.Step(10);
  EXPECT_EQ(CurrencyAmount(kCoin), before + 30);
}

// The second target has to allow for the first resting angle. If it were counted from zero or from
// the centre of segment C, the first stop's offset would carry over and the wheel could end beside
// segment B.
TEST_F(DailySpinTest, ASecondSpinMakesUpForWhereTheFirstStopped) {
  StartWheel();
  int before = CurrencyAmount(kCoin);
  Spin();
  float first = WheelAngle();
  Spin();
  EXPECT_EQ(wheel->DrawnResults().front().payoutName, "B");
  // The bound is 3196.8 degrees: ten turns, less one turn for the way from the old segment to the
  // new one, less the largest offset of 43.2.
  EXPECT_GT(WheelAngle() - first, 3600 - 360 - 43.2f);
  EXPECT_LE(std::fabs(Normalized(WheelAngle() + 90)), 43.2f);
  // The two values may differ by whole turns but not by a fraction of one, hence the comparison
  // after normalizing.
  EXPECT_LE(std::fabs(Normalized(wheel->TotalRotation() - WheelAngle())), 0.01f);
  // Both spins have paid: 30 for C and 20 for B.
  EXPECT_EQ(CurrencyAmount(kCoin), before + 50);
}

TEST_F(DailySpinTest, ATapWhileTheWheelTurnsDrawsNothingMore) {
  StartWheel();
  ASSERT_TRUE(Tap("FreeSpinButton"));
  float target = wheel->TargetRotation();
  // The button still takes the tap; it is the wheel that ignores it. An unchanged target shows
  // that no second draw moved the stop.
  ASSERT_TRUE(Tap("FreeSpinButton"));
  EXPECT_FLOAT_EQ(wheel->TargetRotation(), target);
  ASSERT_TRUE(tw.StepUntil([this] { return !wheel->Spinning(); }, 3000));
  EXPECT_EQ(wheel->DrawnResults().front().payoutName, "C");
  // The stored draw record is checked as well, because a second draw could be counted there
  // without changing what the wheel shows.
  auto stored = engine::Prefs::GetString(GameEconomicsManager::DrawRecordsKey);
  EXPECT_NE(stored.find("\"totalDrawCount\":1"), std::string::npos) << stored;
}

TEST_F(DailySpinTest, WithoutPayoutRulesTheWheelIsEmptyAndDoesNotSpin) {
  StartWheel("Unknown Wheel");
  EXPECT_TRUE(Segments().empty());
  EXPECT_TRUE(tw.log().Contains("there are no payout rules for \"Unknown Wheel\""));
  // The tap itself succeeds on an empty wheel, and the refusal shows in the log and in the wheel
  // staying still.
  ASSERT_TRUE(Tap("FreeSpinButton"));
  EXPECT_FALSE(wheel->Spinning());
  EXPECT_TRUE(tw.log().Contains("there is no spin"));
}

// ---------------------------------------------------------------------------------------------
// The widgets page

TEST_F(WidgetsTest, TheLevelBarShowsThePlayersLevelAndFollowsTheProgressEvents) {
  StartUI();
  SetPlayerLevel(4);
  // The level is set before the page opens, so the first two checks cover the bar's starting
  // state, and the later change to 5 covers its updates.
  Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* bar = Find<UILevelProgress>();
  EXPECT_EQ(bar->currentLevelText->text, "4");
  EXPECT_EQ(bar->nextLevelText->text, "5");

  gameEvents->IntegrationEvents().SetLevelProgress(4, 0.25f);
  EXPECT_FLOAT_EQ(bar->levelProgressFG->fillAmount, 0.25f);
  // This event carries the level but no ratio. The bar must report that and keep its last fill of
  // 0.25, not fall back to zero.
  gameEvents->DispatchGameEvent(GameEventType::OnLevelProgress, TextArray{"4"});
  EXPECT_TRUE(tw.log().Contains("Level Progress: the level progress event has no readable progress ratio"));
  EXPECT_FLOAT_EQ(bar->levelProgressFG->fillAmount, 0.25f);
  SetPlayerLevel(5);
  EXPECT_EQ(bar->currentLevelText->text, "5");
}

TEST_F(WidgetsTest, TheBadgeFollowsItsGameAndUIEvents) {
  StartUI();
  Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* badge = Find<UIButtonNotification>();
  EXPECT_FALSE(badge->notificationIconContainer->activeSelf());
  // The events are read from the badge's own fields, so the test follows the template's choice.
  // Showing comes from the game event bus and hiding from the UI bus.
  gameEvents->DispatchGameEvent(badge->showOnGameEvent);
  EXPECT_TRUE(badge->notificationIconContainer->activeSelf());
  ui->DispatchUIEvent(badge->hideOnUIEvent);
  EXPECT_FALSE(badge->notificationIconContainer->activeSelf());
}

TEST_F(WidgetsTest, ThePopupShowsItsContentItem) {
  auto popupItem = plix::content::ContentItemUtility::CreateUIPopupItem(30);
  popupItem->ItemName("InfoPopup");
  popupItem->GetDetail<plix::content::IconDetail>()->ItemIcon("Info");
  // The detail belongs to the item, so texts set through it reach the popup with the item.
  auto texts = popupItem->GetDetail<plix::content::UIPopupDetail>();
  texts->Title("Info");
  texts->Message("Hello");
  texts->ConfirmationButtonText("OK");
  // The item has to be in the list before StartUI.
  items.push_back(popupItem);
  StartUI();
  Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* popup = Find<UIPopup>();
  EXPECT_FALSE(Shown(popup));
  popup->Show(popupItem);
  EXPECT_TRUE(Shown(popup));
  EXPECT_EQ(popup->popupImage->sprite, "Info");
  EXPECT_EQ(popup->titleText->text, "Info");
  EXPECT_EQ(popup->messageText->text, "Hello");
  EXPECT_EQ(popup->confirmationButtonText->text, "OK");
  EXPECT_TRUE(Tap("PopupConfirmButton"));
  EXPECT_FALSE(Shown(popup));
}

TEST_F(WidgetsTest, AToggleShowsItsSpriteAndPressedTwiceShowsTheFirstAgain) {
  StartUI();
  Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* toggle = Find<UIToggleButton>();
  toggle->onSprite = "On";
  toggle->offSprite = "Off";
  toggle->isOn = true;
  // Setting isOn by hand only prepares the state. This first press calls the handler directly, and
  // the second goes through the tappable button, so the wiring of the button is covered too.
  toggle->OnToggle();
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(toggle->icon->sprite, "Off");
  EXPECT_TRUE(Tap("ToggleButton"));
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_EQ(toggle->icon->sprite, "On");
}

TEST_F(WidgetsTest, TheSubSettingsFoldOutAndInOnTheSettingsButton) {
  StartUI();
  // Taken before the page opens, as the baseline that the count must return to once the page is
  // gone.
  auto listeners = ui->ListenerCount(plix::core::UIEventType::OnSettingsButtonClicked);
  auto* page = Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* sub = Find<UISubSettingsButton>();
  ASSERT_NE(sub->settingsButton, nullptr);
  EXPECT_EQ(sub->settingsButton->name(), "SettingsButton");
  EXPECT_FLOAT_EQ(sub->visibleSpacing, 16);
  EXPECT_FLOAT_EQ(sub->hiddenSpacing, -100);
  EXPECT_FLOAT_EQ(sub->group->spacing, -100);
  EXPECT_FLOAT_EQ(sub->canvasGroup->alpha, 0);
  // Folded in, the buttons are not just transparent but out of reach of taps.
  EXPECT_FALSE(engine::ui::FindTappable(tw.world(), "VibrationButton"));

  EXPECT_TRUE(Tap("SettingsButton"));
  EXPECT_FLOAT_EQ(sub->canvasGroup->alpha, 1);
  EXPECT_TRUE(sub->canvasGroup->blocksRaycasts);
  EXPECT_FLOAT_EQ(sub->group->spacing, 16);
  EXPECT_TRUE(engine::ui::FindTappable(tw.world(), "VibrationButton"));
  EXPECT_TRUE(Tap("SettingsButton"));
  EXPECT_FLOAT_EQ(sub->canvasGroup->alpha, 0);
  EXPECT_FLOAT_EQ(sub->group->spacing, -100);

  tw.world().Destroy(page);
  // The step gives the destruction a chance to finish before the listeners are counted.
  tw.Step();
  EXPECT_EQ(ui->ListenerCount(plix::core::UIEventType::OnSettingsButtonClicked), listeners);
}

TEST_F(WidgetsTest, TheRateUsButtonOpensThePopupWhoseYesOpensTheStorePage) {
  StartUI();
  Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* popup = Find<plix::modules::ui::UIRateUsPopup>();
  EXPECT_FALSE(Shown(popup));
  EXPECT_TRUE(Tap("RateUsButton"));
  EXPECT_TRUE(Shown(popup));
  EXPECT_TRUE(Tap("RateUsYesButton"));
  // The address is built from the running application's own identifier, and the engine keeps the
  // last one opened for reading back.
  EXPECT_EQ(engine::Application::lastOpenedURL(), "market://details?id=" + engine::Application::identifier());
  EXPECT_FALSE(Shown(popup));
}

TEST_F(WidgetsTest, TheWidgetsLeaveTheBusesWhenTheirPageIsDestroyed) {
  StartUI();
  // The modules may have listeners of their own, so the checks compare with these counts instead
  // of with zero.
  auto progress = gameEvents->ListenerCount(GameEventType::OnLevelProgress);
  auto collected = gameEvents->ListenerCount(GameEventType::OnRewardCollected);
  auto shop = ui->ListenerCount(plix::core::UIEventType::OnShopButtonClicked);
  auto rateUs = ui->ListenerCount(plix::core::UIEventType::OnRateUsButtonClicked);
  auto playerListeners = dataModule->GetPlayerData()->DataListenerCount();
  auto* page = Open(plix::modules::ui::WidgetsPageTemplatePath);
  auto* badge = Find<UIButtonNotification>();
  // The counts below are taken for these two events. If the template gave the badge others, they
  // would say nothing about it, so the test stops here.
  ASSERT_EQ(badge->showOnGameEvent, GameEventType::OnRewardCollected);
  ASSERT_EQ(badge->hideOnUIEvent, plix::core::UIEventType::OnShopButtonClicked);
  EXPECT_EQ(gameEvents->ListenerCount(GameEventType::OnLevelProgress), progress + 1);
  EXPECT_EQ(gameEvents->ListenerCount(GameEventType::OnRewardCollected), collected + 1);
  EXPECT_EQ(ui->ListenerCount(plix::core::UIEventType::OnShopButtonClicked), shop + 1);
  EXPECT_EQ(ui->ListenerCount(plix::core::UIEventType::OnRateUsButtonClicked), rateUs + 1);
  EXPECT_EQ(dataModule->GetPlayerData()->DataListenerCount(), playerListeners + 1);
  // Shown again, the widgets add nothing.
  page->SetActive(false);
  // A widget that subscribed on each showing without leaving in between would raise the count to
  // progress + 2.
  page->SetActive(true);
  tw.Step();
  EXPECT_EQ(gameEvents->ListenerCount(GameEventType::OnLevelProgress), progress + 1);

  tw.world().Destroy(page);
  tw.Step();
  EXPECT_EQ(gameEvents->ListenerCount(GameEventType::OnLevelProgress), progress);
  EXPECT_EQ(gameEvents->ListenerCount(GameEventType::OnRewardCollected), collected);
  EXPECT_EQ(ui->ListenerCount(plix::core::UIEventType::OnShopButtonClicked), shop);
  EXPECT_EQ(ui->ListenerCount(plix::core::UIEventType::OnRateUsButtonClicked), rateUs);
  EXPECT_EQ(dataModule->GetPlayerData()->DataListenerCount(), playerListeners);
}

}  // namespace
}  // namespace ui_test
