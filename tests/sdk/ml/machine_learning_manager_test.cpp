/*
 * Tests the machine learning module joined to the event, ad and backend parts through the hub.
 * Game events and ad callbacks go in; the tests read the records, the features computed from them
 * and the events the module sends. Two things are held back until a login: the 48-hour results,
 * which also need enough time since the installation, and the segments owed to each session start.
 * Restarted() gives a new module on the same store, and held-back work goes out in a frame, so the
 * tests step the world before they look. The last tests cover contexts and the settings installer.
 */
#include "sdk/ml/machine_learning_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/prefs.h"
#include "sdk/core/context_selector.h"
#include "sdk/events/integration_events.h"
#include "sdk/ml/ml_features_mvp.h"
#include "tests/sdk/ml/ml_fixture.h"
#include "tests/sdk/ml/ml_module_fixture.h"

namespace ml_test {
namespace {

using plix::ml::LevelState;
using plix::platform::BackendClient;

// Spelled out here, so a module that reads or writes another key, and thereby loses stored times,
// fails these tests.
constexpr const char* kInstallationKey = "plix_ml_module_installation_tstamp";

// Raises the backend client's login notice from a worker thread, as the client does.
void LoginNoticeFromAWorker() {
  // After join() the handlers have returned, so a caller can check at once what was done on the
  // worker and what was put off.
  std::thread([] { BackendClient::LoginSuccessfulEvent().Invoke(); }).join();
}

class ResultsTest : public ModuleTest {
 protected:
  // The kinds of the 48-hour results sent, in order.
  std::vector<GameEventType> Results() const {
    std::vector<GameEventType> kinds;
    // The events come back in the order they were sent, not in the order of this list, which names
    // the high value result before the ad churn one.
    for (const auto& event : EventsOf({GameEventType::OnHardcoreUserModelRan, GameEventType::OnHighValueUserModelRan,
                                       GameEventType::OnAdChurnFeaturesReadyToSend})) {
      kinds.push_back(event.kind);
    }
    return kinds;
  }
};

TEST_F(ModuleTest, AFreshStoreLogsNoDataAndKeepsOneRecordPerContainer) {
  // Unlike Start(), this leaves the module's own step open, so the loaded containers can be seen
  // while the init is incomplete.
  StartHub();
  EXPECT_TRUE(tw.log().Has("[ML] Total Data Size: 0"));
  // An empty store still gives each container one unused record, ready to be filled.
  EXPECT_EQ(ml->LevelCollectionContainer()->Collection()->Entries().size(), 1u);
  EXPECT_EQ(ml->SessionCollectionContainer()->Collection()->Entries().size(), 1u);
  EXPECT_EQ(ml->BannerAdCollectionContainer()->Collection()->Entries().size(), 1u);
  EXPECT_EQ(ml->InterstitialAdCollectionContainer()->Collection()->Entries().size(), 1u);
  EXPECT_EQ(ml->RewardedAdCollectionContainer()->Collection()->Entries().size(), 1u);
  EXPECT_FALSE(ml->IsInitCompleted()) << "the module waits for its step";
  EXPECT_EQ(plix::data::PlayerModelRecords::Get()->RecordCount(plix::data::PlayerModelContainer::Level), 1u)
      << "the data module reads the live containers";

  // The first start logged a size of 0, so the log is cleared before the restart. By then the
  // unused records are stored, and the size is no longer 0.
  tw.log().Clear();
  Restarted();
  EXPECT_EQ(tw.log().Count("[ML] Total Data Size: 0"), 0);
  EXPECT_TRUE(tw.log().Contains("[ML] Total Data Size: "));
}

TEST_F(ModuleTest, TheInstallationTimeIsWrittenOnceAndKept) {
  Start();
  auto installed = ml->InstallationTime();
  EXPECT_GE(installed, kInstalled);
  EXPECT_LT(installed, kInstalled + kMinute) << "the device clock's now when the step reported";
  EXPECT_EQ(engine::Prefs::GetString(kInstallationKey), std::to_string(installed));
  // Three days pass, so a restart that wrote the time anew would give another value.
  After(3 * kDay);
  EXPECT_EQ(Restarted()->InstallationTime(), installed);
  EXPECT_EQ(engine::Prefs::GetString(kInstallationKey), std::to_string(installed));
}

TEST_F(ModuleTest, AStoredInstallationTimeThatIsNotAnIntegerIsLoggedAndReplacedByNow) {
  Start();
  // The texts fail in different ways: 12abc has letters after its digits, 1.5 has a fraction, and
  // the last has twenty digits where the largest 64-bit value has nineteen.
  for (const char* stored : {"12abc", "1.5", "", "99999999999999999999"}) {
    SCOPED_TRACE(stored);
    engine::Prefs::SetString(kInstallationKey, stored);
    // Puts now a day past the time written in the previous round, so a module that kept that one
    // would fall below the lower bound.
    After(kDay);
    // Read before the restart because the module takes its own now during it; the minute in the
    // upper bound allows for the time between.
    auto now = engine::Clock::UtcNowUnixMilliseconds();
    auto restarted = Restarted();
    EXPECT_GE(restarted->InstallationTime(), now);
    EXPECT_LT(restarted->InstallationTime(), now + kMinute);
    EXPECT_EQ(engine::Prefs::GetString(kInstallationKey), std::to_string(restarted->InstallationTime()));
    EXPECT_TRUE(tw.log().Contains("[ML] The stored installation time \"" + std::string(stored) +
                                  "\" is not a decimal 64-bit integer; the installation time is now."));
  }
}

// An installation time no device clock gives (before 1970, or past the clock's last instant) would
// send the results at once, never, or overflow the wait: it is taken as now.
TEST_F(ResultsTest, AStoredInstallationTimeOutOfRangeIsLoggedAndReplacedByNow) {
  Start();
  // The results also wait for a login. Without this one, the last check of each round would pass
  // whatever the installation time.
  LogIn();
  // The two ends of the 64-bit range and the last millisecond before 1970.
  for (const char* stored : {"-9223372036854775808", "-1", "9223372036854775807"}) {
    SCOPED_TRACE(stored);
    engine::Prefs::SetString(kInstallationKey, stored);
    auto now = engine::Clock::UtcNowUnixMilliseconds();
    auto restarted = Restarted();
    EXPECT_GE(restarted->InstallationTime(), now);
    EXPECT_LT(restarted->InstallationTime(), now + kMinute);
    EXPECT_EQ(engine::Prefs::GetString(kInstallationKey), std::to_string(restarted->InstallationTime()));
    EXPECT_TRUE(tw.log().Has("[ML] The stored installation time " + std::string(stored) +
                             " under plix_ml_module_installation_tstamp is out of range; the installation time is "
                             "now."));
    // Runs one frame on the new module. With -1 kept as the installation time, the 48 hours would
    // be long over and the results would go out here.
    restarted->Update(0);
    EXPECT_TRUE(Results().empty());
  }
}

// Records whose times are at the ends of the 64-bit range (tests/fixtures/ml/extreme-times.json): the
// module starts, the records go on, and every feature reads as a number.
TEST_F(ModuleTest, RecordsWithTimesAtTheEndsOfTheRangeStartAndGiveEveryFeature) {
  // Has to come before Start(), which loads the records from the prefs.
  for (const auto& [key, text] : KeyedTexts("extreme-times.json")) engine::Prefs::SetString(key, text);
  Start();
  LogIn();
  StartSession(2);
  Level(4, LevelState::Success);
  Interstitial(true);
  After(kDay);
  // Walks the enum by number, so it counts on keys without gaps between these two. A key added
  // after the last one is not covered until the end moves.
  for (int key = static_cast<int>(Key::ScoreUpto); key <= static_cast<int>(Key::PadChurnNoReturnMax); ++key) {
    auto value = MLFeaturesMVP::GetFeatureValue(static_cast<Key>(key));
    EXPECT_TRUE(std::isfinite(value)) << engine::EnumName(static_cast<Key>(key)) << " " << value;
  }
  EXPECT_EQ(ml->LevelCollectionContainer()->Collection()->Entries().size(), 4u);
  EXPECT_TRUE(tw.log().Contains("out of range"));
}

TEST_F(ResultsTest, NothingIsSentBeforeFortyEightHours) {
  Start();
  LogIn();
  // The login is in place and frames run, so the missing hour is what holds the results back.
  At(ml->InstallationTime() + 47 * kHour);
  tw.Step(3);
  EXPECT_TRUE(Results().empty());
}

TEST_F(ResultsTest, TheFirstFrameAfterFortyEightHoursSendsTheResultsOnceInOrder) {
  Start();
  LogIn();
  // Moving the clock sends nothing by itself; the results go out from a frame, so it takes the
  // Step() below.
  At(ml->InstallationTime() + 48 * kHour - 1);
  EXPECT_TRUE(Results().empty());
  tw.Step();
  EXPECT_EQ(Results(), (std::vector<GameEventType>{GameEventType::OnHardcoreUserModelRan,
                                                   GameEventType::OnAdChurnFeaturesReadyToSend,
                                                   GameEventType::OnHighValueUserModelRan}));
  auto hardcore = TextsOf(GameEventType::OnHardcoreUserModelRan);
  ASSERT_EQ(hardcore.size(), 1u);
  EXPECT_EQ(hardcore[0].size(), 55u);
  // No ad was shown here, and the six features read 0.
  EXPECT_EQ(TextsOf(GameEventType::OnAdChurnFeaturesReadyToSend)[0],
            (std::vector<std::string>{"0", "0", "0", "0", "0", "0"}));
  // The marks lie in the prefs and so outlast the module object, which matters for the restart
  // below.
  EXPECT_EQ(engine::Prefs::GetInt("plix_ml_module_hardcore_user_sent"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("plix_ml_module_high_value_user_sent"), 1);

  tw.Step(3);
  EXPECT_EQ(Results().size(), 3u) << "never again";
  // Results() looks at all events collected so far, so the three already sent have to go before
  // the restart is checked.
  events.clear();
  auto restarted = Restarted();
  restarted->Update(1.0f / 60);
  EXPECT_TRUE(Results().empty()) << "not after a restart either";
}

TEST_F(ResultsTest, WithoutALoginNothingIsSentUntilOne) {
  Start();
  // A day past the 48 hours, so just the login is missing. The results are not lost: the first
  // step after it sends them.
  At(ml->InstallationTime() + 72 * kHour);
  tw.Step(3);
  EXPECT_TRUE(Results().empty());
  LogIn();
  tw.Step();
  EXPECT_EQ(Results().size(), 3u);
}

TEST_F(ModuleTest, ASessionStartWhileLoggedInSendsTheSegmentsBeforeTheSessionRecordStarts) {
  Start();
  LogIn();
  // Starts as true, so the check below also fails if the handler is not called.
  bool startedAtDispatch = true;
  // Runs inside the dispatch of the session start below and so sees the last session record as it
  // stands when the segments go out: still unused.
  gameEvents->SubscribeGameEvent(GameEventType::OnAdChurnerSegmentAssignmentReady, [&](const plix::core::EventData&) {
    auto time = ml->SessionCollectionContainer()->Collection()->LastEntry()->GetDetail<plix::ml::TimeDetail>();
    startedAtDispatch = time->IsStarted();
  });
  gameEvents->DispatchGameEvent(GameEventType::OnSessionStart, TextArray{"2.0.0", "77", std::to_string(kInstalled)});
  auto segments = TextsOf(GameEventType::OnAdChurnerSegmentAssignmentReady);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0], (std::vector<std::string>{"False", "False", "0", "0"}));
  EXPECT_FALSE(startedAtDispatch);
  EXPECT_TRUE(
      ml->SessionCollectionContainer()->Collection()->LastEntry()->GetDetail<plix::ml::TimeDetail>()->IsStarted());
}

TEST_F(ModuleTest, SessionStartsBeforeTheLoginEachSendTheSegmentsOnceOnTheMainThreadAfterIt) {
  Start();
  // Each start is owed its own segments, so two sends are expected after the login, not one.
  for (std::int64_t id : {1, 2}) {
    gameEvents->DispatchGameEvent(GameEventType::OnSessionStart,
                                  TextArray{"2.0.0", std::to_string(id), std::to_string(kInstalled)});
  }
  tw.Step(2);
  EXPECT_TRUE(TextsOf(GameEventType::OnAdChurnerSegmentAssignmentReady).empty());

  LogIn();
  LoginNoticeFromAWorker();
  // The notice has been handled on the worker by now, but the sending waits for a frame on the
  // main thread.
  EXPECT_TRUE(TextsOf(GameEventType::OnAdChurnerSegmentAssignmentReady).empty()) << "not on the worker";
  tw.Step(2);
  EXPECT_EQ(TextsOf(GameEventType::OnAdChurnerSegmentAssignmentReady).size(), 2u);

  // A later login, as after an expired session, does not send them again.
  LoginNoticeFromAWorker();
  LoginNoticeFromAWorker();
  tw.Step(2);
  EXPECT_EQ(TextsOf(GameEventType::OnAdChurnerSegmentAssignmentReady).size(), 2u);
  // The event is reached through the class and outlives a module, so a subscription left behind by
  // a waiting session start would run again at the next login.
  EXPECT_EQ(BackendClient::LoginSuccessfulEvent().Count(), 1u) << "only the hub's own subscription stays";
}

TEST_F(ModuleTest, TheGameEventsThroughTheEventModuleDriveTheLevelAndSessionRecords) {
  Start();
  auto& game = gameEvents->IntegrationEvents();
  gameEvents->DispatchGameEvent(GameEventType::OnSessionStart, TextArray{"2.0.0", "5", std::to_string(kInstalled)});
  game.StartLevel(3, 10);
  After(kMinute);
  game.FinishLevel(true, 3, 10);
  game.StartLevel(4, 10);
  After(kMinute);
  game.FinishLevel(false, 4, 10);
  game.StartLevel(4, 10);
  game.ResumeLevel(4, 0.5f, plix::events::ResumeLevelSource::RewardedVideo);

  // Level 3 was passed and level 4 failed once; the second start of level 4 is still running but
  // counts as an attempt, which makes 3.
  EXPECT_EQ(plix::ml::MLFeaturesMVP::LevelsCompletedUpto(), 1);
  EXPECT_EQ(plix::ml::MLFeaturesMVP::LevelsFailedUpto(), 1);
  EXPECT_EQ(plix::ml::MLFeaturesMVP::LevelsAttemptedUpto(), 3);
  auto running = ml->LevelCollectionContainer()->Collection()->LastEntry();
  // The resume by rewarded video marks the running record, not the failed one before it.
  EXPECT_TRUE(running->GetDetail<plix::ml::LevelDetail>()->_retried);
  auto session = ml->SessionCollectionContainer()->Collection()->LastEntry();
  EXPECT_EQ(session->GetDetail<plix::ml::IdentifierDetail>()->EntryID(), 5);

  gameEvents->DispatchGameEvent(GameEventType::OnSessionPause,
                                TextArray{"2.0.0", "5", std::to_string(kInstalled + 3 * kMinute)});
  // session still refers to the live record, so the pause shows without another lookup.
  EXPECT_EQ(session->GetDetail<plix::ml::TimeDetail>()->PausedAt().size(), 1u);
}

TEST_F(ModuleTest, TheAdCallbacksThroughTheAdModuleDriveTheAdRecords) {
  Start();
  // The callbacks follow an ad's life in order: request, load, trigger, impression, click,
  // dismissal. The number after the placement is the revenue: 0.5 comes back from
  // InterstitialRevenueUpto().
  ads->CallbackInterstitialAdRequested("Default", "interstitial-unit", "k:v");
  ads->CallbackInterstitialAdLoaded("Default", "interstitial-unit");
  ads->CallbackInterstitialAdTriggered("Default", "interstitial-unit");
  ads->CallbackInterstitialAdImpression("Default", "Network A", "placement", 0.5, "interstitial-unit", 1);
  ads->CallbackInterstitialAdClicked("Default", "interstitial-unit");
  ads->CallbackInterstitialAdDismissed("Default", "interstitial-unit");
  ads->CallbackRewardedAdRequested("rewarded-unit", "k:v");
  ads->CallbackRewardedAdLoaded("rewarded-unit");
  ads->CallbackRewardedAdTriggered("TryAgain", "rewarded-unit");
  ads->CallbackRewardedAdImpression("TryAgain", "Network B", "placement", 1.0, "rewarded-unit", 0);
  ads->CallbackRewardedAdRewarded("TryAgain", "rewarded-unit");
  ads->CallbackBannerAdRequested("banner-unit", "k:v");
  ads->CallbackBannerAdLoaded("banner-unit");
  ads->CallbackBannerAdImpression("Network C", "bottom", 0.25, "banner-unit", 0);
  ads->CallbackBannerAdClicked(true, "banner-unit");

  EXPECT_EQ(plix::ml::MLFeaturesMVP::InterstitialCountUpto(), 1);
  EXPECT_EQ(plix::ml::MLFeaturesMVP::RewardedCountUpto(), 1);
  EXPECT_FLOAT_EQ(plix::ml::MLFeaturesMVP::InterstitialRevenueUpto(), 0.5f);
  EXPECT_FLOAT_EQ(plix::ml::MLFeaturesMVP::RewardedRevenueUpto(), 1.0f);
  EXPECT_FLOAT_EQ(plix::ml::MLFeaturesMVP::BannerRevenueUpto(), 0.25f);
  // One rewarded ad that was not dismissed gives 1 of 1; its dismissal further down brings this to
  // 0.
  EXPECT_FLOAT_EQ(plix::ml::MLFeaturesMVP::ProbabilityOfRewardedAdChurn(), 1.0f) << "the rewarded ad was not closed";
  // Unlike a level's finish, a dismissal appends no unused record, so the closed ad is still the
  // last entry.
  auto interstitial = ml->InterstitialAdCollectionContainer()->Collection()->LastEntry();
  auto* ad = interstitial->GetDetail<plix::ml::AdvertisementDetail>().get();
  EXPECT_EQ(ad->AdState(), plix::ml::AdState::Dismissed);
  EXPECT_TRUE(ad->Clicked());
  EXPECT_EQ(ad->NetworkName(), "Network A");

  // The callbacks that close the other lifecycles.
  ads->CallbackRewardedAdClicked("TryAgain", "rewarded-unit");
  ads->CallbackRewardedAdDismissed("TryAgain", "rewarded-unit");
  EXPECT_FLOAT_EQ(plix::ml::MLFeaturesMVP::ProbabilityOfRewardedAdChurn(), 0.0f);
  // Each request opens a record of its own: the first ends as failed to load and the second as
  // expired, which fixes the order checked at the end.
  ads->CallbackRewardedAdRequested("rewarded-unit", "k:v");
  ads->CallbackRewardedAdFailed("rewarded-unit", "no fill");
  ads->CallbackRewardedAdRequested("rewarded-unit", "k:v");
  ads->CallbackRewardedAdLoaded("rewarded-unit");
  ads->CallbackRewardedAdExpired("rewarded-unit");
  ads->CallbackInterstitialAdRequested("Default", "interstitial-unit", "k:v");
  ads->CallbackInterstitialAdFailed("Default", "interstitial-unit", "no fill");
  ads->CallbackInterstitialAdRequested("Default", "interstitial-unit", "k:v");
  ads->CallbackInterstitialAdLoaded("Default", "interstitial-unit");
  ads->CallbackInterstitialAdExpired("Default", "interstitial-unit");
  ads->CallbackBannerAdFailed("banner-unit", "no fill");
  auto states = [](const auto& container) {
    std::vector<plix::ml::AdState> found;
    for (const auto& entry : container->Collection()->Entries()) {
      // The word template is needed because the type of entry depends on the lambda's parameter;
      // without it the angle bracket would be read as a comparison.
      found.push_back(entry->template GetDetail<plix::ml::AdvertisementDetail>()->AdState());
    }
    return found;
  };
  using plix::ml::AdState;
  auto rewarded = states(ml->RewardedAdCollectionContainer());
  auto interstitials = states(ml->InterstitialAdCollectionContainer());
  // Guards end()[-2] below: a failed ASSERT stops the test, while an EXPECT would go on and read
  // before the first element.
  ASSERT_GE(rewarded.size(), 2u);
  ASSERT_GE(interstitials.size(), 2u);
  EXPECT_EQ(rewarded.end()[-2], AdState::LoadingFailed);
  EXPECT_EQ(rewarded.back(), AdState::Expired);
  EXPECT_EQ(interstitials.end()[-2], AdState::LoadingFailed);
  EXPECT_EQ(interstitials.back(), AdState::Expired);
}

TEST_F(ModuleTest, WithoutAnAdModuleTheAdRecordsAreNotFollowedAndTheModuleStillStarts) {
  // Has to happen before Start(), where the module looks for the ad module.
  tw.container().Unbind<plix::core::IAdManager>();
  Start();
  EXPECT_TRUE(tw.log().Contains("[ML] There is no ad module; the ad records are not followed."));
  EXPECT_TRUE(ml->IsInitCompleted());
}

TEST(MachineLearningContexts, OnlyBaseIsTheModulesContext) {
  testing_support::TestWorld tw;
  // The platform names are refused too: Base is the name to use on either platform.
  for (auto [context, known] : {std::pair{"Base", true}, {"Android", false}, {"IOS", false}, {"", false}}) {
    SCOPED_TRACE(context);
    EXPECT_EQ(MachineLearningManager::IsValidContext(context), known);
    EXPECT_EQ(MachineLearningManager::IsCurrentContext(context), known);
  }
}

TEST(MachineLearningInstaller, BindsItsSettingsOnlyForAContextItServes) {
  testing_support::TestWorld tw;
  // The flag is static and shared by the whole process, so a value left by another test would make
  // the outcome depend on the test order. It is reset at the end for the same reason.
  plix::core::MachineLearningSettingsInstaller::InstalledFlag() = false;
  tw.world().BeginBatch();
  auto* selector = tw.world().CreateGameObject("Selector")->AddComponent<plix::core::ContextSelector>();
  // Selects Base for the ml-module key; the installer binds when its own context keys match this
  // choice.
  selector->options = {{{"ml-module", "Base"}}, {}, {}};
  tw.world().EndBatch();
  auto settings = std::make_shared<MachineLearningSettings>();
  plix::core::MachineLearningSettingsInstaller installer;
  installer.SetSettings<MachineLearningSettings, plix::core::IMachineLearningSettings>(settings);

  // The refused attempt must leave nothing bound, and the same installer has to work afterwards
  // with a matching key.
  installer.ContextKeys({"Android"});
  installer.InstallBindings(tw.container());
  EXPECT_FALSE(tw.container().HasBinding<plix::core::IMachineLearningSettings>());

  installer.ContextKeys({"Base"});
  installer.InstallBindings(tw.container());
  // The interface and the concrete type both lead to the one object passed in.
  EXPECT_EQ(tw.container().Resolve<plix::core::IMachineLearningSettings>(), settings);
  EXPECT_EQ(tw.container().Resolve<MachineLearningSettings>(), settings);
  plix::core::MachineLearningSettingsInstaller::InstalledFlag() = false;
}

}  // namespace
}  // namespace ml_test
