/*
 * Sends model values through a login answer and checks how the player models turn them into
 * probabilities, verdicts and event payloads. A test starts the module, plays levels or
 * interstitials to build up the features, logs in with a configuration and then reads the models.
 * The hardcore and high-value models weigh features in a logistic function, while the ad-tolerator
 * and serial-churner models compare three features with thresholds. Without a configuration every
 * model value reads as 0.
 */
#include "sdk/ml/user_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/ml/ml_features_mvp.h"
#include "tests/sdk/ml/ml_module_fixture.h"

namespace ml_test {
namespace {

// A float, so that std::pow stays in float as well: the expected probability is compared with
// EXPECT_EQ, which leaves no room for a difference in rounding.
constexpr float kE = 2.71828182845904523536f;

// Gives the keys 0 to 30 a different value each, so a lookup that reads a neighbour's field shows
// up.
std::vector<std::pair<Key, double>> EveryKey(double first) {
  std::vector<std::pair<Key, double>> values;
  for (int key = 0; key < 31; ++key) values.emplace_back(static_cast<Key>(key), first + key);
  return values;
}

TEST_F(ModuleTest, GetCoefFindsEveryValueByItsNameAndNothingOutsideTheKeys) {
  Start();
  // 32 different values: the intercept 99, then 100 + the key's number.
  auto model = Model(EveryKey(100), 99);
  for (int key = 0; key < 31; ++key) {
    EXPECT_EQ(ml->GetCoef(model, static_cast<Key>(key)), 100.0f + static_cast<float>(key))
        << engine::EnumName(static_cast<Key>(key));
  }
  EXPECT_EQ(plix::ml::GetIntercept(model), 99.0f);
  // The last key is 30; a number on either side of the range gives 0 and does not fail.
  EXPECT_EQ(ml->GetCoef(model, static_cast<Key>(31)), 0);
  EXPECT_EQ(ml->GetCoef(model, static_cast<Key>(-1)), 0);
}

TEST_F(ModuleTest, TheFirstConfigurationOfTheAnswerIsReadWhateverItsContext) {
  Start();
  MLConfig first;
  first.__set_stdDevLevelDuration(7);
  MLConfig second;
  second.__set_stdDevLevelDuration(9);
  // The contexts are deliberately out of alphabetical order: a sorted map would put "alpha" first
  // and give 9, so 7 shows that the order of the answer is kept.
  LogIn({{"zeta", first}, {"alpha", second}});
  EXPECT_EQ(MLFeaturesMVP::MLConfiguration().stdDevLevelDuration, 7);
}

TEST_F(ModuleTest, WithoutALoginOrWithAnEmptyMapTheConfigurationIsAllZero) {
  Start();
  // The round without a login has to come first, as both rounds share one started module.
  for (bool loggedIn : {false, true}) {
    SCOPED_TRACE(loggedIn ? "a login answer without configurations" : "no login");
    if (loggedIn) LogIn();
    auto configuration = MLFeaturesMVP::MLConfiguration();
    EXPECT_EQ(configuration.stdDevLevelDuration, 0);
    EXPECT_EQ(configuration.avgLevelDurationAllUsersPerLevel, 0);
    for (const auto* model : {&configuration.Hardcore, &configuration.HighValue, &configuration.AdTolerator,
                              &configuration.SerialChurner}) {
      EXPECT_EQ(plix::ml::GetIntercept(*model), 0);
      for (int key = 0; key < 31; ++key) EXPECT_EQ(ml->GetCoef(*model, static_cast<Key>(key)), 0);
    }
    EXPECT_EQ(ml->HardcoreUserModel()->Exponent(), 0);
    // An exponent of 0 gives 1 / (1 + 1) = 0.5, so a model without values is undecided rather than
    // at 0.
    EXPECT_EQ(ml->HardcoreUserModel()->Probability(), 0.5f);
    EXPECT_EQ(ml->HighValueUserModel()->Probability(), 0.5f);
    // No interstitial was played and the count threshold is 0; the comparison is strict, so 0 over
    // 0 fails for both threshold models.
    EXPECT_FALSE(ml->AdToleratorModel()->IsAdTolerator());
    EXPECT_FALSE(ml->SerialChurnerModel()->IsSerialChurner());
  }
}

TEST_F(ModuleTest, AnInterceptOfTwoWithZeroCoefficientsGivesTheLogisticOfTwo) {
  Start();
  MLConfig config;
  config.__set_Hardcore(Model({}, 2));
  config.__set_HighValue(Model({}, 2));
  LogIn(config);
  // The exponent is the negated sum of intercept and weighted features. Here e^-2 is about 0.1353,
  // and 1 / 1.1353 is about 0.8808.
  EXPECT_EQ(ml->HardcoreUserModel()->Exponent(), -2.0f);
  EXPECT_NEAR(ml->HardcoreUserModel()->Probability(), 0.8808f, 1e-4);
  EXPECT_EQ(ml->HighValueUserModel()->Probability(), ml->HardcoreUserModel()->Probability());
}

TEST_F(ModuleTest, OneCoefficientWeighsItsFeatureInFloat) {
  Start();
  StartSession();
  for (int level = 1; level <= 3; ++level) Level(level, LevelState::Success);
  MLConfig config;
  config.__set_Hardcore(Model({{Key::LevelsCompletedUpto, 0.35}}, -2));
  LogIn(config);

  // Three completed levels at 0.35 add 1.05 to -2, so the sum is -0.95, the exponent 0.95 and the
  // probability about 0.279. The arithmetic is in float to match the model's result exactly.
  float sum = -2.0f;
  sum += 0.35f * 3.0f;
  float expected = 1.0f / (std::pow(kE, -sum) + 1.0f);
  EXPECT_EQ(ml->HardcoreUserModel()->Exponent(), -sum);
  EXPECT_EQ(ml->HardcoreUserModel()->Probability(), expected);
  EXPECT_EQ(ml->HighValueUserModel()->Probability(), 0.5f) << "the high-value model has its own values";
}

TEST_F(ModuleTest, TheLogisticPayloadIsTheProbabilityThenEachFeaturesNameAndValue) {
  Start();
  StartSession();
  Level(4, LevelState::Success);
  auto parameters = ml->HardcoreUserModel()->EventParameters();
  // One probability plus a name and a value for each of the 27 keys from 0 to 26. The name of a
  // key stands at 1 + 2 * key and its value right after it; keys 27 to 30 are not in this payload.
  ASSERT_EQ(parameters.size(), 55u);
  EXPECT_EQ(parameters[0], "0.5");
  for (int key = 0; key <= 26; ++key) {
    EXPECT_EQ(parameters[1 + 2 * key], engine::EnumName(static_cast<Key>(key)));
  }
  EXPECT_EQ(parameters[1], "ScoreUpto");
  EXPECT_EQ(parameters[53], "TotalRevenueUpto");
  // The feature counts completed levels: level 4 is the only one played, so the value is 1, not 4.
  EXPECT_EQ(parameters[2 + 2 * static_cast<int>(Key::LevelsCompletedUpto)], "1");
  EXPECT_EQ(parameters[2 + 2 * static_cast<int>(Key::LevelDurationUpto)], "60000");
  EXPECT_EQ(ml->HighValueUserModel()->EventParameters().size(), 55u);
}

TEST_F(ModuleTest, EveryLogisticEvaluationReportsTheTotalRevenueOncePerRead) {
  Start();
  // Drops what Start() raised, so the counts below come from the model reads alone.
  events.clear();
  ml->HardcoreUserModel()->Probability();
  EXPECT_EQ(TextsOf(GameEventType::OnCustomTrackingEvent).size(), 1u);
  ml->HardcoreUserModel()->EventParameters();
  // Reading a model has a side effect: Probability() raised one event, and EventParameters() adds
  // two.
  EXPECT_EQ(TextsOf(GameEventType::OnCustomTrackingEvent).size(), 3u) << "the probability and the values";
}

TEST_F(ModuleTest, AValueThatIsNotFiniteIsLoggedAndReadAsZero) {
  Start();
  StartSession();
  Level(1, LevelState::Success);
  MLConfig config;
  config.__set_Hardcore(
      Model({{Key::LevelsReachedUpto, std::numeric_limits<double>::quiet_NaN()}, {Key::LevelsCompletedUpto, 1e300}},
            std::numeric_limits<double>::infinity()));
  config.__set_AdTolerator(Model({{Key::InterstitialCountUpto, -std::numeric_limits<double>::infinity()}}));
  LogIn(config);

  // With the intercept and both coefficients read as 0 the exponent is 0, which gives 0.5.
  EXPECT_EQ(ml->HardcoreUserModel()->Probability(), 0.5f);
  for (const auto& text : ml->HardcoreUserModel()->EventParameters()) {
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
  EXPECT_FALSE(ml->AdToleratorModel()->IsAdTolerator());
  EXPECT_TRUE(tw.log().Contains("[ML] The model value LevelsReachedUpto is not a finite number; it is read as 0."));
  EXPECT_TRUE(tw.log().Contains("[ML] The model value LevelsCompletedUpto is not a finite number"));
  EXPECT_TRUE(tw.log().Contains("[ML] The model value intercept is not a finite number"));
  EXPECT_TRUE(tw.log().Contains("[ML] The model value InterstitialCountUpto is not a finite number"));
}

struct ThresholdCase {
  const char* name;
  int interstitials;
  // How many of the interstitials are left rather than closed; Play() takes them from the front.
  int left;
  // The model's thresholds: the interstitial count, the churn and the no-return probability.
  double count, churn, noReturn;
  bool expected;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

// Both suites share the case type but need a fixture class each, since a table of cases is bound
// to a suite by its class name.
class AdToleratorTest : public ModuleTest, public testing::WithParamInterface<ThresholdCase> {};
class SerialChurnerTest : public ModuleTest, public testing::WithParamInterface<ThresholdCase> {};

// Plays the interstitials and lets 20 minutes pass without starting a session, so a left
// interstitial counts as one the player did not return from.
void Play(ModuleTest& t, const ThresholdCase& c) {
  t.Start();
  for (int i = 0; i < c.interstitials; ++i) t.Interstitial(/*left=*/i < c.left);
  t.After(20 * kMinute);
}

// Four closed interstitials: churn 0, no return 0.
const ThresholdCase kToleratorCases[] = {
    {"FourOverThreeWithAllClausesHeld", 4, 0, 3, 0.5, -0.5, true},
    {"ThreeInterstitialsAreNotOverThree", 3, 0, 3, 0.5, -0.5, false},
    {"AChurnNotBelowItsThresholdFails", 4, 0, 3, 0, -0.5, false},
    {"ANoReturnNotAboveItsThresholdFails", 4, 0, 3, 0.5, 0, false},
};

// The verdict needs count > threshold, churn < threshold and no return > threshold. The first case
// meets all three with 4 > 3, 0 < 0.5 and 0 > -0.5; each later case makes exactly one pair equal,
// so a comparison that accepted equality would fail here.
TEST_P(AdToleratorTest, HoldsOnlyWhenEveryStrictComparisonHolds) {
  const auto& c = GetParam();
  Play(*this, c);
  MLConfig config;
  config.__set_AdTolerator(Model(
      {{Key::InterstitialCountUpto, c.count}, {Key::PadChurnMax, c.churn}, {Key::PadChurnNoReturnMin, c.noReturn}}));
  LogIn(config);
  EXPECT_EQ(ml->AdToleratorModel()->IsAdTolerator(), c.expected);
  auto parameters = ml->AdToleratorModel()->EventParameters();
  // The payload is the verdict followed by three name and value pairs. It is compared letter for
  // letter, so renaming a parameter breaks this test.
  EXPECT_EQ(parameters,
            (plix::ml::Texts{c.expected ? "True" : "False", "intersitial_count", std::to_string(c.interstitials),
                             "p_int_ad_churn", "0", "p_int_ad_churn_no_return", "0"}));
}

INSTANTIATE_TEST_SUITE_P(Thresholds, AdToleratorTest, testing::ValuesIn(kToleratorCases),
                         [](const testing::TestParamInfo<ThresholdCase>& info) { return info.param.name; });

// One of four interstitials left and never followed by a session: churn 0.25, no return 1.
const ThresholdCase kChurnerCases[] = {
    {"FourOverThreeWithAllClausesHeld", 4, 1, 3, 0.2, 1.5, true},
    {"ThreeInterstitialsAreNotOverThree", 3, 1, 3, 0.2, 1.5, false},
    {"AChurnNotAboveItsThresholdFails", 4, 1, 3, 0.25, 1.5, false},
    {"ANoReturnNotBelowItsThresholdFails", 4, 1, 3, 0.2, 1, false},
};

// The churn limits point the other way from the ad tolerator's: churn 1/4 = 0.25 must be above its
// threshold and no return 1/1 = 1 below its own. Each failing case again sets one pair equal.
TEST_P(SerialChurnerTest, HoldsOnlyWhenEveryStrictComparisonHolds) {
  const auto& c = GetParam();
  Play(*this, c);
  MLConfig config;
  config.__set_SerialChurner(Model(
      {{Key::InterstitialCountUpto, c.count}, {Key::PadChurnMin, c.churn}, {Key::PadChurnNoReturnMax, c.noReturn}}));
  LogIn(config);
  EXPECT_EQ(ml->SerialChurnerModel()->IsSerialChurner(), c.expected);
  auto parameters = ml->SerialChurnerModel()->EventParameters();
  ASSERT_EQ(parameters.size(), 7u);
  EXPECT_EQ(parameters[0], c.expected ? "True" : "False");
  // With three interstitials the churn is 1/3, written with seven digits. That is still above 0.2,
  // so only the count fails in that case.
  EXPECT_EQ(parameters[4], c.interstitials == 4 ? "0.25" : "0.3333333");
  EXPECT_EQ(parameters[6], "1");
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SerialChurnerTest, testing::ValuesIn(kChurnerCases),
                         [](const testing::TestParamInfo<ThresholdCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ml_test
