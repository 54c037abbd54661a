/*
 * Plays the retry screen through the UI module and checks what the player sees and in which state
 * the game ends. A test calls StartScreen before it touches the screen, since that sets the
 * waiting time, starts the UI and finds the screen. ShowRetryScreen or Show then makes the offer,
 * taps and stepped frames drive it, and the outcome is read from the game state, the dispatched
 * events and the log. The scripted ad reports nothing until Play is called, so the moments before
 * and after its callbacks can be checked apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "sdk/events/integration_events.h"
#include "sdk/modules/ui/ui_retry_screen.h"
#include "sdk/modules/ui/ui_screen_templates.h"
#include "tests/sdk/ui/screens_fixture.h"

namespace ui_test {
namespace {

using plix::core::GameEventType;
using plix::core::GameState;
using plix::core::TextArray;
using plix::modules::ui::RetryScreenActionType;
using plix::modules::ui::UIRetryScreen;

constexpr int kLevel = 6;

// The UI module with its retry screen made from the template, over a scripted ad module.
class RetryScreenTest : public UiModuleTest {
 protected:
  // The template path is set here so that it is in place before StartScreen starts the UI, which
  // makes the screen from it.
  RetryScreenTest() { uiSettings->RetryScreenTemplate(std::string(plix::modules::ui::RetryScreenTemplatePath)); }

  // The waiting time goes into the content settings before the UI starts. The search passes true
  // to take in inactive objects, because the screen stays hidden until it is shown.
  void StartScreen(int waitingSeconds = 5) {
    contentSettings->SetRetryScreenWaitingSeconds(waitingSeconds);
    StartUI();
    SetPlayerLevel(kLevel);
    screen = tw.world().FindObjectOfType<UIRetryScreen>(true);
    ASSERT_NE(screen, nullptr);
  }

  GameState State() const { return gameState->GetCurrentState(); }
  std::size_t Count(GameEventType kind) const { return EventsOf({kind}).size(); }
  std::size_t ProgressListeners() const { return gameEvents->ListenerCount(GameEventType::OnLevelProgress); }

  // Bound by a member initializer, so the scripted ads are in the container before the constructor
  // body runs and before a test can start the UI.
  std::shared_ptr<ScriptedAds> ads = Bind<ScriptedAds, plix::core::IAdManager>("ads");
  UIRetryScreen* screen = nullptr;
};

TEST_F(RetryScreenTest, WithoutAReadyAdTheGameEndsAtOnce) {
  ads->rewardedReady = false;
  StartScreen();
  ui->ShowRetryScreen(5);
  // No frame is stepped after ShowRetryScreen: the refusal, the end of the game and the hiding
  // must all happen inside that call.
  EXPECT_TRUE(tw.log().Contains("Retry Screen: Rewarded Ad is not ready to show"));
  EXPECT_TRUE(tw.log().Contains("Retry Screen: End game"));
  EXPECT_EQ(State(), GameState::GameOverDefeat);
  EXPECT_FALSE(Shown(screen));
}

// With nothing to count down, the end state is expected straight after the call, without the
// frames that the five-second countdown below needs.
TEST_F(RetryScreenTest, ADurationOfZeroEndsTheGameAsSoonAsTheScreenIsShown) {
  StartScreen(0);
  ui->ShowRetryScreen(5);
  EXPECT_TRUE(tw.log().Contains("Retry Screen: End game"));
  EXPECT_EQ(State(), GameState::GameOverDefeat);
  EXPECT_FALSE(Shown(screen));
}

TEST_F(RetryScreenTest, TheLabelCountsDownWholeSecondsThenTheGameEnds) {
  StartScreen(5);
  ui->ShowRetryScreen(7, "CONTINUE", "No, thanks");
  EXPECT_TRUE(Shown(screen));
  EXPECT_EQ(screen->scoreText->text, "Score: 7");
  EXPECT_EQ(screen->retryButtonText->text, "CONTINUE");
  EXPECT_EQ(screen->rejectButtonText->text, "No, thanks");
  std::vector<std::string> labels;
  std::vector<float> fills;
  // Each pass reads the screen before it steps a second. Pass 0 sees "5" and a full image; pass 4
  // sees "1" and a fill of 1/5 = 0.2, with the game still running.
  for (int second = 0; second < 5; ++second) {
    labels.push_back(screen->durationText->text);
    fills.push_back(screen->durationFGImage->fillAmount);
    EXPECT_NE(State(), GameState::GameOverDefeat) << second;
    tw.StepSeconds(1);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_FLOAT_EQ(fills.front(), 1);
  EXPECT_FLOAT_EQ(fills.back(), 0.2f);
  // Five seconds have been stepped by now; one more frame is granted before the game must be over.
  tw.Step();
  EXPECT_EQ(State(), GameState::GameOverDefeat);
  EXPECT_FALSE(Shown(screen));
}

// One ad offer: the action set on the screen, whether the ad is watched to the end, and what must
// follow. A case with reports = 0 names an event that must stay absent.
struct OfferCase {
  const char* name;
  RetryScreenActionType actionType;
  bool watched;
  std::string context;
  GameState endState;
  GameEventType reported;
  std::size_t reports;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class RetryOfferTest : public RetryScreenTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(RetryOfferTest, TheAdsDismissalIsHandledAFrameAfterItsCallbacks) {
  const auto& c = GetParam();
  StartScreen();
  // The action decides the context the ad is asked for: ContinuePlaying gives "ExtraLife" and
  // SkipLevel gives "SkipLevel". It is set before the screen is shown.
  screen->actionType = c.actionType;
  ui->ShowRetryScreen(3);
  EXPECT_TRUE(Tap("RetryButton"));
  EXPECT_EQ(ads->shown, std::vector<std::string>{c.context});
  EXPECT_EQ(State(), GameState::AdBreak);
  EXPECT_EQ(Count(GameEventType::OnRetryAccepted), 1u);
  // The countdown has stopped: the offer stays while the ad plays.
  tw.StepSeconds(8);
  // Eight seconds is more than the five that StartScreen sets by default, so a countdown still
  // running would have ended the game.
  EXPECT_EQ(State(), GameState::AdBreak);

  ads->Play(c.watched);
  // Play has raised the ad's callbacks, yet state and events must be unchanged: the screen acts on
  // them only in the next frame.
  EXPECT_EQ(State(), GameState::AdBreak);
  EXPECT_EQ(Count(c.reported), 0u);
  tw.Step();
  EXPECT_TRUE(tw.log().Contains("Retry screen: update call on dismiss"));
  EXPECT_EQ(State(), c.endState);
  EXPECT_EQ(Count(c.reported), c.reports);
  EXPECT_FALSE(Shown(screen));
  // The screen must take its handlers off the ad module once the dismissal is handled.
  EXPECT_EQ(ads->HandlerCount(), 0u);
}

// ClosedEarly differs from Continue only in the ad not being watched to the end; that alone turns
// the resumed level into a defeat.
INSTANTIATE_TEST_SUITE_P(
    Offers, RetryOfferTest,
    ::testing::Values(OfferCase{"Continue", RetryScreenActionType::ContinuePlaying, true, "ExtraLife",
                                GameState::CoreGame, GameEventType::OnLevelResumed, 1},
                      OfferCase{"Skip", RetryScreenActionType::SkipLevel, true, "SkipLevel", GameState::GameOverVictory,
                                GameEventType::OnSkipLevelRewardApplied, 1},
                      OfferCase{"ClosedEarly", RetryScreenActionType::ContinuePlaying, false, "ExtraLife",
                                GameState::GameOverDefeat, GameEventType::OnLevelResumed, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RetryScreenTest, ContinuingResumesTheLevelWithTheLastProgress) {
  StartScreen();
  auto& integration = gameEvents->IntegrationEvents();
  integration.SetLevelProgress(kLevel, 0.5f);
  // A value that does not parse is logged and the last progress kept.
  gameEvents->DispatchGameEvent(GameEventType::OnLevelProgress, TextArray{"6", "0,75"});
  EXPECT_TRUE(tw.log().Contains("the last progress is kept"));
  EXPECT_FLOAT_EQ(screen->LevelProgress(), 0.5f);

  ui->ShowRetryScreen(3);
  EXPECT_TRUE(Tap("RetryButton"));
  ads->Play(true);
  tw.Step();
  auto resumed = EventsOf({GameEventType::OnLevelResumed});
  ASSERT_EQ(resumed.size(), 1u);
  // The event carries the level, the progress kept from before the bad value, and the source of
  // the continuation.
  EXPECT_EQ(resumed[0].data, (TextArray{"6", "0.5", "RewardedVideo"}));
  EXPECT_TRUE(tw.log().Contains("Retry Screen: Continue game"));
}

TEST_F(RetryScreenTest, RejectingEndsTheGame) {
  StartScreen();
  ui->ShowRetryScreen(3);
  EXPECT_TRUE(Tap("RejectButton"));
  EXPECT_EQ(Count(GameEventType::OnRetryRejected), 1u);
  EXPECT_EQ(State(), GameState::GameOverDefeat);
  EXPECT_FALSE(Shown(screen));
}

// Show is called directly with three texts: duration, retry label and reject label. The screen
// stays up although no ad is ready, the score gets no number, and the countdown starts at the 4
// given here, not at the default of five.
TEST_F(RetryScreenTest, TheNoScoreFormSkipsTheAdCheckAndWritesOnlyTheTexts) {
  ads->rewardedReady = false;
  StartScreen();
  screen->Show(TextArray{"4", "RETRY", "Skip"});
  EXPECT_TRUE(Shown(screen));
  EXPECT_EQ(screen->scoreText->text, "Score: ");
  EXPECT_EQ(screen->durationText->text, "4");
  EXPECT_EQ(screen->retryButtonText->text, "RETRY");
}

struct RetryDataCase {
  const char* name;
  plix::core::EventData data;
};

void PrintTo(const RetryDataCase& c, std::ostream* os) { *os << c.name; }

class RetryInvalidDataTest : public RetryScreenTest, public ::testing::WithParamInterface<RetryDataCase> {};

TEST_P(RetryInvalidDataTest, BadEventDataLogsOneErrorAndShowsNothing) {
  StartScreen();
  screen->Show(GetParam().data);
  EXPECT_EQ(tw.log().Count("Sent event data has invalid items."), 1);
  EXPECT_FALSE(Shown(screen));
  // Bad data must not pass for a countdown that has run out, which would end the game.
  EXPECT_NE(State(), GameState::GameOverDefeat);
}

// The duration comes first in the three-item form and third in the five-item form, which is why
// "four" stands in third place. Two or four items fit neither form.
INSTANTIATE_TEST_SUITE_P(Arrays, RetryInvalidDataTest,
                         ::testing::Values(RetryDataCase{"TooFewItems", TextArray{"4", "RETRY"}},
                                           RetryDataCase{"FourItems", TextArray{"1", "2", "3", "RETRY"}},
                                           RetryDataCase{"MissingText", TextArray{"4", std::nullopt, "Skip"}},
                                           RetryDataCase{"DurationNotANumber",
                                                         TextArray{"1", "2", "four", "RETRY", "Skip"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RetryScreenTest, TheProgressHandlerIsAddedOnceAndLeavesWithTheScreen) {
  StartScreen();
  auto listeners = ProgressListeners();
  // A second initialization, a show and two frames must leave the number of listeners as it was; a
  // handler added twice would also handle each progress event twice.
  screen->InitializeRetryScreen();
  ui->ShowRetryScreen(3);
  tw.Step(2);
  EXPECT_EQ(ProgressListeners(), listeners);
  tw.world().Destroy(&screen->gameObject());
  tw.Step();
  // The counts are compared with each other, not with a fixed number, because other parts of the
  // UI may listen to the same event.
  EXPECT_EQ(ProgressListeners(), listeners - 1);
}

}  // namespace
}  // namespace ui_test
