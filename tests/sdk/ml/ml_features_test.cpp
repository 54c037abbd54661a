/*
 * Checks the figures that MLFeaturesMVP derives from the stored level, session, advertisement and
 * purchase records. A table of cases pairs a builder, which makes records through the fixture's
 * helpers while moving the test clock, with the values then expected. One parametrised test starts
 * the module, sets the clock, runs the builder and reads the listed keys. Separate tests cover
 * revenue totals and their tracking events, keys outside the enum, and the installation time. The
 * clock at the moment of reading is part of the input, so a builder's last clock move matters as
 * much as its records.
 */
#include "sdk/ml/ml_features_mvp.h"

#include <gtest/gtest.h>

#include <functional>

#include "sdk/data/game_data.h"
#include "sdk/data/record_services.h"
#include "sdk/data/tracking_data.h"
#include "tests/sdk/ml/ml_module_fixture.h"

namespace ml_test {
namespace {

// One row of the table. `expected` names just the keys the case is about, so a key left out is not
// checked.
struct FeatureCase {
  const char* name;
  std::function<void(ModuleTest&)> build;
  std::vector<std::pair<Key, float>> expected;
};

// googletest finds this by argument-dependent lookup and prints the case's name in its messages.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

// Both numbers are milliseconds, on the same scale as the durations passed to `Level`.
MLConfig Scoring(int averagePerLevel, int deviation) {
  MLConfig config;
  config.__set_avgLevelDurationAllUsersPerLevel(averagePerLevel);
  config.__set_stdDevLevelDuration(deviation);
  return config;
}

// Ten levels passed in the first session, read `days` after that session started.
std::function<void(ModuleTest&)> TenLevelsRead(double days) {
  // Captures `days` by value because the returned function runs long after this call has ended.
  return [days](ModuleTest& t) {
    t.StartSession();
    for (int level = 1; level <= 10; ++level) t.Level(level, LevelState::Success);
    // An absolute time, so the ten minutes that the levels themselves took do not shift the
    // reading: 2.5 days gives kInstalled + 216,000,000 ms.
    t.At(kInstalled + static_cast<std::int64_t>(days * kDay));
  };
}

// Without records the features are not simply zero: the levels reached start at 1 and the daily
// average at 0.5, as the first case pins down.
const FeatureCase kCases[] = {
    {"NoRecords",
     [](ModuleTest&) {},
     {{Key::ScoreUpto, 0},
      {Key::LevelsAttemptedUpto, 0},
      {Key::LevelsFailedUpto, 0},
      {Key::LevelsCompletedUpto, 0},
      {Key::LevelsReachedUpto, 1},
      {Key::InterstitialCountUpto, 0},
      {Key::RewardedCountUpto, 0},
      {Key::LevelDurationUpto, 0},
      {Key::AvgDailyLevelsUpto, 0.5f},
      {Key::H1_Playtime, 0},
      {Key::PadChurnMax, 0},
      {Key::PadChurnNoReturnMin, 0},
      {Key::TotalRevenueUpto, 0}}},
    {"Level5PassedTwiceAndLevel6FailedOnce",
     [](ModuleTest& t) {
       // Two different levels are reached by three attempts of a minute each. The average expected
       // is 3 minutes / 2 = 1.5 minutes, so the sum is not divided by the number of attempts.
       t.StartSession();
       t.Level(5, LevelState::Success);
       t.Level(5, LevelState::Success);
       t.Level(6, LevelState::Failed);
     },
     {{Key::LevelsReachedUpto, 2},
      {Key::LevelsCompletedUpto, 2},
      {Key::LevelsFailedUpto, 1},
      {Key::LevelsAttemptedUpto, 3},
      {Key::LevelsChurnedUpto, 0},
      {Key::LevelDurationUpto, 3 * kMinute},
      {Key::AvgLevelDurationUpto, 1.5f * kMinute}}},
    {"AChurnedLevelIsAttemptedAndReached",
     [](ModuleTest& t) {
       // A churned level ends through ChurnAtLevel instead of FinishLevel, yet it must still count
       // as attempted and reached.
       t.StartSession();
       t.Level(7, LevelState::Churned);
     },
     {{Key::LevelsChurnedUpto, 1}, {Key::LevelsAttemptedUpto, 1}, {Key::LevelsReachedUpto, 1}}},
    {"InstalledTwoAndAHalfDaysAgoRoundsToTwoDays", TenLevelsRead(2.5), {{Key::AvgDailyLevelsUpto, 5}}},
    {"InstalledThreeAndAHalfDaysAgoRoundsToFourDays", TenLevelsRead(3.5), {{Key::AvgDailyLevelsUpto, 2.5f}}},
    {"InstalledLessThanADayAgoCountsAsOneDay", TenLevelsRead(0.4), {{Key::AvgDailyLevelsUpto, 10}}},
    {"LevelsFallInTheWindowTheirStartIsIn",
     [](ModuleTest& t) {
       // The starts lie at 30 minutes, 1 hour, 2 hours and 30 hours. The one at exactly 1 hour
       // belongs to the second window, which therefore has two plays but one completed level,
       // since that play failed.
       t.StartSession();
       // The first element spells out std::pair because the element type is deduced from it; the
       // bare braces after it then convert to that type.
       for (auto [after, outcome] : {std::pair{30 * kMinute, LevelState::Success},
                                     {kHour, LevelState::Failed},
                                     {2 * kHour, LevelState::Success},
                                     {30 * kHour, LevelState::Success}}) {
         t.At(kInstalled + after);
         t.Level(1, outcome);
       }
     },
     {{Key::H1_GamePlays, 1},
      {Key::H1_CompletedLevels, 1},
      {Key::H1_Playtime, kMinute},
      {Key::H1_24_GamePlays, 2},
      {Key::H1_24_CompletedLevels, 1},
      {Key::H1_24_Playtime, 2 * kMinute},
      {Key::D1_GamePlays, 1},
      {Key::D1_CompletedLevels, 1},
      {Key::D1_Playtime, kMinute}}},
    {"ALeftInterstitialFollowedByASessionAMinuteLaterIsLeftAndReturned",
     [](ModuleTest& t) {
       // The advertisement is never dismissed, and a session starts one minute later, so it counts
       // as left but not as left without a return. The last minute lets time pass after the
       // session's start before the reading.
       t.Interstitial(/*left=*/true);
       t.After(kMinute);
       t.StartSession();
       t.After(kMinute);
     },
     {{Key::InterstitialCountUpto, 1},
      {Key::PadChurnMin, 1},
      {Key::PadChurnMax, 1},
      {Key::PadChurnNoReturnMin, 0},
      {Key::PadChurnNoReturnMax, 0}}},
    {"ALeftInterstitialWithoutALaterSessionDidNotReturn",
     [](ModuleTest& t) {
       // The second interstitial is closed normally, so one of two was left and the maximum is 1 /
       // 2 = 0.5. No session follows in the 20 minutes, hence the no-return figure.
       t.Interstitial(/*left=*/true);
       t.Interstitial();
       t.After(20 * kMinute);
     },
     {{Key::InterstitialCountUpto, 2}, {Key::PadChurnMax, 0.5f}, {Key::PadChurnNoReturnMin, 1}}},
    {"AZeroDeviationGivesNoScore",
     [](ModuleTest& t) {
       // The deviation is the score's divisor, so zero has to give a score of 0 rather than an
       // infinity. The plain difference, 130,000 - 100,000 = 30,000 ms, is still reported.
       t.LogIn(Scoring(100'000, 0));
       t.StartSession();
       t.Level(1, LevelState::Success, 130'000);
     },
     {{Key::ScoreUpto, 0}, {Key::LevelTimeDifferenceUpto, 30'000}}},
    {"TheScoreIsTheMeanDurationAgainstEveryonesInDeviations",
     [](ModuleTest& t) {
       // (130,000 - 100,000) / 20,000 = 1.5 deviations.
       t.LogIn(Scoring(100'000, 20'000));
       t.StartSession();
       t.Level(1, LevelState::Success, 130'000);
     },
     {{Key::ScoreUpto, 1.5f}}},
    {"TheScoreIsLimitedToThreeDeviations",
     [](ModuleTest& t) {
       // (1,000,000 - 100,000) / 20,000 would be 45 deviations, which is cut to 3.
       t.LogIn(Scoring(100'000, 20'000));
       t.StartSession();
       t.Level(1, LevelState::Success, 1'000'000);
     },
     {{Key::ScoreUpto, 3}}},
};

class FeaturesTest : public ModuleTest, public testing::WithParamInterface<FeatureCase> {};

// The clock is set after `Start`, so that the offsets in the table count from kInstalled whatever
// start-up did to the time.
TEST_P(FeaturesTest, AreComputedFromTheRecords) {
  Start();
  At(kInstalled);
  GetParam().build(*this);
  for (auto [key, value] : GetParam().expected) {
    // The comparison allows the few units of rounding that float arithmetic brings. The key's name
    // is added to the message because one case reads many keys.
    EXPECT_FLOAT_EQ(MLFeaturesMVP::GetFeatureValue(key), value) << engine::EnumName(key);
  }
}

// The case's name becomes part of the test's name, so names in the table must be unique and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Records, FeaturesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FeatureCase>& info) { return info.param.name; });

// The four amounts are sums of powers of two, so float holds them exactly: 0.25 + 0.5 + 1 + 2 =
// 3.75.
TEST_F(ModuleTest, RevenuesAddTheAdPricesAndThePurchasesAndEveryTotalIsReported) {
  Start();
  ReportDataStep();
  auto banners = ml->BannerAdCollectionContainer();
  banners->AdRequested("banner-unit");
  banners->AdLoaded();
  banners->AdImpression("Network", "bottom", 0.25, 0);
  Interstitial(false, 0.5);
  auto rewarded = ml->RewardedAdCollectionContainer();
  rewarded->AdRequested("rewarded-unit");
  rewarded->AdLoaded();
  rewarded->AdTriggered("TryAgain");
  rewarded->AdImpression("Network", "reward", 1.0, 0);
  dataModule->GetTracking()->Data()->AddIAPRevenue(2);

  EXPECT_FLOAT_EQ(MLFeaturesMVP::BannerRevenueUpto(), 0.25f);
  EXPECT_FLOAT_EQ(MLFeaturesMVP::InterstitialRevenueUpto(), 0.5f);
  EXPECT_FLOAT_EQ(MLFeaturesMVP::RewardedRevenueUpto(), 1.0f);
  EXPECT_FLOAT_EQ(MLFeaturesMVP::IAPRevenueUpto(), 2.0f);
  // Drops what start-up and the records above dispatched, leaving just the events of the two reads
  // that follow, one direct and one by key.
  events.clear();
  EXPECT_FLOAT_EQ(MLFeaturesMVP::TotalRevenueUpto(), 3.75f);
  EXPECT_FLOAT_EQ(MLFeaturesMVP::GetFeatureValue(Key::TotalRevenueUpto), 3.75f);
  auto reported = TextsOf(GameEventType::OnCustomTrackingEvent);
  ASSERT_EQ(reported.size(), 2u) << "one tracking event per read";
  EXPECT_EQ(reported[0], (std::vector<std::string>{"Total_Revenue_Changed", "RevenueUpTo", "3.75"}));

  // A read after a change sees it.
  Interstitial(false, 0.125);
  // 3.75 + 0.125 = 3.875, which a total remembered from the earlier reads would miss.
  EXPECT_FLOAT_EQ(MLFeaturesMVP::TotalRevenueUpto(), 3.875f);
  EXPECT_EQ(MLFeaturesMVP::InterstitialCountUpto(), 2);
}

// A session and a level are recorded first, so the zeros come from the key and not from an empty
// store.
TEST_F(ModuleTest, AKeyOutsideTheFeaturesReadsAsZero) {
  Start();
  StartSession();
  Level(1, LevelState::Success);
  EXPECT_EQ(MLFeaturesMVP::GetFeatureValue(static_cast<Key>(31)), 0);
  EXPECT_EQ(MLFeaturesMVP::GetFeatureValue(static_cast<Key>(-1)), 0);
}

// The clock moves on an hour after the session starts, which tells the stored start apart from the
// current time.
TEST_F(ModuleTest, TheInstallationTimeIsTheFirstSessionsStartElseNow) {
  Start();
  At(kInstalled + kHour);
  EXPECT_EQ(MLFeaturesMVP::GetInstallationTime(), kInstalled + kHour) << "no session yet: now";
  StartSession();
  At(kInstalled + 2 * kHour);
  EXPECT_EQ(MLFeaturesMVP::GetInstallationTime(), kInstalled + kHour);
}

}  // namespace
}  // namespace ml_test
