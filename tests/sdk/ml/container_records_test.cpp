/*
 * Checks that the data module's tracking and ad figures come from the live record containers. The
 * fixture loads the containers and sets them as the data module's record source. Each test then
 * writes records through a container, moves the clock where time matters, and reads the outcome
 * back from tracking events or ad data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/data/advertisement_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/ml/container_records.h"
#include "tests/sdk/ml/ml_fixture.h"

namespace ml_test {
namespace {

using plix::core::EventData;
using plix::core::GameEventType;
using plix::core::TextArray;
using plix::data::AdvertisementData;

std::string Text(std::int64_t value) { return std::to_string(value); }

// The data module reading the live containers.
class ContainerRecordsTest : public MlTest {
 public:
  ContainerRecordsTest() {
    LoadAll();
    plix::data::PlayerModelRecords::Set(
        std::make_shared<ContainerRecords>(sessions, levels, banners, interstitials, rewarded));
    // Loading may raise events too, and the tests index EventsOf() from [0].
    events.clear();
  }
};

TEST_F(ContainerRecordsTest, TheSessionNumberIsTheNumberOfSessionRecords) {
  plix::data::TrackingData tracking;
  tracking.ProcessAppContinue();
  EXPECT_EQ(EventsOf({GameEventType::OnSessionStart})[0].data->back(), "1");
  // The count includes the unused record: session 1 fills it (1), session 2 opens another (2), and
  // its end appends a new unused one (3).
  sessions->StartSession(1, kStart);
  At(kStart + 1'000);
  sessions->StartSession(2, kStart);
  At(kStart + 2'000);
  sessions->EndSession(2, kStart + 2'000);
  ASSERT_EQ(sessions->Collection()->Entries().size(), 3u);
  tracking.ProcessAppPause();
  EXPECT_EQ(EventsOf({GameEventType::OnSessionPause})[0].data->back(), "3");
}

TEST_F(ContainerRecordsTest, TheStateUpdatesCarryTheLastRecords) {
  sessions->StartSession(555, kStart);
  sessions->PauseSession(555, kStart + 1'000);
  sessions->ContinueSession(555, kStart + 3'000);
  levels->StartLevel(4);
  At(kStart + 2'000);
  levels->FinishLevel(4, false);
  levels->StartLevel(5);
  At(kStart + 3'000);
  levels->FinishLevel(5, true);
  levels->StartLevel(4);
  At(kStart + 10'000);

  plix::data::TrackingData tracking;
  tracking.ProcessAppContinue();
  auto updates = EventsOf({GameEventType::OnSessionStateUpdate});
  ASSERT_EQ(updates.size(), 1u);
  // Running for 10 s with 2 s paused.
  EXPECT_EQ(updates[0].data, (EventData{TextArray{"555", Text(kStart), "-1", "8000", "0", "2000", "10000", "1"}}));

  tracking.DispatchLevelStateUpdate();
  auto levelUpdates = EventsOf({GameEventType::OnLevelStateUpdate});
  ASSERT_EQ(levelUpdates.size(), 1u);
  // The second run of level 4 began at 3'000 and now is 10'000, hence 7'000.
  EXPECT_EQ(levelUpdates[0].data,
            (EventData{TextArray{"4", "2", Text(kStart + 3'000), "-1", "Running", "7000", "0", "0", "7000"}}));
}

TEST_F(ContainerRecordsTest, TheClickThroughRatesFollowTheAdRecords) {
  auto ad = dataModule->GetAdData()->Data();
  // The container already holds its unused record here, which does not count as an ad seen.
  EXPECT_FALSE(ad->HasCTR(AdvertisementData::AdType::BannerAd));
  for (int i = 0; i < 4; ++i) {
    banners->AdRequested("banner-unit");
    banners->AdLoaded();
    if (i == 0) banners->AdClicked();
  }
  interstitials->AdRequested("interstitial-unit");
  interstitials->AdTriggered("LevelEnd");
  EXPECT_EQ(ad->BannerSeen(), 4);
  EXPECT_EQ(ad->BannerClicked(), 1);
  EXPECT_TRUE(ad->HasCTR(AdvertisementData::AdType::BannerAd));
  // One click with four banners seen gives 0.2, not 0.25: the divisor is 5.
  EXPECT_FLOAT_EQ(ad->GetCTR(AdvertisementData::AdType::BannerAd), 0.2f);
  EXPECT_EQ(ad->InterstitialSeen(), 1);
  EXPECT_FLOAT_EQ(ad->GetCTR(AdvertisementData::AdType::InterstitialAd), 0.0f);
  EXPECT_FALSE(ad->HasCTR(AdvertisementData::AdType::RewardedAd));
}

}  // namespace
}  // namespace ml_test
