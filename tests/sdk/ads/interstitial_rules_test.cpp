/*
 * Checks which interstitial requests the ad module lets through, and which log text and
 * notification a refused one leaves behind. Tests declare thresholds under which every rule
 * passes, change the few they are about, start the hub, bring about a state through game events,
 * tracking data and the clock, and then ask for an ad. The table-driven part covers one rule per
 * row; later tests cover contexts without rules, the module being off or not started, and the
 * override sets a player decision selects. The last part plays many visits under the shipped
 * defaults and checks the spacing of the ads shown.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <set>
#include <variant>

#include "engine/resources.h"
#include "sdk/data/tracking_data.h"
#include "tests/sdk/ads/ads_fixture.h"

namespace ads_test {
namespace {

using plix::core::GameEventType;
using testing::ElementsAre;
using testing::IsEmpty;

using RemoteValue = std::variant<bool, int, float, std::string>;

// Thresholds under which every rule lets an interstitial through once a level has started.
const std::map<std::string, RemoteValue>& PassingThresholds() {
  // The caps are 100 and not 0 because a cap rejects as soon as the count reaches it, so 0 would
  // refuse the first ad. The literal's type matters too: 0 goes to the int list, 0.0f to the float
  // list and false to the bool list.
  static const std::map<std::string, RemoteValue> values{
      {"secondsBeforeFirstInterstitialFirstSession", 0},
      {"secondsBeforeFirstInterstitial", 0},
      {"secondsNeededForNextInterstitial", 0},
      {"maxInterstitialsPerDay", 100},
      {"maxInterstitialPerSession", 100},
      {"delaySecondsAfterLevelFail", 0.0f},
      {"interstitialAfterLevel", 0},
      {"interstitialAdFrequency", 0},
      {"skipAfterRewarded", false},
      {"skipInterstitialBelowProgress", 0.0f},
      {"useMLConfigs", false},
  };
  return values;
}

// Starts the ad module with known thresholds and offers short forms of the game events. The using
// lines make protected fixture members public, because the states in the rule table are built by
// functions outside the class that get only a reference to the test.
class InterstitialRulesTest : public AdsTest {
 public:
  using AdsTest::ads;
  using AdsTest::Tracking;
  using AdsTest::Wait;

  // Declares the passing thresholds with `changed` in their place, and starts.
  void StartWith(const std::map<std::string, RemoteValue>& changed = {}) {
    // This is a copy, so a change made for one test does not leak into the shared static table.
    auto values = PassingThresholds();
    // The index operator replaces a threshold that is already there and adds one that is not, such
    // as "mlAdToleratorTrue".
    for (auto& [key, value] : changed) values[key] = value;
    // The visitor is compiled once per type in the variant, so each value reaches the Declare
    // overload for the type it was written with.
    for (auto& [key, value] : values) std::visit([this, &key](auto v) { Declare(key, v); }, value);
    provider->interstitialReady = true;
    // Declaring comes before the start and listening after it, so `heard` begins empty of anything
    // raised during the start.
    Start();
    ListenToEverything();
  }
  void LevelStarted(const std::string& level) { Dispatch(GameEventType::OnLevelStarted, {level}); }
  void LevelFailed(const std::string& level, const std::string& progress) {
    Dispatch(GameEventType::OnLevelFailed, {level, progress});
  }
  void LevelPassed(const std::string& level) { Dispatch(GameEventType::OnLevelPassed, {level}); }

 protected:
  std::vector<std::string> Rejections() const {
    std::vector<std::string> found;
    for (auto& line : heard) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      if (line.rfind("InterstitialAdRejected", 0) == 0) found.push_back(line);
    }
    return found;
  }
};

// One row of the rule table: the thresholds that differ from the passing ones, the state that
// breaks the rule, and the two texts expected. Leaving the other thresholds at their passing
// values ensures that the named rule is the one that rejects.
struct RuleCase {
  const char* name;
  std::map<std::string, RemoteValue> thresholds;
  // Brings about the state the rule rejects.
  std::function<void(InterstitialRulesTest&)> state;
  // The debug reason goes to the log behind the "[ShowInterstitialAd]" tag, while the reason ends
  // the rejection notification. The two are worded differently, so a change to one does not cover
  // the other.
  const char* debugReason;
  const char* reason;
};

// GoogleTest finds this function by the argument's namespace and prints the row's name in a
// failure message instead of the object's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class EachRuleTest : public InterstitialRulesTest, public testing::WithParamInterface<RuleCase> {};

// The steps the table's states are made of.
struct S {
  // Rows that call this and then wait 10 seconds expect a time since login of 10, so it has to
  // come before the wait.
  static void Continue(InterstitialRulesTest& t) { t.Tracking().ProcessAppContinue(); }
  static void Wait(InterstitialRulesTest& t, double seconds) { t.Wait(seconds); }
  // Records a show in the tracking data without asking for an ad. The counts and the time of the
  // last show move, while the provider's request list stays empty for the check at the end.
  static void Shown(InterstitialRulesTest& t) { t.Tracking().ProcessInterstitialShow(); }
  static void Start(InterstitialRulesTest& t, const char* level) { t.LevelStarted(level); }
  static void Fail(InterstitialRulesTest& t, const char* progress) { t.LevelFailed("5", progress); }
  // Reports a reward straight to the module, as if a rewarded ad had been watched, so no such ad
  // has to be loaded or shown.
  static void Rewarded(InterstitialRulesTest& t) { t.ads->CallbackRewardedAdRewarded("shop", "rewarded-unit"); }
};

TEST_P(EachRuleTest, RejectsItsStateWithBothTexts) {
  StartWith(GetParam().thresholds);
  GetParam().state(*this);
  // Drops what the start and the state logged, so the warning found below comes from the request
  // itself.
  tw.log().Clear();

  EXPECT_FALSE(ads->ShowInterstitialAd());

  EXPECT_TRUE(tw.log().Has(std::string("[AD MANAGEMENT] [ShowInterstitialAd] ") + GetParam().debugReason))
      << "no warning with the debug reason";
  // Exactly one line is expected, which also shows that checking stops at the rule that rejected.
  EXPECT_THAT(Rejections(),
              ElementsAre(std::string("InterstitialAdRejected Default interstitial-unit ") + GetParam().reason));
  // A refused request must end in the module and not reach the provider.
  EXPECT_THAT(provider->requests, IsEmpty());
}

// CaseName makes each row's name the last part of the test's name, so the names have to be unique
// and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    TheTenRules, EachRuleTest,
    testing::Values(
        RuleCase{"SecondsBeforeFirstInterstitialFirstSession",
                 {{"secondsBeforeFirstInterstitialFirstSession", 60}},
                 [](InterstitialRulesTest& t) {
                   // Ten seconds after the continue is less than the 60 required in the first
                   // session. The general login threshold stays at 0 and cannot reject.
                   S::Continue(t);
                   S::Wait(t, 10);
                   S::Start(t, "5");
                 },
                 "Time since login is not enough to show an interstitial ad for the first session. Time Since Login: "
                 "10 / MinTimeSinceLogin: 60",
                 "firstSession timeSinceLogin is not enough. timeSinceLogin: 10"},
        RuleCase{"SecondsBeforeFirstInterstitial",
                 {{"secondsBeforeFirstInterstitial", 30}},
                 [](InterstitialRulesTest& t) {
                   // The state is the same as in the row above, but the first-session threshold is
                   // now 0 and passes, so the general rule rejects 10 against 30.
                   S::Continue(t);
                   S::Wait(t, 10);
                   S::Start(t, "5");
                 },
                 "Time since login is not enough to show an interstitial ad. Time Since Login: 10 / "
                 "MinTimeSinceLogin: 30",
                 "timeSinceLogin is not enough. timeSinceLogin: 10"},
        RuleCase{"SecondsNeededForNextInterstitial",
                 {{"secondsNeededForNextInterstitial", 30}},
                 [](InterstitialRulesTest& t) {
                   // The wait follows the show because this rule counts from the last show: 5
                   // seconds against 30.
                   S::Shown(t);
                   S::Wait(t, 5);
                   S::Start(t, "5");
                 },
                 "Time since last interstitial is not enough to show an interstitial ad. Time Since Last "
                 "Interstitial: 5 / Min Time Between Interstitials: 30",
                 "timeSinceLastInterstitial is not enough. timeSinceLastInterstitial: 5"},
        RuleCase{"MaxInterstitialsPerDay",
                 {{"maxInterstitialsPerDay", 2}},
                 [](InterstitialRulesTest& t) {
                   // Two shows against a cap of 2 are already refused, so the cap is the number of
                   // ads allowed and not the first number refused.
                   S::Shown(t);
                   S::Shown(t);
                   S::Start(t, "5");
                 },
                 "Max interstitial count for this day is reached. Ads played: 2 / MaxInterstitials: 2",
                 "dailyMaxInterstitialCount reached. interstitialCount: 2"},
        RuleCase{"MaxInterstitialsPerSession",
                 {{"maxInterstitialPerSession", 1}},
                 [](InterstitialRulesTest& t) {
                   // One show fills the session cap of 1, while the daily cap of 100 leaves plenty
                   // of room and cannot be the one that rejects.
                   S::Shown(t);
                   S::Start(t, "5");
                 },
                 "Max interstitial count for this session is reached. Ads played: 1 / MaxInterstitials: 1",
                 "sessionMaxInterstitialCount reached. interstitialCount: 1"},
        RuleCase{"DelaySecondsAfterLevelFail",
                 {{"delaySecondsAfterLevelFail", 30.0f}},
                 [](InterstitialRulesTest& t) {
                   // The level is started again after the fail to show that a new start does not
                   // clear the time of the fail. Ten seconds are then too few against 30.
                   S::Start(t, "5");
                   S::Fail(t, "0.5");
                   S::Start(t, "5");
                   S::Wait(t, 10);
                 },
                 "Time since last level fail is not enough to show an interstitial ad. Time Since Last Level Fail: "
                 "10 / Min Delay After Level Fail: 30",
                 "timeSinceLastFail is not enough. timeSinceLastFail: 10"},
        RuleCase{"InterstitialAfterLevel",
                 {{"interstitialAfterLevel", 3}},
                 [](InterstitialRulesTest& t) { S::Start(t, "2"); },
                 "Cannot show interstitial ad before level 3. Current Level: 2",
                 "minLevelForInterstitial is not reached. lastPlayedLevel: 2"},
        RuleCase{"InterstitialAdFrequency",
                 {{"interstitialAdFrequency", 2}},
                 [](InterstitialRulesTest& t) {
                   // Two starts count as two games, and two are still too few for a frequency of
                   // 2. The count has to exceed the frequency, so the ad would need a third start.
                   S::Start(t, "5");
                   S::Start(t, "6");
                 },
                 "Not enough games played for next interstitial ad. Games Played Since Last Interstitial: 2 / Ad "
                 "Freq: 2",
                 "gamesPlayedSinceLastInterstitial is not enough. gamesPlayedSinceLastInterstitial: 2"},
        RuleCase{"SkipAfterRewarded",
                 {{"skipAfterRewarded", true}},
                 [](InterstitialRulesTest& t) {
                   S::Start(t, "5");
                   S::Rewarded(t);
                 },
                 "Player already watched a rewarded video, not showing interstitial.",
                 "skipAfterRewarded."},
        RuleCase{"SkipBelowProgress",
                 {{"skipInterstitialBelowProgress", 0.5f}},
                 [](InterstitialRulesTest& t) {
                   // The fail reports a progress of 0.2, below the 0.5 required. The delay after a
                   // fail is 0 here, so the fail alone does not hold the ad back.
                   S::Start(t, "5");
                   S::Fail(t, "0.2");
                 },
                 "Previous game progress is too low to show an interstitial ad. Last Progress: 0.2 / Progress "
                 "Threshold: 0.5",
                 "previousGameProgress is too low. previousGameProgress: 0.2"}),
    CaseName());

TEST_F(InterstitialRulesTest, PassingThresholdsLetTheInterstitialThrough) {
  StartWith();
  // One started level is needed even with a frequency of 0, since the number of games has to be
  // above it.
  LevelStarted("5");
  EXPECT_TRUE(ads->ShowInterstitialAd());
  EXPECT_THAT(Rejections(), IsEmpty());
}

TEST_F(InterstitialRulesTest, TheFirstFailingRuleWins) {
  // Level 2 breaks the level rule (2 is below 3), and the single game breaks the frequency rule (1
  // against 5). Only the level rule is reported, so reordering the rules would change the reason
  // and fail this test.
  StartWith({{"interstitialAfterLevel", 3}, {"interstitialAdFrequency", 5}, {"skipInterstitialBelowProgress", 0.5f}});
  LevelStarted("2");
  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_THAT(Rejections(), ElementsAre("InterstitialAdRejected Default interstitial-unit minLevelForInterstitial is "
                                        "not reached. lastPlayedLevel: 2"));
}

TEST_F(InterstitialRulesTest, AfterResumeAndInsteadOfRewardedRunNoRule) {
  // Both thresholds refuse a default request at level 1: the level is below 3, and a daily cap of
  // 0 is reached with no ad shown. The default check further down proves that they are in force.
  StartWith({{"interstitialAfterLevel", 3}, {"maxInterstitialsPerDay", 0}});
  LevelStarted("1");
  EXPECT_TRUE(ads->InterstitialAdReadyToShow(InterstitialAdContext::AfterResume));
  EXPECT_TRUE(ads->InterstitialAdReadyToShow(InterstitialAdContext::InsteadOfRewarded));
  EXPECT_FALSE(ads->InterstitialAdReadyToShow(InterstitialAdContext::Default));
  EXPECT_TRUE(ads->ShowInterstitialAd(InterstitialAdContext::AfterResume));
  // One request reaches the provider although three readiness checks came before it, so asking
  // about readiness sends nothing.
  EXPECT_THAT(provider->requests, ElementsAre("ShowInterstitialAd AfterResume"));
}

TEST_F(InterstitialRulesTest, AContextOutsideTheTableUsesTheDefaultRules) {
  StartWith({{"interstitialAfterLevel", 3}});
  LevelStarted("1");
  // The cast makes a context that none of the named ones matches. It has to fall back to the
  // default rules and not slip through without rules, so level 1 is refused against 3.
  EXPECT_FALSE(ads->ShowInterstitialAd(static_cast<InterstitialAdContext>(7)));
  EXPECT_EQ(Rejections().size(), 1u);
}

TEST_F(InterstitialRulesTest, WithNoThresholdDeclaredTheDailyCapOfZeroRejectsEveryInterstitial) {
  // StartWith is avoided because it would declare the passing thresholds. Without a declaration
  // the daily cap reads as 0, and a count of 0 already reaches it.
  provider->interstitialReady = true;
  Start();
  ListenToEverything();
  LevelStarted("5");
  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_THAT(Rejections(), ElementsAre("InterstitialAdRejected Default interstitial-unit dailyMaxInterstitialCount "
                                        "reached. interstitialCount: 0"));
}

TEST_F(InterstitialRulesTest, AdsOffRejectsWithAdManagementDisabled) {
  // The passing thresholds are declared by hand because StartWith starts with advertising on. With
  // every threshold passing, the switch is what is left to refuse the ad.
  for (auto& [key, value] : PassingThresholds()) std::visit([this, &key](auto v) { Declare(key, v); }, value);
  provider->interstitialReady = true;
  Start(/*advertisementEnabled=*/false);
  tw.log().Clear();
  std::string debug;
  std::string reason;
  // AfterResume is used because it runs no threshold rule. Its refusal shows that the switch is
  // looked at for such contexts too. Both texts come back through the last two arguments.
  EXPECT_FALSE(ads->CheckPlixSDKInterstitialRules(InterstitialAdContext::AfterResume, debug, reason));
  EXPECT_EQ(debug, "Ad Management Disabled, unable to show interstitial ad.");
  EXPECT_EQ(reason, "Ad Management Disabled");

  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_TRUE(
      tw.log().Has("[AD MANAGEMENT] [ShowInterstitialAd] Ad Management Disabled, unable to show interstitial ad."));
  EXPECT_THAT(provider->requests, IsEmpty());
}

TEST_F(InterstitialRulesTest, ARequestBeforeTheModuleHasStartedIsRejectedWithAReason) {
  provider->interstitialReady = true;
  // No step is reported, so the module has not completed its start. The provider is ready, which
  // leaves the module's own state as the reason for the refusal.
  Start(/*advertisementEnabled=*/true, /*reportSteps=*/false);
  ListenToEverything();
  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_TRUE(tw.log().Has(
      "[AD MANAGEMENT] [ShowInterstitialAd] The ad module has not started yet, unable to show interstitial ad."));
  EXPECT_THAT(Rejections(), ElementsAre("InterstitialAdRejected Default interstitial-unit adModuleNotStarted"));
  EXPECT_THAT(provider->requests, IsEmpty());
}

// Puts the player at level 2 with a base threshold of 3 and two override sets around it. The set
// with 1 lets the level pass and the set with 10 refuses it.
class AdToleratorOverridesTest : public InterstitialRulesTest {
 protected:
  // The tolerant set lowers the level threshold so that level 2 passes; the intolerant one raises it.
  void StartWithOverrideSets() {
    // The JSON texts are wrapped in std::string so that they are stored as text and cannot turn
    // into a bool on the way into the variant.
    StartWith({{"useMLConfigs", true},
               {"interstitialAfterLevel", 3},
               {"mlAdToleratorTrue", std::string(R"({"interstitialAfterLevel": 1})")},
               {"mlAdToleratorFalse", std::string(R"({"interstitialAfterLevel": 10})")}});
    LevelStarted("2");
    // The log counts in the tests cover what happens from here on.
    tw.log().Clear();
  }
};

TEST_F(AdToleratorOverridesTest, TwoChecksWithTheSameDecisionSwitchTheSetOnce) {
  // The decision is handed over before the module starts, so it is in place for the first check.
  ads->UseAdToleratorDecision([] { return true; });
  StartWithOverrideSets();
  EXPECT_TRUE(ads->InterstitialAdReadyToShow());
  EXPECT_TRUE(ads->ShowInterstitialAd());
  // The readiness check and the show both ask for the decision, but the set is switched when the
  // answer changes and not at each check.
  EXPECT_EQ(tw.log().Count("[AB Testing Manager] Changed ML overrides to AdToleratorTrue"), 1);
}

TEST_F(AdToleratorOverridesTest, AnIntolerantPlayerGetsTheOtherSet) {
  ads->UseAdToleratorDecision([] { return false; });
  StartWithOverrideSets();
  EXPECT_FALSE(ads->ShowInterstitialAd());
  // Level 2 would be refused under the base threshold of 3 as well, so the rejection alone does
  // not prove that the set changed; this log line does.
  EXPECT_EQ(tw.log().Count("[AB Testing Manager] Changed ML overrides to AdToleratorFalse"), 1);
  EXPECT_THAT(Rejections(), ElementsAre("InterstitialAdRejected Default interstitial-unit minLevelForInterstitial is "
                                        "not reached. lastPlayedLevel: 2"));
}

TEST_F(AdToleratorOverridesTest, AContextWithoutRulesStillSwitchesTheSet) {
  ads->UseAdToleratorDecision([] { return true; });
  StartWithOverrideSets();
  // The ad passes because this context has no rules, yet the set is switched on the way, so the
  // switch may not be tied to running the rules.
  EXPECT_TRUE(ads->ShowInterstitialAd(InterstitialAdContext::AfterResume));
  EXPECT_EQ(tw.log().Count("[AB Testing Manager] Changed ML overrides to AdToleratorTrue"), 1);
}

TEST_F(AdToleratorOverridesTest, WithoutAPlayerModelNoSetIsSwitchedAndTheWarningComesOnce) {
  // No decision function is given, so the base threshold of 3 stays in force and level 2 is
  // refused. Two checks follow, and the warning has to come once.
  StartWithOverrideSets();
  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_FALSE(ads->InterstitialAdReadyToShow());
  EXPECT_EQ(tw.log().Count("[AD MANAGEMENT] \"useMLConfigs\" is on but no player model decides"), 1);
  EXPECT_FALSE(tw.log().Contains("Changed ML overrides"));
}

TEST_F(AdToleratorOverridesTest, WithUseMLConfigsOffTheDecisionIsNotAsked) {
  int asked = 0;
  ads->UseAdToleratorDecision([&asked] {
    ++asked;
    return true;
  });
  // "useMLConfigs" keeps its passing value of false, so the counter has to stay at 0.
  StartWith({{"interstitialAfterLevel", 3}});
  LevelStarted("2");
  EXPECT_FALSE(ads->ShowInterstitialAd());
  EXPECT_EQ(asked, 0);
}

// The game's visits under the shipped A/B defaults. A visit reports two level starts, the judge room's and
// the case's, and asks for an interstitial as the judge room loads the case and again when the won case
// routes on; a bonus scene, after the wins the routing sends there, reports a third start and asks once
// more as it is left. The times are long enough that no time rule holds an interstitial back, so what
// paces them is the level and the frequency rule alone.
class ShippedInterstitialPaceTest : public InterstitialRulesTest {
 protected:
  void StartWithShippedDefaults() {
    auto shipped = engine::Resources::Load<plix::abtesting::ABTestingSettings>("Plix/ABTestingSettings");
    ASSERT_TRUE(shipped.ok()) << shipped.error();
    // Just the default lists are taken over. The fixture's settings object keeps its own step and
    // its place in the container.
    abSettings->_defaultBoolVariants = (*shipped)->_defaultBoolVariants;
    abSettings->_defaultFloatVariants = (*shipped)->_defaultFloatVariants;
    abSettings->_defaultIntVariants = (*shipped)->_defaultIntVariants;
    abSettings->_defaultStringVariants = (*shipped)->_defaultStringVariants;
    provider->interstitialReady = true;
    // A/B testing is off here, so the visits run under the defaults copied above.
    Start(true, true, false);
    Tracking().ProcessAppContinue();
  }
  // Asks as the game does; a shown interstitial is counted for the case numbers finished so far.
  void Ask(int casesDone) {
    // A refusal is a normal outcome here, since the test measures how often an ad gets through.
    if (!ads->ShowInterstitialAd()) return;
    // The fake provider reports no impression, so the show is recorded by hand. Without it the
    // counts and the time since the last ad would not move.
    Tracking().ProcessInterstitialShow();
    shownAfter.push_back(casesDone);
  }
  // Plays one case and, where asked, the bonus behind it. The first request counts the cases
  // before this one, and those after the win count this one too. Case 5 with a bonus asks at 4, 5
  // and 5.
  void PlayVisit(int number, bool bonusAfter) {
    LevelStarted(std::to_string(number));
    Wait(40);
    Ask(number - 1);
    LevelStarted(std::to_string(number));
    Wait(90);
    LevelPassed(std::to_string(number));
    Ask(number);
    if (!bonusAfter) return;
    // The bonus reports its asset's id, 1 to 4; 4 is the one the level rule lets through.
    LevelStarted("4");
    Wait(40);
    Ask(number);
  }

  // The number of finished cases at each ad shown. It cannot fall, because the visits are played
  // in rising order.
  std::vector<int> shownAfter;
};

TEST_F(ShippedInterstitialPaceTest, ANewPlayerMeetsAnInterstitialAtMostEverySecondCaseAndNoneBeforeTheThirdIsDone) {
  StartWithShippedDefaults();
  // The wins that are followed by a bonus scene, each adding a third start and a third request to
  // its visit.
  const std::set<int> bonusAfter{5, 9, 13, 17};
  for (int number = 1; number <= 18; ++number) PlayVisit(number, bonusAfter.count(number) != 0);

  // Guards against passing because no ads were shown at all, and stops the test before front()
  // would be called on an empty list.
  ASSERT_GE(shownAfter.size(), 5u) << "interstitials are still shown";
  EXPECT_GE(shownAfter.front(), 3);
  for (std::size_t i = 1; i < shownAfter.size(); ++i) {
    // Entries 3 and 5 give a gap of 2 and pass. Two ads at the same count give 0 and fail, so a
    // second ad within one visit is caught as well.
    EXPECT_GE(shownAfter[i] - shownAfter[i - 1], 2)
        << "interstitials after " << shownAfter[i - 1] << " and " << shownAfter[i] << " cases";
  }
}

}  // namespace
}  // namespace ads_test
