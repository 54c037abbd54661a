/*
 * Drives the level-completed screen, the level-failed screen and the rate-us popup through the
 * economy controller, and checks payouts, reported events, state changes and log order. A test
 * first sets the ad and remote-value members, then starts the economy, shows a screen, taps its
 * buttons and plays the ad callbacks by hand, so the moment an ad ends is under the test's
 * control. Time moves only when a test steps the world, which lets it tell an effect that is
 * immediate from one that needs another frame. The fixtures collect the screens' result callbacks
 * as short strings, and these accumulate over repeated openings within a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/device.h"
#include "tests/sdk/economy/end_screen_fixture.h"

namespace economy_test {
namespace {

using plix::core::GameEventType;
using plix::core::GameState;
using ::testing::ElementsAre;

// The level number comes back as the text "4" in the dispatched events, the analytics event and
// the result strings, so those expectations change along with it.
constexpr int kLevel = 4;

class ResultScreenTest : public EndScreenTest {
 protected:
  // Starts the economy, then opens the level-completed screen through the controller.
  void Open(bool success, const Setup& setup = {}) {
    // Start has to come first, because the subscription and the coin count below need the
    // economy's objects. A test that opens the screen a second time calls the controller directly:
    // another Open would start the economy again and add a second subscription.
    Start(setup);
    ResultScreen()->ResultScreenResulted().Subscribe([this](bool watched, int level, int coins) {
      results.push_back(std::string(watched ? "watched" : "refused") + " " + std::to_string(level) + " " +
                        std::to_string(coins));
    });
    // Read before the screen is shown, so that Added covers whatever the opening itself or a later
    // answer pays.
    coinsBefore = controller->GetTotalCoins();
    controller->ShowResultScreen(success, kLevel);
    // The screen's controls take taps from the frame after it was shown.
    tw.Step();
  }
  bool Shown() const { return ResultScreen()->gameObject().activeSelf(); }
  // Measures from the latest coinsBefore. A test that opens the screen twice must set coinsBefore
  // again in between, or the first payout is counted in the second.
  int Added() const { return controller->GetTotalCoins() - coinsBefore; }
  // The name must belong to an existing object with a Text component, as both lookups are
  // dereferenced without a check.
  std::string Label(const std::string& name) { return tw.world().Find(name)->GetComponent<engine::ui::Text>()->text; }

  int coinsBefore = 0;
  std::vector<std::string> results;
};

TEST_F(ResultScreenTest, AWonLevelShowsItsPayoutAndItsTripledAmount) {
  Open(true);
  EXPECT_TRUE(Shown());
  // The base payout is 105 and the offer multiplies it by three: 3 * 105 = 315. The plus sign
  // belongs to the base label alone.
  EXPECT_EQ(Label("EarnAmountText"), "+105");
  EXPECT_EQ(Label("MultipliedEarnAmountText"), "315");
  EXPECT_EQ(Label("CoinAmountText"), "100");
  EXPECT_EQ(controller->ActiveScreen(), ResultScreen());
  // The cameras live under the economy's parent object, shown while the screen is open.
  auto* cameras = ResultScreen()->_camerasParent.Get();
  EXPECT_EQ(cameras->transform().parent(), &controller->GameEconomicsParent()->transform());
  EXPECT_TRUE(cameras->activeSelf());
}

// Runs with the style name as its parameter and calls Start without showing anything, so it sees
// the screens just as the economy created them.
class EndScreenStyleTest : public EndScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndScreenStyleTest, TheScreensComeFromTheirTemplatesHidden) {
  Start({.style = GetParam()});
  // ASSERT rather than EXPECT, since the checks below dereference these pointers and a missing
  // screen must end the test here.
  ASSERT_NE(ResultScreen(), nullptr);
  ASSERT_NE(RetryScreen(), nullptr);
  ASSERT_NE(RateUsPopup(), nullptr);
  EXPECT_FALSE(ResultScreen()->gameObject().activeSelf());
  EXPECT_FALSE(RetryScreen()->gameObject().activeSelf());
  EXPECT_FALSE(RateUsPopup()->gameObject().activeSelf());
  EXPECT_FALSE(tw.log().Contains("Template not found"));
}

// The style string also becomes the suffix of the test's name, where GoogleTest accepts letters,
// digits and underscores, so a new style needs such a name or a different generator.
INSTANTIATE_TEST_SUITE_P(Styles, EndScreenStyleTest, ::testing::Values("HyperCasual", "Realistic"),
                         [](const auto& info) { return std::string(info.param); });

// One way through the screen: how the player answers the tripling offer.
struct PayoutCase {
  const char* name;
  bool success;
  // "refuse", "reward and close" or "close".
  const char* answer;
  // Coins gained by the whole pass. A lost level has a base of 0, so even the tripled answer gives
  // 3 * 0 = 0.
  int added;
  // The flag expected from the screen's result callback: true when the reward was earned, not
  // merely when the ad was opened.
  bool watched;
  // Earning the reward spares the player the interstitial, so this is 0 for the tripled cases and
  // 1 for the others, won or lost.
  int interstitialRequests;
};

class ResultPayoutTest : public ResultScreenTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(ResultPayoutTest, PaysReportsTheLevelAndReturnsToTheMainMenu) {
  const auto& c = GetParam();
  // Only the rewarded ad is made ready. An interstitial is still requested after a refusal but
  // does not show, which is why the checks below hold without stepping a frame.
  endAds->ready = true;
  Open(c.success);
  std::string answer = c.answer;
  if (answer == "refuse") {
    ASSERT_TRUE(Tap("NoThanksButton"));
  } else {
    ASSERT_TRUE(Tap("RewardedButton"));
    EXPECT_THAT(endAds->shown, ElementsAre("ExtraCoin"));
    // Opening the ad does not end the screen; the pass is decided by the callbacks that follow.
    EXPECT_TRUE(Shown());
    // The reward must arrive before the closing. Closing alone settles the pass at the base
    // payout, as in the "close" case.
    if (answer == "reward and close") endAds->Reward("ExtraCoin");
    endAds->Close("ExtraCoin");
  }
  EXPECT_EQ(Added(), c.added);
  EXPECT_EQ(endAds->interstitialRequests, c.interstitialRequests);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(controller->ActiveScreen(), nullptr);
  EXPECT_THAT(states->states, ElementsAre(GameState::MainMenu));
  // Read after the payout, because the events and the result callback carry the new balance and
  // not the amount added. From a balance of 100, a tripled win would report 415.
  int total = controller->GetTotalCoins();
  auto kind = c.success ? GameEventType::OnLevelPassed : GameEventType::OnLevelFailed;
  auto other = c.success ? GameEventType::OnLevelFailed : GameEventType::OnLevelPassed;
  ASSERT_EQ(Dispatched(kind).size(), 1u);
  EXPECT_EQ(Dispatched(kind)[0][0], "4");
  // The balance is checked as a second argument for a passed level only; for a failed one just the
  // level number is checked.
  if (c.success) {
    EXPECT_EQ(Dispatched(kind)[0][1], std::to_string(total));
  }
  EXPECT_TRUE(Dispatched(other).empty());
  EXPECT_THAT(results, ElementsAre(std::string(c.watched ? "watched" : "refused") + " 4 " + std::to_string(total)));
  // The analytics event keeps the amount before tripling, so a win that paid 315 still reports
  // "105" with the multiplier beside it.
  auto baseReward = c.success ? "105" : "0";
  EXPECT_THAT(EventsNamed("GEM_Result_Screen_Closed"),
              ElementsAre(ElementsAre("level_id", "4", "base_reward", baseReward, "multiplier", "3")));
  // These events record the tap and not the outcome: an ad closed without its reward still counts
  // as accepted.
  auto accepted = Dispatched(GameEventType::OnRewardMultiplyAccepted).size();
  auto rejected = Dispatched(GameEventType::OnRewardMultiplyRejected).size();
  EXPECT_EQ(accepted, answer == "refuse" ? 0u : 1u);
  EXPECT_EQ(rejected, answer == "refuse" ? 1u : 0u);
  // Nothing stays subscribed once the screen has closed.
  EXPECT_EQ(endAds->rewarded.Count() + endAds->finished.Count() + endAds->interstitialFinished.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResultPayoutTest,
                         ::testing::Values(PayoutCase{"WonRefused", true, "refuse", 105, false, 1},
                                           PayoutCase{"WonTripled", true, "reward and close", 315, true, 0},
                                           PayoutCase{"WonClosedWithoutReward", true, "close", 105, false, 1},
                                           PayoutCase{"LostRefused", false, "refuse", 0, false, 1},
                                           PayoutCase{"LostTripled", false, "reward and close", 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The payout lands at the tap, while the result callback, the hiding and the state change wait for
// the interstitial to close.
TEST_F(ResultScreenTest, AShownInterstitialIsWaitedForOnTheHubBeforeTheMainMenu) {
  endAds->interstitialShown = true;
  Open(true);
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_TRUE(tw.log().Has("Waiting for interstitial dismiss."));
  EXPECT_TRUE(tw.log().Has("Result Screen: Show Interstitial ad"));
  EXPECT_EQ(Added(), 105);
  // Thirty frames without a closing must not end the wait, so nothing here may depend on a
  // timeout.
  tw.Step(30);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(states->states.empty());

  endAds->CloseInterstitial();
  EXPECT_TRUE(tw.log().Has("Result Screen: Finished wathcing interstitial ad"));
  EXPECT_TRUE(Shown());
  // The closing is logged at once, but the screen notices it in the next frame. Without this step
  // it would still be shown.
  tw.Step();
  EXPECT_FALSE(Shown());
  EXPECT_THAT(states->states, ElementsAre(GameState::MainMenu));
  // Positions in the log prove the order: waiting, ad finished, wait over, back to the menu. The
  // level must also be reported as passed before the return.
  int waiting = tw.log().IndexOf("Waiting for interstitial dismiss.");
  int finished = tw.log().IndexOf("Result Screen: Finished wathcing interstitial ad");
  int over = tw.log().IndexOf("Interstitial Ad Finished.");
  int back = tw.log().IndexOf("Result Screen: Going back to main menu");
  EXPECT_LT(waiting, finished);
  EXPECT_LT(finished, over);
  EXPECT_LT(over, back);
  EXPECT_LT(tw.log().IndexOf("Result Screen: Level Passed"), back);
}

TEST_F(ResultScreenTest, AnInterstitialNotShownLeavesInTheSameFrame) {
  Open(true);
  ASSERT_TRUE(Tap("NoThanksButton"));
  // The request is made even though no interstitial will show; the screen leaves in the same frame
  // because there is no closing to wait for.
  EXPECT_EQ(endAds->interstitialRequests, 1);
  EXPECT_TRUE(tw.log().Has("Result Screen: Skip Interstitial ad showing"));
  EXPECT_FALSE(tw.log().Contains("Waiting for interstitial dismiss."));
  EXPECT_FALSE(Shown());
  EXPECT_THAT(states->states, ElementsAre(GameState::MainMenu));
}

TEST_F(ResultScreenTest, DevelopmentModeTriplesAtOnceAndDoesNotWaitForAnInterstitial) {
  Open(true, {.developmentMode = true});
  ASSERT_TRUE(Tap("RewardedButton"));
  EXPECT_EQ(Added(), 315);
  EXPECT_FALSE(Shown());
  // The ad is still asked for; its callbacks come too late to pay again.
  EXPECT_THAT(endAds->shown, ElementsAre("ExtraCoin"));
  endAds->Reward("ExtraCoin");
  endAds->Close("ExtraCoin");
  EXPECT_EQ(Added(), 315);

  endAds->interstitialShown = true;
  coinsBefore = controller->GetTotalCoins();
  controller->ShowResultScreen(true, kLevel);
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_EQ(Added(), 105);
  // The count runs over both openings in this test, so one request in total is expected.
  EXPECT_EQ(endAds->interstitialRequests, 1);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(tw.log().Contains("Waiting for interstitial dismiss."));
}

TEST_F(ResultScreenTest, ARewardAfterTheScreenStoppedWaitingPaysNothing) {
  endAds->ready = true;
  Open(true);
  ASSERT_TRUE(Tap("RewardedButton"));
  // Closing without a reward settles the pass at 105. The reward and second closing below arrive
  // when the screen no longer listens, so they add neither coins, nor a result, nor another
  // analytics event.
  endAds->Close("ExtraCoin");
  EXPECT_EQ(Added(), 105);
  endAds->Reward("ExtraCoin");
  endAds->Close("ExtraCoin");
  EXPECT_EQ(Added(), 105);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(CountExternal("GEM_Result_Screen_Closed"), 1);
}

TEST_F(ResultScreenTest, TheScreenEndsOncePerOpening) {
  endAds->ready = true;
  endAds->interstitialShown = true;
  Open(true);
  // No ad shows for the tap; the refusal then pays the base reward and the interstitial opens.
  ASSERT_TRUE(Tap("RewardedButton"));
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_EQ(Added(), 105);
  // A tap that reaches the screen while it waits changes nothing.
  ResultScreen()->OnRejectOfferButtonClicked();
  ResultScreen()->OnRewardedButtonClicked();
  endAds->Reward("ExtraCoin");
  endAds->Close("ExtraCoin");
  endAds->CloseInterstitial();
  // One frame is enough to leave after the closing; the extra one would expose a second ending.
  tw.Step(2);
  EXPECT_EQ(Added(), 105);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(Dispatched(GameEventType::OnLevelPassed).size(), 1u);
  EXPECT_EQ(tw.log().Count("Result Screen: Going back to main menu"), 1);

  // A second opening is a new pass.
  coinsBefore = controller->GetTotalCoins();
  controller->ShowResultScreen(true, kLevel);
  // The interstitial is asked for at the refusal, so switching it off after the screen opens is
  // early enough, and the second pass then ends without a step.
  endAds->interstitialShown = false;
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_EQ(Added(), 105);
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(ResultScreenTest, AnInterstitialInPlaceOfTheRewardedAdTriples) {
  Open(true);
  ResultScreen()->OnRewardedButtonClicked();
  // Such an interstitial ends with the rewarded callback alone.
  endAds->Reward("InsteadOfRewarded");
  EXPECT_EQ(Added(), 315);
  EXPECT_FALSE(Shown());
}

// ---------------------------------------------------------------------------------------------
// The level-failed screen

class RetryScreenTest : public EndScreenTest {
 protected:
  // Subscribes after Start and before the screen is shown, so no result can be missed. The level
  // is fixed at 7, which the event checks rely on.
  void Open(RewardType rewardType = RewardType::Revive, const Setup& setup = {}) {
    Start(setup);
    RetryScreen()->RetryScreenResulted().Subscribe([this](bool watched, RewardType type) {
      results.push_back(std::string(watched ? "watched " : "not watched ") + engine::EnumName(type));
    });
    controller->ShowRetryScreen(7, rewardType);
    // The screen's controls take taps from the frame after it was shown.
    tw.Step();
  }
  bool Shown() const { return RetryScreen()->gameObject().activeSelf(); }
  // The share of the countdown that is left, falling from 1 towards 0 over eight seconds.
  float Fill() const { return RetryScreen()->_durationFGImage->fillAmount; }

  std::vector<std::string> results;
};

TEST_F(RetryScreenTest, ReportsTheFailedLevelAsSoonAsItOpens) {
  Open();
  ASSERT_EQ(Dispatched(GameEventType::OnLevelFailed).size(), 1u);
  EXPECT_EQ(Dispatched(GameEventType::OnLevelFailed)[0][0], "7");
  EXPECT_TRUE(tw.log().Has("Retry Screen: Starting countdown.."));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(Shown());
  EXPECT_EQ(controller->ActiveScreen(), RetryScreen());
}

TEST_F(RetryScreenTest, WithoutATapTheGameEndsAfterEightSecondsOfFrames) {
  Open();
  // Open has already stepped one frame. A loss of 0.01 would be 0.08 seconds of the eight, which
  // leaves room for that frame.
  EXPECT_GT(Fill(), 0.99f);
  tw.StepSeconds(4);
  EXPECT_NEAR(Fill(), 0.5f, 0.01f);
  // Brackets the end of the countdown: 4 + 3.9 = 7.9 seconds is still open, and another 0.2 makes
  // 8.1, past the limit.
  tw.StepSeconds(3.9);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(results.empty());
  tw.StepSeconds(0.2);
  EXPECT_FALSE(Shown());
  EXPECT_THAT(results, ElementsAre("not watched Revive"));
  EXPECT_THAT(states->states, ElementsAre(GameState::MainMenu));
  EXPECT_EQ(tw.log().Count("Retry Screen: End game"), 1);
  EXPECT_THAT(EventsNamed("GEM_Retry_Screen_Closed"),
              ElementsAre(ElementsAre("level_id", "7", "reward_type", "Revive")));
  EXPECT_EQ(controller->ActiveScreen(), nullptr);
}

struct QuestionCase {
  // Serves both as the test's suffix and as the text expected on the rewarded button, so renaming
  // a case changes what it checks.
  const char* name;
  RewardType rewardType;
  const char* question;
};

class RetryQuestionTest : public RetryScreenTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(RetryQuestionTest, AsksForTheRewardType) {
  Open(GetParam().rewardType);
  EXPECT_EQ(RetryScreen()->_middleText->text, GetParam().question);
  EXPECT_EQ(RetryScreen()->_rewardedText->text, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Rewards, RetryQuestionTest,
                         ::testing::Values(QuestionCase{"Revive", RewardType::Revive, "Second\nChance?"},
                                           QuestionCase{"SkipLevel", RewardType::SkipLevel, "Pass?"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SecondChanceCase {
  const char* name;
  RewardType rewardType;
  bool rewarded;
  const char* result;
  // The state entered after the ad break: back to the game when the reward was earned, otherwise
  // the main menu.
  GameState state;
};

class RetrySecondChanceTest : public RetryScreenTest, public ::testing::WithParamInterface<SecondChanceCase> {};

TEST_P(RetrySecondChanceTest, DecidesInTheFrameAfterTheAdsCallbacks) {
  const auto& c = GetParam();
  endAds->ready = true;
  Open(c.rewardType);
  ASSERT_TRUE(Tap("RewardedButton"));
  // The ad is requested under the reward type's enum name, so the callbacks below must use the
  // same name.
  EXPECT_THAT(endAds->shown, ElementsAre(engine::EnumName(c.rewardType)));
  EXPECT_THAT(states->states, ElementsAre(GameState::AdBreak));
  // The countdown stopped with the tap.
  tw.StepSeconds(10);
  EXPECT_TRUE(Shown());
  if (c.rewarded) endAds->Reward(engine::EnumName(c.rewardType));
  endAds->Close(engine::EnumName(c.rewardType));
  // Both callbacks have arrived, yet nothing is decided until the next frame. That lets the screen
  // weigh reward and closing together.
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(Shown());
  tw.Step();
  EXPECT_THAT(results, ElementsAre(c.result));
  EXPECT_THAT(states->states, ElementsAre(GameState::AdBreak, c.state));
  EXPECT_FALSE(Shown());
  // Acceptance is counted for the tap, so it is expected even when the ad was closed without a
  // reward.
  EXPECT_EQ(Dispatched(GameEventType::OnRetryAccepted).size(), 1u);
  EXPECT_EQ(endAds->rewarded.Count() + endAds->finished.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ads, RetrySecondChanceTest,
                         ::testing::Values(SecondChanceCase{"RevivePays", RewardType::Revive, true, "watched Revive",
                                                            GameState::CoreGame},
                                           SecondChanceCase{"SkipPays", RewardType::SkipLevel, true,
                                                            "watched SkipLevel", GameState::CoreGame},
                                           SecondChanceCase{"ClosedWithoutReward", RewardType::Revive, false,
                                                            "not watched Revive", GameState::MainMenu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RetryScreenTest, DevelopmentModeContinuesInTheNextFrameUpdate) {
  Open(RewardType::Revive, {.developmentMode = true});
  // No ad callback is played here: in development mode the tap itself counts as the reward, though
  // the decision still takes one frame.
  ASSERT_TRUE(Tap("RewardedButton"));
  tw.Step();
  EXPECT_THAT(results, ElementsAre("watched Revive"));
  EXPECT_THAT(states->states, ElementsAre(GameState::AdBreak, GameState::CoreGame));
}

TEST_F(RetryScreenTest, ARefusalWithoutAnInterstitialEndsAtOnce) {
  Open();
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_THAT(results, ElementsAre("not watched Revive"));
  // Unlike the level-completed screen, this one does not ask for an interstitial unless one is
  // ready.
  EXPECT_EQ(endAds->interstitialRequests, 0);
  EXPECT_EQ(Dispatched(GameEventType::OnRetryRejected).size(), 1u);

  // Ready, but refused when asked: no closing follows, so the game ends at once as well.
  endAds->interstitialReady = true;
  controller->ShowRetryScreen(7, RewardType::Revive);
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_EQ(endAds->interstitialRequests, 1);
  // Two entries because the subscription made in Open also hears the second opening; a single
  // opening adds one.
  EXPECT_THAT(results, ElementsAre("not watched Revive", "not watched Revive"));
  EXPECT_EQ(endAds->interstitialFinished.Count(), 0u);
}

TEST_F(RetryScreenTest, ARefusalsInterstitialEndsTheGameOnceEvenWhenTheCountdownWouldHaveRunOut) {
  endAds->interstitialReady = true;
  endAds->interstitialShown = true;
  Open();
  // Leaves two seconds on the countdown. The five seconds after the tap take the total to 11, so a
  // countdown still running would end the game behind the interstitial.
  tw.StepSeconds(6);
  ASSERT_TRUE(Tap("NoThanksButton"));
  tw.StepSeconds(5);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(Shown());
  endAds->CloseInterstitial();
  // The game ends within the closing callback, with no frame in between, unlike the
  // level-completed screen's wait. The later five seconds show that nothing ends it again.
  EXPECT_THAT(results, ElementsAre("not watched Revive"));
  tw.StepSeconds(5);
  EXPECT_THAT(results, ElementsAre("not watched Revive"));
  EXPECT_EQ(tw.log().Count("Retry Screen: End game"), 1);
  EXPECT_EQ(CountExternal("GEM_Retry_Screen_Closed"), 1);
  EXPECT_THAT(states->states, ElementsAre(GameState::MainMenu));
}

TEST_F(RetryScreenTest, CallbacksForAHiddenScreenChangeNothing) {
  endAds->ready = true;
  Open();
  ASSERT_TRUE(Tap("RewardedButton"));
  // Refusing while the rewarded ad is still pending ends the screen, which turns the ad's
  // callbacks below into late ones.
  ASSERT_TRUE(Tap("NoThanksButton"));
  EXPECT_THAT(results, ElementsAre("not watched Revive"));
  endAds->Reward("Revive");
  endAds->Close("Revive");
  // The decision normally comes a frame after the callbacks, so checking without stepping would
  // prove nothing.
  tw.Step(2);
  EXPECT_THAT(results, ElementsAre("not watched Revive"));
  EXPECT_EQ(tw.log().Count("Retry screen: second chance acquired"), 0);
}

// ---------------------------------------------------------------------------------------------
// The rate-us popup

class RateUsPopupTest : public ResultScreenTest {
 protected:
  // The event is static and outlives the fixture. The subscription is tied to this object so that
  // the destructor can remove it; otherwise a later test's URL would be written into a destroyed
  // vector.
  RateUsPopupTest() {
    engine::Application::urlOpened().Subscribe(this, "opened",
                                               [this](const std::string& url) { opened.push_back(url); });
  }
  ~RateUsPopupTest() override { engine::Application::urlOpened().UnsubscribeAll(this); }

  // The economy started with analytics and the A/B module ready, the popup armed from level 10 on.
  void Arm(bool active = true) {
    abTesting->bools["PlixRateUsActive"] = active;
    abTesting->ints["PlixRateUsLevel"] = 10;
    analytics->readyToTrack = true;
    abTesting->initCompleted = true;
    Start();
    tw.Step(3);
  }
  // The level-completed screen after the level has started, left at once.
  void FinishLevel(int lastPlayedLevel) {
    // The ads member and the controller get the same level, so the two agree on which level was
    // just played.
    endAds->lastPlayedLevel = lastPlayedLevel;
    controller->ShowResultScreen(true, lastPlayedLevel);
  }
  bool PopupShown() const { return RateUsPopup()->gameObject().activeSelf(); }
  // Reads the flag that keeps the popup from coming back: 1 once it has been answered, 0 before
  // that.
  int Stored() { return tw.prefs().GetInt(GameEconomicsController::RateUsPopupShowedKey); }

  std::vector<std::string> opened;
};

TEST_F(RateUsPopupTest, SitsAboveTheOtherScreensOverABackgroundStretchedAcrossTheCanvas) {
  Start();
  auto& canvas = controller->EconomicsCanvas()->transform();
  // The popup has to be the canvas's last child; a screen added behind it in the child order would
  // break this check.
  EXPECT_EQ(canvas.GetChild(canvas.childCount() - 1), &RateUsPopup()->transform());
  auto& background = RateUsPopup()->_backgroundImage->gameObject();
  EXPECT_EQ(background.transform().parent(), &canvas);
  EXPECT_FALSE(background.activeSelf());
  auto* rect = background.GetComponent<engine::ui::RectTransform>();
  // Anchors at (0, 0) and (1, 1) tie the background to opposite corners of its parent, so it
  // follows the canvas at any size.
  EXPECT_EQ(rect->anchorMin, (engine::Vector2{0, 0}));
  EXPECT_EQ(rect->anchorMax, (engine::Vector2{1, 1}));
  EXPECT_EQ(rect->pivot, (engine::Vector2{0.5f, 0.5f}));
  // The popup opens here without Arm, so the level threshold and remote switch play no part in a
  // direct call.
  controller->ShowRateUsPopup();
  EXPECT_TRUE(background.activeSelf());
  EXPECT_TRUE(PopupShown());
}

TEST_F(RateUsPopupTest, OpensAtTheFirstResultScreenFromLevelTenOnAndNeverAgain) {
  Arm();
  // Both levels lie below the threshold of 10, 9 being the last that must stay quiet. The result
  // screen is dismissed in between so that the next opening is a new pass.
  for (int level : {1, 9}) {
    FinishLevel(level);
    ASSERT_TRUE(Tap("NoThanksButton"));
  }
  EXPECT_FALSE(PopupShown());
  FinishLevel(10);
  EXPECT_TRUE(PopupShown());
  ASSERT_TRUE(Tap("RateUsNoButton"));
  EXPECT_FALSE(PopupShown());
  EXPECT_FALSE(RateUsPopup()->_backgroundImage->gameObject().activeSelf());
  EXPECT_TRUE(tw.log().Has("[GEM] Rate us popup <color=red>NO</color> clicked"));
  // Declining stores the flag as well, so either answer uses up the one showing.
  EXPECT_EQ(Stored(), 1);
  EXPECT_TRUE(opened.empty());
  // The result screen is still open beneath the closed popup and needs its own answer. Level 11
  // then meets the threshold, so only the stored flag can hold the popup back.
  ASSERT_TRUE(Tap("NoThanksButton"));
  FinishLevel(11);
  EXPECT_FALSE(PopupShown());
}

TEST_F(RateUsPopupTest, YesOpensTheAppsStorePageAndStoresTheFlag) {
  Arm();
  std::vector<bool> answers;
  RateUsPopup()->RateUsPopupResulted().Subscribe([&answers](bool yes) { answers.push_back(yes); });
  // Level 12 was never preceded by a showing at 10, which makes the threshold a minimum and not an
  // exact match.
  FinishLevel(12);
  ASSERT_TRUE(Tap("RateUsYesButton"));
  EXPECT_THAT(opened, ElementsAre("market://details?id=" + engine::Application::identifier()));
  EXPECT_TRUE(tw.log().Has("[GEM] Rate us popup <color=green>YES</color> clicked"));
  EXPECT_EQ(Stored(), 1);
  EXPECT_THAT(answers, ElementsAre(true));
}

TEST_F(RateUsPopupTest, WithTheRemoteSwitchOffNothingIsArmed) {
  Arm(false);
  // Level 50 is far above the threshold, so the switch alone is what keeps the popup closed and
  // its flag unset.
  FinishLevel(50);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Stored(), 0);
}

}  // namespace
}  // namespace economy_test
