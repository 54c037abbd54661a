/*
 * Checks the advertisement record that the data module loads, covering the values it stores per ad
 * type and the counts and click rates it works out from the player model records. Setters change
 * the record in memory and log a line at once, then save and republish the record in a later
 * frame. Counts and rates are read from the model record containers on each call and are not
 * stored. The fixture starts the hub before each test, so every test begins with the default
 * record and a cleared log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/data/advertisement_data.h"
#include "tests/sdk/sdk_fixture.h"

namespace sdk_test {
namespace {

using plix::data::AdvertisementData;
using AdType = AdvertisementData::AdType;

// Lies outside the three ad types and has no enumerator name, so log lines show it as the number
// 3.
constexpr auto kInvalid = static_cast<AdType>(3);

// The data module's advertisement record on a fresh store, as the ad module changes it.
class AdvertisementDataTest : public SdkTest {
 protected:
  // Starting the hub loads the record, so it has to come before Data is read. The pointer is the
  // data module's own record, which means that changes made through it are the ones saved and
  // published.
  AdvertisementDataTest() {
    StartHub();
    ad = dataModule->GetAdData()->Data();
    tw.log().Clear();
  }

  std::vector<std::string> AdLines() {
    std::vector<std::string> lines;
    for (const auto& line : tw.log().texts(engine::LogLevel::Info)) {
      // With a start position of 0, rfind can match at the beginning of the line only, which makes
      // this a prefix test.
      if (line.rfind("[AD_DATA]", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  std::shared_ptr<AdvertisementData> ad;
};

// The price is multiplied by 1000 and rounded to whole steps. Interstitial and rewarded ads use
// steps of 5: 0.0123 gives 12.3, which is 2.46 steps, rounded to 2 and stored as 10. Banners use
// steps of 0.25 and are stored in hundredths: 0.00031 gives 0.31, which is 1.24 steps, rounded to
// 1 and stored as 25.
TEST_F(AdvertisementDataTest, PricesArePerThousandImpressionsInStepsRoundedHalfToEven) {
  struct Case {
    AdType type;
    double price;
    int stored;
  };
  // Zero of either sign and NaN are stored as -1, meaning no price is known, while a negative
  // price becomes 0 and counts as known. Huge values stop at the largest multiple of the step that
  // fits an int: 2147483645 for steps of 5 and 2147483625 for steps of 25.
  const Case cases[] = {
      {AdType::InterstitialAd, 0.0123, 10},  // 2.46 -> 2
      {AdType::InterstitialAd, 0.0125, 10},  // 2.5 -> 2
      {AdType::InterstitialAd, 0.0075, 10},  // 1.5 -> 2
      {AdType::InterstitialAd, 0.0225, 20},  // 4.5 -> 4
      {AdType::RewardedAd, 0.0175, 20},      // 3.5 -> 4
      {AdType::RewardedAd, 1.0, 1000},
      {AdType::BannerAd, 0.00031, 25},   // 1.24 -> 1
      {AdType::BannerAd, 0.0001, 0},     // 0.4 -> 0
      {AdType::BannerAd, 0.000625, 50},  // 2.5 -> 2
      {AdType::InterstitialAd, 0.0, -1},
      {AdType::BannerAd, -0.0, -1},
      {AdType::RewardedAd, -0.02, 0},
      {AdType::InterstitialAd, std::numeric_limits<double>::quiet_NaN(), -1},
      {AdType::InterstitialAd, 1e12, 2147483645},
      {AdType::BannerAd, std::numeric_limits<double>::infinity(), 2147483625},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::EnumName(c.type) + " " + std::to_string(c.price));
    // All cases write to the same record, so a result of -1 after an earlier price shows that an
    // unknown price overwrites the old one and is not skipped.
    ad->SetLastApproxPrice(c.type, c.price);
    EXPECT_EQ(ad->GetLastApproxPrice(c.type), c.stored);
    EXPECT_EQ(ad->HasLastApproxPrice(c.type), c.stored != -1);
  }
}

TEST_F(AdvertisementDataTest, ClickThroughRatesAreTheStepBelowTheClickedToSeenRatio) {
  struct Case {
    int clicked;
    int seen;
    float ctr;
  };
  // A ratio equal to a step takes that step, as 1 of 20 gives 0.05. Others fall to the step below:
  // 1 of 40 is 0.025 and gives 0.02, and 3 of 5 is 0.6 and gives 0.5, the top step. With nothing
  // seen the rate is 0, so there is no division by zero.
  const Case cases[] = {{0, 0, 0},     {0, 3, 0},    {1, 40, 0.02f}, {1, 50, 0.02f}, {1, 20, 0.05f},
                        {1, 10, 0.1f}, {1, 3, 0.3f}, {2, 5, 0.4f},   {3, 5, 0.5f},   {5, 5, 0.5f}};
  for (auto [clicked, seen, ctr] : cases) {
    SCOPED_TRACE(std::to_string(clicked) + " of " + std::to_string(seen));
    std::vector<PlayerModelRecord> records;
    for (int i = 0; i < seen; ++i) {
      PlayerModelRecord record;
      // The members are the trigger time, the load time and whether the ad was clicked, with -1
      // for a time that was not set. The first `clicked` records of the list are the clicked ones.
      record.advertisement = PlayerModelRecord::Advertisement{1'700'000'000'000, -1, i < clicked};
      records.push_back(record);
    }
    records.push_back(PlayerModelRecord{});  // no advertisement detail: not counted
    // Has the advertisement detail but no time set, so it must not raise the seen count either.
    PlayerModelRecord neverShown;
    neverShown.advertisement = PlayerModelRecord::Advertisement{-1, -1, false};
    records.push_back(neverShown);
    // Replaces the list of the previous case. The record is not told about it, because it reads
    // the container when asked.
    modelRecords->records[PlayerModelContainer::InterstitialAd] = records;
    EXPECT_FLOAT_EQ(ad->GetCTR(AdType::InterstitialAd), ctr);
    // Having a rate depends on ads seen and not on clicks: 0 of 3 is a known rate of 0, while 0 of
    // 0 is no rate.
    EXPECT_EQ(ad->HasCTR(AdType::InterstitialAd), seen > 0);
    EXPECT_EQ(ad->InterstitialSeen(), seen);
    EXPECT_EQ(ad->InterstitialClicked(), clicked);
  }
  EXPECT_TRUE(AdLines().empty());
}

TEST_F(AdvertisementDataTest, EachAdTypeReadsItsOwnContainerAndBannersCountLoadedAds) {
  // Loaded but not triggered, which counts as seen for a banner. The record below is the reverse
  // and counts as seen for a rewarded ad but not for a banner.
  PlayerModelRecord loadedBanner;
  loadedBanner.advertisement = PlayerModelRecord::Advertisement{-1, 1'700'000'000'000, true};
  PlayerModelRecord triggeredBanner;
  triggeredBanner.advertisement = PlayerModelRecord::Advertisement{1'700'000'000'000, -1, false};
  modelRecords->records[PlayerModelContainer::BannerAd] = {loadedBanner, triggeredBanner};
  modelRecords->records[PlayerModelContainer::RewardedAd] = {triggeredBanner};
  EXPECT_EQ(ad->BannerSeen(), 1);
  EXPECT_EQ(ad->BannerClicked(), 1);
  // One click on one counted banner is a ratio of 1, which falls to the top step of 0.5.
  EXPECT_FLOAT_EQ(ad->GetCTR(AdType::BannerAd), 0.5f);
  EXPECT_EQ(ad->RewardedSeen(), 1);
  EXPECT_EQ(ad->RewardedClicked(), 0);
  EXPECT_EQ(ad->InterstitialSeen(), 0);
}

TEST_F(AdvertisementDataTest, EverySetterAndGetterWritesItsLine) {
  ad->SetLastAdRequestStatus(AdType::RewardedAd, false);
  ad->GetLastAdRequestStatus(AdType::RewardedAd);
  ad->SetLastApproxPrice(AdType::InterstitialAd, 0.0123);
  ad->GetLastApproxPrice(AdType::InterstitialAd);
  ad->SetLastNetwork(AdType::BannerAd, "AppLovin");
  ad->GetLastNetwork(AdType::BannerAd);
  ad->SetAdImpressionCount(AdType::InterstitialAd, 4);
  // The increment goes through the getter and then the setter, so it writes a GET line with 4
  // followed by a SET line with 5.
  ad->IncrementAdImpressionCount(AdType::InterstitialAd);
  ad->SetPriority(AdType::RewardedAd, 2);
  ad->GetPriorty(AdType::RewardedAd);
  ad->SetPriority(AdType::BannerAd, std::nullopt);
  EXPECT_EQ(AdLines(), (std::vector<std::string>{
                           "[AD_DATA] Last Request Status SET:RewardedAd:False",
                           "[AD_DATA] Last Request Status GET:RewardedAd:False",
                           "[AD_DATA] Approx Price SET:InterstitialAd:10",
                           "[AD_DATA] Approx Price GET:InterstitialAd:10",
                           "[AD_DATA] Network name SET:BannerAd:AppLovin",
                           "[AD_DATA] Network Name GET:BannerAd:AppLovin",
                           "[AD_DATA] Impression Count SET:InterstitialAd:4",
                           "[AD_DATA] Impression Count GET:InterstitialAd:4",
                           "[AD_DATA] Impression Count SET:InterstitialAd:5",
                           "[AD_DATA] Start Prio SET:RewardedAd:2",
                           "[AD_DATA] Start Prio GET:RewardedAd:2",
                           "[AD_DATA] Start Prio SET:BannerAd: has no value",
                       }));
}

TEST_F(AdvertisementDataTest, TheDefaultRecordKnowsNothingYetAndReportsSuccessfulRequests) {
  for (auto type : {AdType::RewardedAd, AdType::InterstitialAd, AdType::BannerAd}) {
    SCOPED_TRACE(engine::EnumName(type));
    EXPECT_FALSE(ad->HasPriority(type));
    EXPECT_FALSE(ad->HasLastNetwork(type));
    EXPECT_FALSE(ad->HasLastApproxPrice(type));
    // The request status starts as true, so a type that has made no request yet does not look like
    // one whose request failed.
    EXPECT_TRUE(ad->GetLastAdRequestStatus(type));
    EXPECT_EQ(ad->GetAdImpressionCount(type), 0);
  }
}

TEST_F(AdvertisementDataTest, OnlyAPriorityAboveZeroCounts) {
  for (auto [priority, has] : {std::pair{-1, false}, std::pair{0, false}, std::pair{1, true}}) {
    ad->SetPriority(AdType::RewardedAd, priority);
    // The setter keeps -1 and 0 as given; the limit is applied in HasPriority and not when
    // storing.
    EXPECT_EQ(ad->GetPriorty(AdType::RewardedAd), priority);
    EXPECT_EQ(ad->HasPriority(AdType::RewardedAd), has) << priority;
  }
}

TEST_F(AdvertisementDataTest, SettersSaveTheWholeRecordInALaterFrameAndRepublishIt) {
  int published = 0;
  // Subscribing does not call the listener by itself, so the count of 2 below is one publication
  // for each of the two setters.
  dataModule->GetAdData()->SubscribeDataLoadedListener([&](const auto&) { ++published; });
  auto before = engine::Prefs::GetString("advertisement_data");
  ad->SetLastNetwork(AdType::RewardedAd, "Vungle");
  ad->SetAdImpressionCount(AdType::RewardedAd, 3);
  // The setters have changed the record in memory, but the stored text is still the old one within
  // the same frame.
  EXPECT_EQ(engine::Prefs::GetString("advertisement_data"), before);
  tw.Step(2);
  EXPECT_EQ(engine::Prefs::GetString("advertisement_data"), engine::json::Serialize(*ad));
  EXPECT_EQ(published, 2);

  // Without a value a priority changes nothing and saves nothing.
  ad->SetPriority(AdType::RewardedAd, std::nullopt);
  tw.Step(2);
  EXPECT_EQ(published, 2);
}

TEST_F(AdvertisementDataTest, AValueOutsideTheThreeTypesIsAnsweredWithDefaultsAndChangesNothing) {
  // The serialized record is a snapshot of all stored values, so comparing it at the end shows
  // that none of the calls below changed one.
  auto before = engine::json::Serialize(*ad);
  ad->SetLastAdRequestStatus(kInvalid, false);
  ad->SetLastApproxPrice(kInvalid, 1);
  ad->SetLastNetwork(kInvalid, "AdMob");
  ad->SetAdImpressionCount(kInvalid, 9);
  ad->IncrementAdImpressionCount(kInvalid);
  ad->SetPriority(kInvalid, 4);
  EXPECT_TRUE(ad->GetLastAdRequestStatus(kInvalid));
  EXPECT_EQ(ad->GetLastApproxPrice(kInvalid), 0);
  // The answer for an unknown type is 0, and a price counts as missing only when it is -1, so this
  // is true although nothing was stored.
  EXPECT_TRUE(ad->HasLastApproxPrice(kInvalid));
  EXPECT_EQ(ad->GetLastNetwork(kInvalid), "");
  EXPECT_FALSE(ad->HasLastNetwork(kInvalid));
  EXPECT_EQ(ad->GetAdImpressionCount(kInvalid), 0);
  EXPECT_EQ(ad->GetPriorty(kInvalid), -1);
  EXPECT_FALSE(ad->HasPriority(kInvalid));
  EXPECT_EQ(ad->GetCTR(kInvalid), 0);
  EXPECT_FALSE(ad->HasCTR(kInvalid));
  // The type is checked before the line is written, so these calls leave no trace in the log.
  EXPECT_TRUE(AdLines().empty());
  EXPECT_EQ(engine::json::Serialize(*ad), before);

  // A missing priority is logged before the type is looked at.
  ad->SetPriority(kInvalid, std::nullopt);
  EXPECT_EQ(AdLines(), (std::vector<std::string>{"[AD_DATA] Start Prio SET:3: has no value"}));
}

}  // namespace
}  // namespace sdk_test
