/*
 * Exercises the decisions AdManager takes before it passes a request to the ad provider. Tests set
 * the readiness flags of the fixture's provider and dispatch game events, which feed the manager's
 * level, games count, progress and fail time. Two records are then compared: provider->requests
 * holds what reached the provider, and heard holds what the listeners were told. Several tests
 * depend on one being filled while the other stays empty. Declared values have to be in place
 * before Start, which StartPassing takes care of. The last test stands apart and loads the shipped
 * settings asset.
 */
#include <gmock/gmock.h>

#include "engine/resources.h"
#include "sdk/data/advertisement_data.h"
#include "tests/sdk/ads/ads_fixture.h"

namespace ads_test {
namespace {

using plix::core::GameEventType;
using plix::data::AdvertisementData;
using testing::ElementsAre;
using testing::IsEmpty;

// The two literals join into one line without a break, which is how the log is searched for it.
constexpr const char* kInvalidContext =
    "[AD MANAGEMENT] [ShowRewardedAd] Given context string is invalid. Should only have alphanumeric characters, '-' "
    "or '_' in it. Fallback to \"default\".";

// The ad module with thresholds that let every interstitial through once a level has started.
class AdManagerTest : public AdsTest {
 protected:
  // Zeros remove the waiting times and the frequency rule, and limits of 100 are out of reach for
  // these short tests. The level threshold stays at 3 on purpose: starting level 1 is the one way
  // left to make the rules refuse.
  void StartPassing(bool insteadOfRewarded = true) {
    for (auto key : {"secondsBeforeFirstInterstitialFirstSession", "secondsBeforeFirstInterstitial",
                     "secondsNeededForNextInterstitial", "interstitialAdFrequency"}) {
      Declare(key, 0);
    }
    Declare("maxInterstitialsPerDay", 100);
    Declare("maxInterstitialPerSession", 100);
    Declare("interstitialAfterLevel", 3);
    Declare("showInterstitialInsteadOfRewarded", insteadOfRewarded);
    // Comes after the declarations, so the module starts with these values and not with its
    // defaults.
    Start();
    ListenToEverything();
  }
  // Each call also raises the count of games played since the last interstitial by one, which the
  // tests below rely on.
  void LevelStarted(const std::string& level) { Dispatch(GameEventType::OnLevelStarted, {level}); }
};

TEST_F(AdManagerTest, TheStartCompletesOnceWhenTheModuleStepReports) {
  int completed = 0;
  // Subscribed before Start, so a completion raised during the start would be counted as well.
  ads->InitCompleted().Subscribe([&completed] { ++completed; });
  // Holding the step reports back makes the state in between visible: the start is requested but
  // not completed, and there is no configuration yet.
  Start(/*advertisementEnabled=*/true, /*reportSteps=*/false);
  EXPECT_TRUE(ads->IsInitRequested());
  EXPECT_FALSE(ads->IsInitCompleted());
  EXPECT_EQ(ads->AdConfiguration(), nullptr);
  // The provider holds the settings weakly, and lock() gives a shared pointer to compare. It has
  // them before the module step reports.
  EXPECT_EQ(provider->settings.lock(), adSettings);

  ReportAdStep();
  // Extra frames after the report, so that a second completion would raise the count to 2.
  tw.Step(3);
  EXPECT_EQ(completed, 1);
  EXPECT_NE(ads->AdConfiguration(), nullptr);
  EXPECT_EQ(ads->GetInitializationStep(), adStep);
}

TEST_F(AdManagerTest, ContextsAreAndroidAndIOSAndTheRunningPlatformIsCurrent) {
  EXPECT_TRUE(AdManager::IsValidContext("Android"));
  EXPECT_TRUE(AdManager::IsValidContext("IOS"));
  EXPECT_FALSE(AdManager::IsValidContext("Base"));
  // The tests run as Android, so "IOS" is a valid context without being the current one.
  EXPECT_TRUE(AdManager::IsCurrentContext("Android"));
  EXPECT_FALSE(AdManager::IsCurrentContext("IOS"));
  EXPECT_EQ(AdManager::ModuleKey, "advertisement-module");
}

TEST_F(AdManagerTest, NotReadyRejectsWithAdProviderNotReadyAndKeepsTheGamesCount) {
  StartPassing();
  LevelStarted("5");
  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_TRUE(tw.log().Has("[AD MANAGEMENT] Interstitial Ad is not ready."));
  EXPECT_THAT(heard, ElementsAre("InterstitialAdRejected Default interstitial-unit adProviderNotReady"));
  // Only an interstitial that is shown resets the count. After a refusal the one level started
  // still counts.
  EXPECT_EQ(ads->GamesPlayedSinceLastInterstitial(), 1);
  EXPECT_THAT(provider->requests, IsEmpty());
}

TEST_F(AdManagerTest, AShownInterstitialResetsTheGamesCountAndIsTriggeredBeforeItIsShown) {
  StartPassing();
  provider->interstitialReady = true;
  LevelStarted("5");
  LevelStarted("6");
  std::vector<std::string> heardAtShow;
  // Runs at the moment the provider gets the request and copies what has been heard so far.
  // Looking at heard only after the call could not tell whether the trigger came before or after
  // the show.
  provider->onRequest = [this, &heardAtShow](const std::string&) { heardAtShow = heard; };

  EXPECT_TRUE(ads->ShowInterstitialAd());
  // Two levels had been counted. The show puts the count back to 0, and level 7 then starts it
  // again at 1.
  EXPECT_EQ(ads->GamesPlayedSinceLastInterstitial(), 0);
  EXPECT_THAT(heardAtShow, ElementsAre("InterstitialAdTriggered Default interstitial-unit"));
  EXPECT_THAT(provider->requests, ElementsAre("ShowInterstitialAd Default"));

  LevelStarted("7");
  EXPECT_EQ(ads->GamesPlayedSinceLastInterstitial(), 1);
}

TEST_F(AdManagerTest, AReadinessTestRaisesNothingAndCountsNothing) {
  StartPassing();
  LevelStarted("5");
  EXPECT_FALSE(ads->InterstitialAdReadyToShow());
  EXPECT_TRUE(
      tw.log().Has("[AD MANAGEMENT] [InterstitialAdReadyToShow] Ad provider is not ready to show an interstitial ad."));
  provider->interstitialReady = true;
  EXPECT_TRUE(ads->InterstitialAdReadyToShow());
  LevelStarted("1");
  // The provider is ready, but level 1 lies below the threshold of 3, so the rules answer this
  // time and not the provider.
  EXPECT_FALSE(ads->InterstitialAdReadyToShow());
  EXPECT_TRUE(tw.log().Has(
      "[AD MANAGEMENT] [InterstitialAdReadyToShow] Cannot show interstitial ad before level 3. Current Level: 1"));
  EXPECT_THAT(heard, IsEmpty());
  // Levels 5 and 1 were both counted. None of the three questions reset the count, not even the
  // one answered with yes.
  EXPECT_EQ(ads->GamesPlayedSinceLastInterstitial(), 2);
}

// The context given, the one the provider must receive, and whether the fallback warning is
// expected. Losing some characters is not invalid; only a context with nothing left is.
struct ContextCase {
  const char* name;
  const char* given;
  const char* shown;
  bool invalid;
};

void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

class RewardedContextTest : public AdManagerTest, public testing::WithParamInterface<ContextCase> {};

TEST_P(RewardedContextTest, IsCleanedBeforeTheRewardedAdIsShown) {
  StartPassing();
  provider->rewardedReady = true;
  ads->ShowRewardedAd(GetParam().given);
  EXPECT_THAT(provider->requests, ElementsAre(std::string("ShowRewardedAd ") + GetParam().shown));
  // Invalid cases must warn exactly once and the others not at all, so a silently cleaned context
  // such as "level5" is covered too.
  EXPECT_EQ(tw.log().Count(kInvalidContext), GetParam().invalid ? 1 : 0);
}

// The two escapes are the UTF-8 bytes of one accented letter. Both go, and so does the space,
// which leaves "Shp2". The escape ends before the "p" because that is not a hex digit. "-!?" loses
// everything and becomes "default", just as the empty text does.
INSTANTIATE_TEST_SUITE_P(Contexts, RewardedContextTest,
                         testing::Values(ContextCase{"Plain", "Open_Paid_Dialog", "Open_Paid_Dialog", false},
                                         ContextCase{"Hyphens", "level-5", "level5", false},
                                         ContextCase{"SpacesAndAccents", "Sh\xC3\xB6p 2", "Shp2", false},
                                         ContextCase{"OnlyPunctuation", "-!?", "default", true},
                                         ContextCase{"Empty", "", "default", true}),
                         CaseName());

TEST_F(AdManagerTest, WithoutARewardedAdAnInterstitialStandsInWithoutRulesOrTrigger) {
  StartPassing();
  provider->interstitialReady = true;
  LevelStarted("1");  // below the level threshold: the rules would reject
  ads->ShowRewardedAd("shop");
  // The provider is given the context "InsteadOfRewarded" and not "shop", so an interstitial shown
  // this way can be told from a regular one.
  EXPECT_THAT(provider->requests, ElementsAre("ShowInterstitialAd InsteadOfRewarded"));
  EXPECT_TRUE(tw.log().Has("[MAX AD PROVIDER] Showing Interstitial instead of Rewarded Ad"));
  EXPECT_THAT(heard, IsEmpty());
  // A regular interstitial would have reset this to 0. One shown in place of a rewarded ad leaves
  // the count alone.
  EXPECT_EQ(ads->GamesPlayedSinceLastInterstitial(), 1);
}

TEST_F(AdManagerTest, WithoutAnyAdNothingIsShown) {
  StartPassing();
  ads->ShowRewardedAd("shop");
  EXPECT_TRUE(tw.log().Has("[MAX AD PROVIDER] Interstitial not ready to show instead of Rewarded Ad"));
  EXPECT_THAT(provider->requests, IsEmpty());
  // No rejection is raised either, so a caller learns of this outcome only from the log.
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(AdManagerTest, WithTheFallbackOffNothingIsShownAndNothingLogged) {
  StartPassing(/*insteadOfRewarded=*/false);
  provider->interstitialReady = true;
  // Cleared so that the search for "Rewarded Ad" below covers this one call and not the start.
  tw.log().Clear();
  ads->ShowRewardedAd("shop");
  EXPECT_THAT(provider->requests, IsEmpty());
  EXPECT_FALSE(tw.log().Contains("Rewarded Ad"));
}

struct ReadinessCase {
  const char* name;
  bool rewardedReady;
  bool insteadOfRewarded;
  bool interstitialReady;
  bool expected;
};

void PrintTo(const ReadinessCase& c, std::ostream* os) { *os << c.name; }

class RewardedReadinessTest : public AdManagerTest, public testing::WithParamInterface<ReadinessCase> {};

// The expected answer is: rewarded ready, or the switch on and an interstitial ready. In
// "FallbackOff" an interstitial is ready but the switch is off, so the answer is no; in
// "FallbackNotReady" it is the other way round.
TEST_P(RewardedReadinessTest, AnswersFromBothAdTypesAndTheFallbackSwitch) {
  StartPassing(GetParam().insteadOfRewarded);
  provider->rewardedReady = GetParam().rewardedReady;
  provider->interstitialReady = GetParam().interstitialReady;
  EXPECT_EQ(ads->RewardedAdReadyToShow(), GetParam().expected);
  EXPECT_THAT(provider->requests, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedReadinessTest,
                         testing::Values(ReadinessCase{"RewardedReady", true, false, false, true},
                                         ReadinessCase{"FallbackReady", false, true, true, true},
                                         ReadinessCase{"FallbackOff", false, false, true, false},
                                         ReadinessCase{"FallbackNotReady", false, true, false, false}),
                         [](const testing::TestParamInfo<ReadinessCase>& info) {
                           // gtest takes only letters, digits and underscores in these names and
                           // wants them unique, so the name field has to keep to that.
                           return std::string(info.param.name);
                         });

TEST_F(AdManagerTest, WithAdsOffShowsNothingButHidesTheBannerAndAnswersConsent) {
  // Ready on purpose, so the negative answer further down can only come from ads being off.
  provider->rewardedReady = true;
  provider->applicability = ConsentApplicability::True;
  Start(/*advertisementEnabled=*/false);
  ads->ShowRewardedAd("shop");
  ads->ShowBannerAd();
  ads->HideBannerAd();
  EXPECT_FALSE(ads->RewardedAdReadyToShow());
  EXPECT_EQ(ads->IsConsentApplicable(), ConsentApplicability::True);
  // Hiding is let through even with ads off, so a banner that is already up can still be taken
  // down. The show requests never reached the provider.
  EXPECT_THAT(provider->requests, ElementsAre("HideBannerAd"));
  EXPECT_TRUE(tw.log().Has("[AD MANAGEMENT] Ad Management Disabled, unable to show rewarded ad."));
  EXPECT_TRUE(tw.log().Has("[AD MANAGEMENT] Ad Management Disabled, unable to show banner ad."));
}

TEST_F(AdManagerTest, TheBannerGoesToTheProviderAndItsVisibilityReachesTheListeners) {
  StartPassing();
  ads->ShowBannerAd(BannerPosition::TopCenter, 320, 50);
  // Plays the provider's report that the banner became visible. The listeners hear of visibility
  // from this report and not from the show request itself.
  provider->visibility.Invoke(true);
  ads->HideBannerAd();
  provider->visibility.Invoke(false);
  EXPECT_THAT(provider->requests, ElementsAre("ShowBannerAd TopCenter 320 50", "HideBannerAd"));
  EXPECT_THAT(heard, ElementsAre("BannerVisibilityChanged True", "BannerVisibilityChanged False"));
}

TEST_F(AdManagerTest, TheLastFailTimeTakesEffectAtTheNextLevelStartOnly) {
  StartPassing();
  auto before = ads->LastFailTime();
  Dispatch(GameEventType::OnLevelFailed, {"4", "0.25"});
  // Read without a wait after the dispatch, so it equals the time the manager noted and can be
  // compared exactly below.
  auto failedAt = engine::Clock::UtcNow();
  EXPECT_EQ(ads->CurrentProgressLevel(), 0.25f);
  // The failure is only noted so far. The old value stays in force until a level starts.
  EXPECT_EQ(ads->LastFailTime(), before);

  // Moves the clock on, so that the time of the failure and the time of the next level start
  // differ and cannot be confused.
  Wait(5);
  LevelStarted("4");
  EXPECT_EQ(ads->LastFailTime(), failedAt);

  Dispatch(GameEventType::OnLevelPassed, {"4"});
  EXPECT_EQ(ads->CurrentProgressLevel(), 1.0f);
  Wait(5);
  LevelStarted("5");
  // The passed level left no new fail time behind, so this start must not replace the value with
  // its own time.
  EXPECT_EQ(ads->LastFailTime(), failedAt);
}

// The data sent with the start and with the failure of a level, and the level and progress
// expected from them.
struct LevelDataCase {
  const char* name;
  plix::core::EventData started;
  plix::core::EventData failed;
  int level;
  float progress;
};

void PrintTo(const LevelDataCase& c, std::ostream* os) { *os << c.name; }

class LevelDataTest : public AdManagerTest, public testing::WithParamInterface<LevelDataCase> {};

TEST_P(LevelDataTest, UnreadableNumbersTakeTheirStandIns) {
  StartPassing();
  // Dispatched directly because some payloads are absent or hold an absent entry, which the string
  // parameter of LevelStarted could not express.
  gameEvents->DispatchGameEvent(GameEventType::OnLevelStarted, GetParam().started);
  gameEvents->DispatchGameEvent(GameEventType::OnLevelFailed, GetParam().failed);
  // The level comes from the start event alone: in "NotANumber" the failure carries a readable
  // "12", yet the level stays at 2147483647.
  EXPECT_EQ(ads->LastPlayedLevel(), GetParam().level);
  EXPECT_EQ(ads->CurrentProgressLevel(), GetParam().progress);
}

// An unreadable level becomes 2147483647, the largest 32-bit integer, and an unreadable progress
// becomes 1. Each falls back by itself: in "CommaDecimal" the level 3 is read, while "0,5" is not
// taken as a number because only a point separates decimals.
INSTANTIATE_TEST_SUITE_P(Cases, LevelDataTest,
                         testing::Values(LevelDataCase{"Readable", plix::core::TextArray{"12"},
                                                       plix::core::TextArray{"12", "0.75"}, 12, 0.75f},
                                         LevelDataCase{"NotANumber", plix::core::TextArray{"twelve"},
                                                       plix::core::TextArray{"12", "most"}, 2147483647, 1.0f},
                                         LevelDataCase{"NoData", std::nullopt, std::nullopt, 2147483647, 1.0f},
                                         LevelDataCase{"MissingEntries", plix::core::TextArray{std::nullopt},
                                                       plix::core::TextArray{"12"}, 2147483647, 1.0f},
                                         LevelDataCase{"CommaDecimal", plix::core::TextArray{"3"},
                                                       plix::core::TextArray{"3", "0,5"}, 3, 1.0f}),
                         [](const testing::TestParamInfo<LevelDataCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(AdManagerTest, ARewardDuringTheLevelIsRememberedUntilTheNextLevelStarts) {
  StartPassing();
  LevelStarted("5");
  // This context marks a reward earned through an interstitial shown in place of a rewarded ad. It
  // sets the same status as a rewarded ad does, with an extra log line.
  ads->CallbackRewardedAdRewarded("InsteadOfRewarded", "interstitial-unit");
  EXPECT_TRUE(ads->CurrentRewardedWatchStatus());
  EXPECT_TRUE(tw.log().Has("[AD MANAGEMENT] Rewarded status setted by Interstitial Ad"));
  LevelStarted("6");
  EXPECT_FALSE(ads->CurrentRewardedWatchStatus());
  ads->CallbackRewardedAdRewarded("shop", "rewarded-unit");
  EXPECT_TRUE(ads->CurrentRewardedWatchStatus());
  // Still one: the reward with the context "shop" set the status without adding the interstitial
  // line.
  EXPECT_EQ(tw.log().Count("[AD MANAGEMENT] Rewarded status setted by Interstitial Ad"), 1);
}

TEST_F(AdManagerTest, ASessionStartResetsThePrioritiesAndImpressionCounts) {
  StartPassing();
  // A reference to the live record, so the reset made by the manager is seen through it.
  auto& record = *dataModule->GetAdData()->Data();
  using Type = AdvertisementData::AdType;
  for (auto type : {Type::BannerAd, Type::RewardedAd, Type::InterstitialAd}) {
    // Values other than the reset ones, so the checks below fail if nothing is reset. The priority
    // goes back to -1 and the impression count to 0.
    record.SetPriority(type, 3);
    record.SetAdImpressionCount(type, 4);
  }
  Dispatch(GameEventType::OnSessionStart, {"1"});
  for (auto type : {Type::BannerAd, Type::RewardedAd, Type::InterstitialAd}) {
    EXPECT_EQ(record.GetPriorty(type), -1) << engine::EnumName(type);
    EXPECT_EQ(record.GetAdImpressionCount(type), 0) << engine::EnumName(type);
  }
}

TEST(AdSettingsAsset, TheShippedSettingsHoldTheAdUnitsTheKeyAndTheModuleStep) {
  testing_support::TestWorld tw;
  // Drops what earlier tests may have loaded, so the settings come from the asset itself.
  engine::Resources::ClearCache();
  auto settings = engine::Resources::Load<AdSettings>(AdSettings::AssetPath);
  ASSERT_TRUE(settings.ok()) << settings.error();
  auto& s = **settings;
  EXPECT_EQ(s._moduleInitializationStep, "AdManagerInitializationStep");
  EXPECT_EQ(s.providerFactoryKey, "max");
  // Only checks that the values are filled in, so replacing an ad unit or a token does not break
  // the test, while leaving one blank does.
  for (auto& value : {s.interstitialAdID, s.rewardedAdID, s.bannerAdID, s.appLovinSDKKey, s._adjustIAPToken,
                      s._adjustSubscriptionToken, s._adjustPrePermissionPromptToken, s._adjustApplePopupToken}) {
    EXPECT_FALSE(value.empty());
  }
}

}  // namespace
}  // namespace ads_test
