/*
 * Follows a level reward from the result screen to the player's coins, through each way of leaving
 * the screen. The scripted ad module decides whether an ad is ready, watched or shown, and the
 * tests compare coins, events, log lines and game state. StartScreen() has to come before
 * ShowReward(), and ad readiness is set before both. Leaving the screen collects the reward,
 * reports a passed level, and then returns to the main menu, at once or after an interstitial
 * closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "sdk/data/player_data.h"
#include "sdk/modules/ui/ui_result_screen.h"
#include "sdk/modules/ui/ui_retry_screen.h"
#include "sdk/modules/ui/ui_reward_entry.h"
#include "sdk/modules/ui/ui_screen_templates.h"
#include "tests/sdk/ui/screens_fixture.h"

namespace ui_test {
namespace {

using namespace economics_test;
using plix::core::GameEventType;
using plix::core::GameState;
using plix::core::TextArray;
using plix::modules::ui::UIResultScreen;
using plix::modules::ui::UIRetryScreen;
using plix::modules::ui::UIRewardEntry;
using RewardType = RewardContentItem::RewardTypeEnum;

// The coin currency and the coin reward have the same number but are ids of different kinds: one
// names the currency, the other the reward item that pays it out.
constexpr int kCoin = 1;
constexpr int kCoinReward = 1;
constexpr int kStartCoins = 100;
constexpr int kLevel = 4;

// The UI module with its three screens made from their templates, over a scripted ad module; the
// level reward is 10 coins and a watched ad triples it.
class ResultScreenTest : public UiModuleTest {
 protected:
  // The module makes its screens from these templates when it starts, so the paths, the multiplier
  // and the content are set here, ahead of StartScreen().
  ResultScreenTest() {
    uiSettings->ResultScreenTemplate(std::string(plix::modules::ui::ResultScreenTemplatePath));
    uiSettings->RetryScreenTemplate(std::string(plix::modules::ui::RetryScreenTemplatePath));
    uiSettings->RewardEntryTemplate(std::string(plix::modules::ui::RewardEntryTemplatePath));
    contentSettings->SetRewardMultiplierAfterAdWatch(3);
    items = {Currency(kCoin)};
    rewards = {Reward(kCoinReward, RewardType::Currency, kCoin)};
  }

  // Coins and level are set after the start, so the tests count from 100 coins and level 4. The
  // searches include inactive objects because the screens begin hidden. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void StartScreen() {
    StartUI();
    SetCurrency(kCoin, kStartCoins);
    SetPlayerLevel(kLevel);
    screen = tw.world().FindObjectOfType<UIResultScreen>(true);
    entry = tw.world().FindObjectOfType<UIRewardEntry>(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(entry, nullptr);
  }

  // The reward is always 10 coins. With the default of -1 seconds there is no auto-close, so the
  // screen stays until a button is tapped or skip is set.
  void ShowReward(bool success = true, bool skip = false, float autoCloseSeconds = -1) {
    ui->ShowResultScreen(120, 10, kCoinReward, success, false, skip, autoCloseSeconds);
  }

  // The gain over the starting 100 coins, so 10 means the plain reward and 30 the tripled one.
  int Collected() const { return CurrencyAmount(kCoin) - kStartCoins; }
  int CurrentLevel() const { return dataModule->GetPlayerData()->Data()->currentLevel; }
  GameState State() const { return gameState->GetCurrentState(); }
  std::size_t Count(GameEventType kind) const { return EventsOf({kind}).size(); }

  // Bound while the fixture is being constructed, so the scripted ads are in place before any test
  // starts the UI.
  std::shared_ptr<ScriptedAds> ads = Bind<ScriptedAds, plix::core::IAdManager>("ads");
  UIResultScreen* screen = nullptr;
  UIRewardEntry* entry = nullptr;
};

TEST_F(ResultScreenTest, TheModuleMakesItsScreensHiddenOnItsCanvasWithTheEntryInTheRewardContainer) {
  StartScreen();
  auto* retry = tw.world().FindObjectOfType<UIRetryScreen>(true);
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(&screen->transform().parent()->gameObject(), ui->PlixUICanvas());
  EXPECT_EQ(&retry->transform().parent()->gameObject(), ui->PlixUICanvas());
  EXPECT_EQ(entry->transform().parent(), &screen->RewardContainer()->transform());
  EXPECT_FALSE(Shown(screen));
  EXPECT_FALSE(Shown(retry));
  EXPECT_TRUE(screen->Initialized());

  ShowReward();
  tw.Step();
  // The coin camera draws into the texture the raw image shows, the size of the screen.
  ASSERT_NE(screen->CoinRotateTexture(), nullptr);
  EXPECT_EQ(screen->coinRotateCamera->targetTexture, screen->CoinRotateTexture());
  EXPECT_EQ(screen->coinRotateImage->renderTexture, screen->CoinRotateTexture());
  EXPECT_EQ(screen->CoinRotateTexture()->width, engine::Screen::width());
  EXPECT_EQ(screen->CoinRotateTexture()->depth, 24);
  // Kept in a local because the screen pointer must not be used once its object is destroyed. The
  // texture has to be released together with the screen.
  auto texture = screen->CoinRotateTexture();
  tw.world().Destroy(&screen->gameObject());
  tw.Step();
  EXPECT_FALSE(texture->created);
}

struct CloseCase {
  const char* name;
  bool adReady;
  bool skip;
  float autoCloseSeconds;
  // Tapped after the screen is shown; none for the paths that close on their own.
  const char* tap;
};

// GoogleTest finds this by argument type in the same namespace and prints the case name in failure
// messages instead of the raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ResultCloseTest : public ResultScreenTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ResultCloseTest, EachWayOutCollectsTheRewardOnceAndReturnsToTheMainMenu) {
  const auto& c = GetParam();
  ads->rewardedReady = c.adReady;
  StartScreen();
  ShowReward(true, c.skip, c.autoCloseSeconds);
  if (c.tap) {
    EXPECT_TRUE(Tap(c.tap));
  }
  // For cases without an auto-close this is -1 + 1 = 0 seconds, so they must have closed already.
  // An auto-close of 2 gets 3 seconds, enough for it to fire.
  tw.StepSeconds(c.autoCloseSeconds + 1);
  // Well past any auto-close: nothing runs a second time.
  tw.StepSeconds(5);

  EXPECT_EQ(Collected(), 10);
  EXPECT_EQ(tw.log().Count("Result Screen: Reward Collected"), 1);
  EXPECT_EQ(Count(GameEventType::OnRewardCollected), 1u);
  // Each way out in this suite counts as turning the offer down, even when no ad was ready or the
  // screen was skipped.
  EXPECT_EQ(Count(GameEventType::OnRewardMultiplyRejected), 1u);
  EXPECT_EQ(Count(GameEventType::OnLevelPassed), 1u);
  EXPECT_EQ(CurrentLevel(), kLevel + 1);
  EXPECT_EQ(State(), GameState::MainMenu);
  EXPECT_FALSE(Shown(screen));
  EXPECT_TRUE(tw.log().Contains("Result Screen: Going back to main menu"));
}

// The two cases without a tap must close by themselves, one through skip and one through its
// timer. The last case taps at once although a 3-second timer is running, so a timer that was not
// cancelled would collect the reward a second time.
INSTANTIATE_TEST_SUITE_P(WaysOut, ResultCloseTest,
                         ::testing::Values(CloseCase{"Reject", true, false, -1, "RejectOfferButton"},
                                           CloseCase{"ContinueWithoutAnAd", false, false, -1, "ContinueButton"},
                                           CloseCase{"Skip", true, true, -1, nullptr},
                                           CloseCase{"AutoClose", true, false, 2, nullptr},
                                           CloseCase{"TapBeforeTheAutoClose", true, false, 3, "RejectOfferButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultScreenTest, ATapBeforeTheAutoCloseCancelsIt) {
  StartScreen();
  ShowReward(true, false, 3);
  // The tap must stop the 3-second timer. Otherwise the plain 10 coins would be collected while
  // the ad is still running, and the reward for watching would be lost.
  EXPECT_TRUE(Tap("AdWatchButton"));
  // The ad is still on screen when the auto-close would have fired: nothing is collected behind it.
  tw.StepSeconds(5);
  EXPECT_EQ(Collected(), 0);
  EXPECT_NE(State(), GameState::MainMenu);

  // The ad now ends as watched, so the reward is 10 x 3 = 30 coins, collected once and with no
  // rejection event.
  ads->Play(true);
  EXPECT_EQ(Collected(), 30);
  EXPECT_EQ(tw.log().Count("Result Screen: Reward Collected"), 1);
  EXPECT_EQ(Count(GameEventType::OnRewardMultiplyRejected), 0u);
}

// The label and the coins are checked separately, because the text on the entry and the amount
// collected have to agree: "+30" with 30 coins, "+10" with 10.
struct WatchCase {
  const char* name;
  bool watched;
  std::string label;
  int collected;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class ResultWatchTest : public ResultScreenTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(ResultWatchTest, AWatchedAdMultipliesTheRewardOnTheLabelAndInTheCollection) {
  const auto& c = GetParam();
  StartScreen();
  ShowReward();
  tw.Step();
  EXPECT_TRUE(Shown(screen->adWatchButton));
  EXPECT_TRUE(Shown(screen->rejectOfferButton));
  EXPECT_FALSE(Shown(screen->continueButton));
  EXPECT_EQ(entry->rewardAmountText->text, "+10");

  EXPECT_TRUE(Tap("AdWatchButton"));
  EXPECT_EQ(ads->shown, std::vector<std::string>{"ExtraCoin"});
  EXPECT_EQ(Count(GameEventType::OnRewardMultiplyAccepted), 1u);
  // Rejecting is locked while the ad runs, or the player could collect the plain reward before the
  // ad's result arrives.
  EXPECT_FALSE(screen->rejectOfferButton->interactable());
  ads->Play(c.watched);

  EXPECT_EQ(entry->rewardAmountText->text, c.label);
  EXPECT_EQ(Collected(), c.collected);
  // This tells whether the multiplier was applied, not its size: here it is true for a factor of
  // 3.
  EXPECT_EQ(screen->RewardDoubled(), c.watched);
  EXPECT_EQ(State(), GameState::MainMenu);
  // Both outcomes must remove the ad callbacks. The second Play below would otherwise pay the
  // reward again.
  EXPECT_EQ(ads->HandlerCount(), 0u);
  // A late callback of the same ad changes nothing.
  ads->Play(true);
  EXPECT_EQ(Collected(), c.collected);
}

INSTANTIATE_TEST_SUITE_P(Ads, ResultWatchTest,
                         ::testing::Values(WatchCase{"Watched", true, "+30", 30},
                                           WatchCase{"ClosedEarly", false, "+10", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultScreenTest, FalseInItemFiveHidesTheOfferWhateverTheAdState) {
  StartScreen();
  // Goes to the screen directly with its text array, past the manager. Counted from zero, item
  // five is the first "False"; it removes the watch and reject buttons and leaves the continue
  // button as the way out.
  screen->Show(TextArray{"120", "80", "Watch", "No", "Go", "False", "False", "False", "-1"});
  EXPECT_TRUE(Shown(screen));
  EXPECT_FALSE(Shown(screen->adWatchButton));
  EXPECT_FALSE(Shown(screen->rejectOfferButton));
  EXPECT_TRUE(Shown(screen->continueButton));
  EXPECT_EQ(screen->scoreText->text, "Score: 120");
  EXPECT_EQ(screen->bestScoreText->text, "Best: 80");
  EXPECT_FALSE(screen->LevelPassed());
}

struct InvalidDataCase {
  const char* name;
  plix::core::EventData data;
};

void PrintTo(const InvalidDataCase& c, std::ostream* os) { *os << c.name; }

class ResultInvalidDataTest : public ResultScreenTest, public ::testing::WithParamInterface<InvalidDataCase> {};

// The array is checked as a whole before anything is shown: one bad item gives a single error, the
// screen stays hidden and no coins are collected.
TEST_P(ResultInvalidDataTest, BadEventDataLogsOneErrorAndShowsNothing) {
  StartScreen();
  screen->Show(GetParam().data);
  EXPECT_EQ(tw.log().Count("Sent event data has invalid items."), 1);
  EXPECT_FALSE(Shown(screen));
  EXPECT_EQ(Collected(), 0);
}

// Apart from the missing array, each case differs from a valid nine-item array in one place: eight
// items, an empty slot, a comma as the decimal sign, or "Yes" where "True" or "False" is expected.
INSTANTIATE_TEST_SUITE_P(
    Arrays, ResultInvalidDataTest,
    ::testing::Values(
        InvalidDataCase{"NoArray", std::nullopt},
        InvalidDataCase{"TooFewItems", TextArray{"120", "80", "a", "b", "c", "True", "False", "False"}},
        InvalidDataCase{"MissingItem", TextArray{std::nullopt, "80", "a", "b", "c", "True", "False", "False", "-1"}},
        InvalidDataCase{"CommaDecimal", TextArray{"120", "80", "a", "b", "c", "True", "False", "False", "1,5"}},
        InvalidDataCase{"NotABoolean", TextArray{"120", "80", "a", "b", "c", "Yes", "False", "False", "-1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultScreenTest, AnInterstitialNotShownReturnsToTheMainMenuInTheFrameOfTheCollection) {
  ads->interstitialShown = false;
  StartScreen();
  ShowReward();
  // Calls the handler directly and steps no frame afterwards, so the coins and the main menu must
  // both be there when it returns.
  screen->OnRejectOfferButtonClicked();
  EXPECT_EQ(Collected(), 10);
  EXPECT_EQ(State(), GameState::MainMenu);
  EXPECT_TRUE(tw.log().Contains("Result Screen: Skip Interstitial ad showing"));
  EXPECT_EQ(ads->HandlerCount(), 0u);
}

TEST_F(ResultScreenTest, AShownInterstitialIsWaitedForOnTheHubEvenWhenTheScreenIsGone) {
  ads->interstitialShown = true;
  StartScreen();
  ShowReward();
  screen->OnRejectOfferButtonClicked();
  EXPECT_TRUE(tw.log().Contains("Waiting for interstitial dismiss."));
  EXPECT_TRUE(tw.log().Contains("Result Screen: Show Interstitial ad"));
  // The wait must not belong to the screen, or destroying the screen would end it and the game
  // would never return to the menu. Five frames pass without a change, since only closing the ad
  // may end the wait.
  tw.world().Destroy(&screen->gameObject());
  tw.Step(5);
  EXPECT_NE(State(), GameState::MainMenu);

  ads->CloseInterstitial();
  tw.Step();
  EXPECT_TRUE(tw.log().Contains("Interstitial Ad Finished."));
  EXPECT_EQ(State(), GameState::MainMenu);
  EXPECT_EQ(CurrentLevel(), kLevel + 1);
}

TEST_F(ResultScreenTest, AShownInterstitialReturnsToTheMainMenuAFrameAfterItCloses) {
  ads->interstitialShown = true;
  StartScreen();
  ShowReward();
  screen->OnRejectOfferButtonClicked();
  tw.Step(3);
  // The screen stays up behind the interstitial. Closing the ad is logged at once, but the main
  // menu comes one frame later.
  EXPECT_TRUE(Shown(screen));
  ads->CloseInterstitial();
  EXPECT_TRUE(tw.log().Contains("Result Screen: Finished wathcing interstitial ad"));
  tw.Step();
  EXPECT_EQ(State(), GameState::MainMenu);
  EXPECT_FALSE(Shown(screen));
  EXPECT_EQ(ads->HandlerCount(), 0u);
}

TEST_F(ResultScreenTest, APassedLevelReportsTheCoinsAndRaisesTheStoredLevel) {
  StartScreen();
  ShowReward();
  EXPECT_TRUE(Tap("RejectOfferButton"));
  auto passed = EventsOf({GameEventType::OnLevelPassed});
  ASSERT_EQ(passed.size(), 1u);
  // The level as it was, and the coins after the collection.
  EXPECT_EQ(passed[0].data, (TextArray{"4", "110"}));
  EXPECT_EQ(CurrentLevel(), kLevel + 1);
  EXPECT_TRUE(tw.log().Contains("Result Screen: Level Passed"));
  // Reads the stored text instead of the live data, so the test fails if level 5 is set in memory
  // but never saved.
  auto stored = engine::Prefs::GetString(plix::data::PlayerData::storageKey);
  EXPECT_NE(stored.find("\"currentLevel\":5"), std::string::npos) << stored;
}

TEST_F(ResultScreenTest, AFailedLevelReportsNothingAndKeepsTheLevel) {
  StartScreen();
  ShowReward(false);
  // A failed level gives the continue button where a passed one offers the ad. The 10 coins are
  // still paid; only the level event and the raised level are left out.
  EXPECT_TRUE(Tap("ContinueButton"));
  EXPECT_EQ(Count(GameEventType::OnLevelPassed), 0u);
  EXPECT_EQ(CurrentLevel(), kLevel);
  EXPECT_TRUE(tw.log().Contains("Result Screen: Level Failed"));
  EXPECT_EQ(Collected(), 10);
}

TEST_F(ResultScreenTest, AScreenDestroyedWhileItsAdRunsLeavesNoHandlerBehind) {
  StartScreen();
  ShowReward();
  EXPECT_TRUE(Tap("AdWatchButton"));
  // A running ad holds two handlers that lead back to this screen. They have to go when the screen
  // is destroyed, or the ad's end would call into an object that no longer exists.
  EXPECT_EQ(ads->HandlerCount(), 2u);
  tw.world().Destroy(&screen->gameObject());
  tw.Step();
  EXPECT_EQ(ads->HandlerCount(), 0u);
}

}  // namespace
}  // namespace ui_test
