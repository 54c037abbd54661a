/*
 * Checks the bridges that pass level events and ads from the game to two receivers, the publisher
 * SDK's hub and the web3 SDK. A bridge reports the level start once its own signal has come,
 * consent for PlixAnalytics and the loaded A/B values for SecretaryAnalytics, and uses ads only
 * after the ad module has started. The tests drive those signals through fake modules, then
 * compare journals of calls and counts of handlers, so a handler left behind or a report sent
 * twice shows up.
 */
#include "game/level/base_analytics.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/game_data_helper.h"
#include "game/level/starlume_helper.h"
#include "game/save/save_load_system.h"
#include "tests/game/game_fixture.h"

namespace {

using game::PlixAnalytics;
using game::SecretaryAnalytics;
using game::SLS;
using plix::core::GameEventType;

// The save system and the StarlumeHelper exist before any bridge is made, because a bridge may
// report to the web3 SDK as soon as it is added. The hub is left to the tests, as one of them runs
// without it.
class BridgeTest : public game_test::GameTest {
 protected:
  BridgeTest() {
    CreateSaveSystem();
    tw.world().CreateGameObject("StarlumeHelper")->AddComponent<game::StarlumeHelper>();
  }

  template <class T>
  T* Bridge(const std::string& name = "Bridge") {
    return tw.world().CreateGameObject(name)->template AddComponent<T>();
  }

  int Count(const game_test::Journal& journal, const std::string& entry) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
  }
};

TEST_F(BridgeTest, AFreshSaveReportsTheFirstCaseOnceConsentHasStarted) {
  StartGame();
  for (int i = 0; i < 40; ++i) SLS::Data().Game.LevelSequence.push_back(i);
  Bridge<PlixAnalytics>();
  EXPECT_TRUE(EventTexts(GameEventType::OnLevelStarted).empty());
  consentModule->Complete();
  // The hub gets the level one-based and the web3 SDK gets it zero-based, so level 0 is 1 here and
  // 0 in the web3 journal. The case number is one-based for both.
  EXPECT_EQ(EventTexts(GameEventType::OnLevelStarted), (std::vector<std::string>{"1 0 uniqueLevelID 1"}));
  EXPECT_EQ(web3->calls, (game_test::Journal{"OnLevelStarted 0 0 uniqueLevelID=1"}));
  EXPECT_TRUE(tw.log().Has("<color=white>StartLevel</color> uniqueLevelID:1"));
}

TEST_F(BridgeTest, TheStartIsReportedAtOnceWhenConsentHasAlreadyStarted) {
  StartGame();
  consentModule->Complete();
  SLS::Data().Game.Level.Value(2);
  SLS::Data().Game.Coins.Value(70);
  // Level 2 picks the third entry, 7, which is reported as unique level 8; the level itself goes
  // out as 3 to the hub and as 2 to the web3 SDK.
  SLS::Data().Game.LevelSequence = {5, 6, 7};
  Bridge<PlixAnalytics>();
  EXPECT_EQ(EventTexts(GameEventType::OnLevelStarted), (std::vector<std::string>{"3 70 uniqueLevelID 8"}));
  EXPECT_EQ(web3->calls, (game_test::Journal{"OnLevelStarted 2 70 uniqueLevelID=8"}));
}

// A save that holds the integer's last value as its level and as its case reports them one-based, the
// level as the last a save keeps (plus one) and the case where it stops, never wrapped round to negative.
class StoredLevelTest : public game_test::GameTest {};

TEST_F(StoredLevelTest, ALevelAndACaseAtTheIntegerLimitAreReportedWithoutWrappingRound) {
  // The stored text has to be in place before the save system is created, which reads it. The
  // level is cut to 1000000000 and reported as 1000000001, while the case stays at 2147483647
  // because adding one would overflow the integer.
  engine::Prefs::SetString("Data", R"({"Game":{"Level":{"Value":2147483647},"LevelSequence":[2147483647]}})");
  CreateSaveSystem();
  tw.world().CreateGameObject("StarlumeHelper")->AddComponent<game::StarlumeHelper>();
  StartGame();
  consentModule->Complete();
  tw.world().CreateGameObject("Bridge")->AddComponent<PlixAnalytics>();
  EXPECT_EQ(EventTexts(GameEventType::OnLevelStarted),
            (std::vector<std::string>{"1000000001 0 uniqueLevelID 2147483647"}));
  EXPECT_TRUE(tw.log().Has(
      "SaveLoadSystem: the stored \"Data\": Game.Level.Value 2147483647 is out of range 0 to 1000000000; it reads "
      "as 1000000000"));
}

TEST_F(BridgeTest, TheBannerIsAskedForOncePerProcessWhenTheAdModuleHasStarted) {
  StartGame();
  Bridge<PlixAnalytics>("First");
  EXPECT_TRUE(ads->calls.empty());
  ads->Complete();
  EXPECT_EQ(ads->calls, (game_test::Journal{"ShowBannerAd BottomCenter 320 50"}));
  EXPECT_EQ(Count(web3->calls, "AdjustHeightForBanner 200"), 1);
  EXPECT_TRUE(game::GameDataHelper::IsBannerShowed());
  // This bridge is made after the ad module has started, so it is ready at once. It asks for no
  // second banner because the shown flag belongs to the process and not to a bridge.
  auto* second = Bridge<SecretaryAnalytics>("Second");
  EXPECT_TRUE(second->adManagerInitialized);
  EXPECT_EQ(ads->calls.size(), 1u);
}

TEST_F(BridgeTest, ReadyTestsAnswerFalseUntilTheAdModuleHasStarted) {
  StartGame();
  auto* bridge = Bridge<PlixAnalytics>();
  EXPECT_FALSE(bridge->IsRewardedAdReadyToShow());
  EXPECT_FALSE(bridge->InterstitialAdReadyToShow());
  ads->Complete();
  EXPECT_TRUE(bridge->IsRewardedAdReadyToShow());
  EXPECT_TRUE(bridge->InterstitialAdReadyToShow());
  ads->rewardedReady = false;
  EXPECT_FALSE(bridge->IsRewardedAdReadyToShow());
}

TEST_F(BridgeTest, WithAdsSwitchedOffTheBridgeAnswersAsBeforeTheStart) {
  StartGame(false);
  // The ad module does start here, so it is the game's ads switch alone that keeps the bridge from
  // becoming ready, from calling the module and from paying a reward.
  ads->Complete();
  auto* bridge = Bridge<PlixAnalytics>();
  EXPECT_FALSE(bridge->adManagerInitialized);
  EXPECT_FALSE(bridge->IsRewardedAdReadyToShow());
  int paid = 0;
  bridge->ShowRewardedAd("TryAgain", [&paid] { ++paid; });
  bridge->ShowInterstitialAd();
  EXPECT_TRUE(ads->calls.empty());
  EXPECT_TRUE(web3->calls.empty());
  EXPECT_EQ(paid, 0);
}

// StartGame is not called, so there is no hub and no consent to wait for, and the start goes to
// the web3 SDK as soon as the bridge is made.
TEST_F(BridgeTest, WithoutTheHubNothingIsReportedToThePublisherSdkButTheWeb3SdkHearsIt) {
  auto* bridge = Bridge<PlixAnalytics>();
  EXPECT_FALSE(bridge->IsRewardedAdReadyToShow());
  EXPECT_EQ(web3->calls, (game_test::Journal{"OnLevelStarted 0 0 uniqueLevelID=1"}));
  bridge->LevelFinish(false);
  EXPECT_EQ(web3->calls.back(), "OnLevelFailed 0 1 uniqueLevelID=1");
}

TEST_F(BridgeTest, TwoRewardedRequestsBeforeTheFirstFinishesPayOnce) {
  StartGame();
  ads->Complete();
  auto* bridge = Bridge<PlixAnalytics>();
  std::vector<std::string> paid;
  bridge->ShowRewardedAd("GetSkin", [&paid] { paid.push_back("skin"); });
  bridge->ShowRewardedAd("TryAgain", [&paid] { paid.push_back("retry"); });
  // The second request replaces the handlers of the first, leaving one of each kind. The first
  // reward pays "retry" and the second finds nothing left to pay, so "skin" is never paid.
  EXPECT_EQ(ads->rewarded.Count(), 1u);
  EXPECT_EQ(ads->rewardedFinished.Count(), 1u);
  ads->Reward();
  ads->Reward();
  EXPECT_EQ(paid, (std::vector<std::string>{"retry"}));
  ads->Close();
  EXPECT_EQ(ads->rewarded.Count(), 0u);
  EXPECT_EQ(ads->rewardedFinished.Count(), 0u);
  // Both requests reached the ad module and paused the session, but only one close came, hence two
  // pauses and one continue.
  EXPECT_EQ(Count(web3->calls, "SendSessionPausedEvent"), 2);
  EXPECT_EQ(Count(web3->calls, "SendSessionContinuedEvent"), 1);
  EXPECT_EQ(Count(ads->calls, "ShowRewardedAd GetSkin") + Count(ads->calls, "ShowRewardedAd TryAgain"), 2);

  // The next ad pays its own reward once.
  bridge->ShowRewardedAd("GetDress", [&paid] { paid.push_back("dress"); });
  ads->Reward();
  ads->Close();
  EXPECT_EQ(paid, (std::vector<std::string>{"retry", "dress"}));
}

TEST_F(BridgeTest, AnInterstitialPausesTheWeb3SessionUntilItFinishes) {
  StartGame();
  ads->Complete();
  auto* bridge = Bridge<PlixAnalytics>();
  // Drops what was sent while the bridge came up, so that the exact comparison below sees only the
  // ad's own calls.
  web3->calls.clear();
  bridge->ShowInterstitialAd();
  EXPECT_EQ(web3->calls, (game_test::Journal{"SendSessionPausedEvent"}));
  ads->CloseInterstitial();
  EXPECT_EQ(web3->calls, (game_test::Journal{"SendSessionPausedEvent", "SendSessionContinuedEvent"}));
  EXPECT_EQ(ads->interstitialFinished.Count(), 0u);
}

TEST_F(BridgeTest, AnInterstitialThatIsNotShownLeavesNoHandlerAndNoPause) {
  StartGame();
  ads->Complete();
  // The ad module is ready but refuses to show. A handler or a pause left from such a call would
  // never be undone, as no finish event follows.
  ads->interstitialShows = false;
  auto* bridge = Bridge<PlixAnalytics>();
  web3->calls.clear();
  bridge->ShowInterstitialAd();
  EXPECT_EQ(ads->interstitialFinished.Count(), 0u);
  EXPECT_TRUE(web3->calls.empty());
}

TEST_F(BridgeTest, ABridgeDestroyedEarlyIsNeverCalled) {
  StartGame();
  auto* values = tw.world().CreateGameObject("ABTestControlles")->AddComponent<game::ABTestControlles>();
  // Other objects may already listen to these modules, so the counts before the bridges are made
  // are the mark to return to, not zero.
  auto adListeners = ads->initCompletedEvent.Count();
  auto consentListeners = consentModule->initCompletedEvent.Count();
  auto* plix = Bridge<PlixAnalytics>("Case");
  auto* secretary = Bridge<SecretaryAnalytics>("Room");
  plix->ShowRewardedAd("GetSkin", [] { ADD_FAILURE() << "a destroyed bridge paid"; });
  tw.world().Destroy(&plix->gameObject());
  tw.world().Destroy(&secretary->gameObject());
  // The step carries out the destruction, and with it the unsubscribing, before the handlers are
  // counted.
  tw.Step();
  EXPECT_EQ(ads->initCompletedEvent.Count(), adListeners);
  EXPECT_EQ(consentModule->initCompletedEvent.Count(), consentListeners);
  EXPECT_EQ(values->InitCompleted().Count(), 0u);
  EXPECT_EQ(ads->rewarded.Count(), 0u);
  // Now the signals that a bridge waits for are fired, together with the reward of the ad asked
  // for earlier. A handler that survived would call a destroyed object, request a banner, report a
  // start or trip ADD_FAILURE.
  ads->Complete();
  consentModule->Complete();
  values->LoadAB();
  ads->Reward();
  EXPECT_TRUE(ads->calls.size() == 1u && ads->calls[0] == "ShowRewardedAd GetSkin") << ads->calls.size();
  EXPECT_TRUE(EventTexts(GameEventType::OnLevelStarted).empty());
}

TEST_F(BridgeTest, TheJudgeRoomReportsOnEveryLoadOfTheRemoteValues) {
  StartGame();
  auto* values = tw.world().CreateGameObject("ABTestControlles")->AddComponent<game::ABTestControlles>();
  // Consent is never completed in this test, so the reports below depend on the loaded values
  // alone.
  Bridge<SecretaryAnalytics>();
  EXPECT_TRUE(EventTexts(GameEventType::OnLevelStarted).empty());
  values->LoadAB();
  EXPECT_EQ(EventTexts(GameEventType::OnLevelStarted), (std::vector<std::string>{"1 0 secretaryUniqLevelID 1"}));
  values->LoadAB();
  EXPECT_EQ(EventTexts(GameEventType::OnLevelStarted).size(), 2u);
  // Loaded before the bridge was made: reported at once.
  Bridge<SecretaryAnalytics>("Later");
  // The third report is the new bridge's own; the first bridge adds none, since no further load
  // took place.
  EXPECT_EQ(EventTexts(GameEventType::OnLevelStarted).size(), 3u);
}

TEST_F(BridgeTest, NoThanksIsATrackingEventWithTheLevelParameter) {
  StartGame();
  consentModule->Complete();
  Bridge<PlixAnalytics>()->NoThanks();
  EXPECT_EQ(EventTexts(GameEventType::OnCustomTrackingEvent), (std::vector<std::string>{"noThanks uniqueLevelID 1"}));
}

TEST_F(BridgeTest, HidingTheBannerPutsTheWeb3WidgetsBack) {
  StartGame();
  ads->Complete();
  Bridge<PlixAnalytics>()->HideBanner();
  EXPECT_EQ(ads->calls.back(), "HideBannerAd");
  EXPECT_EQ(web3->calls.back(), "ResetStarlumeUI");
}

// Instance follows the latest bridge created even while the earlier one is still alive, so code
// that keeps an older pointer may hold a different bridge.
TEST_F(BridgeTest, TheNewestBridgeOfAKindIsItsInstance) {
  StartGame();
  auto* first = Bridge<PlixAnalytics>("First");
  EXPECT_EQ(PlixAnalytics::Instance(), first);
  auto* second = Bridge<PlixAnalytics>("Second");
  EXPECT_EQ(PlixAnalytics::Instance(), second);
}

}  // namespace
