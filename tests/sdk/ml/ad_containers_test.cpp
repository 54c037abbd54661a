/*
 * Feeds ad callbacks to the rewarded, interstitial and banner containers and checks the records
 * they keep. A request opens a record, or fills the waiting placeholder; later callbacks fill in
 * its advertisement detail, and a dismissal, failure or expiry closes its time detail. Banners
 * differ: with auto refresh, an impression or failure closes the record and opens the next one at
 * once. Most tests set the clock before a callback, so each stored time shows which callback wrote
 * it, and compare the live record with its stored JSON.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ml/ad_callback_driver.h"
#include "tests/sdk/ml/ml_fixture.h"

namespace ml_test {
namespace {

// Times in these tests are offsets in milliseconds from `kStart`.
constexpr std::int64_t T(std::int64_t ms) { return kStart + ms; }

class AdContainersTest : public MlTest {
 public:
  // The containers are loaded first because the driver is built on them. It is built only here, so
  // after a `Restart()` the tests read the containers and no longer use `ads`.
  AdContainersTest() {
    LoadAll();
    ads = std::make_unique<AdCallbackDriver>(rewarded, interstitials, banners);
  }

  // Returns a snapshot of the list, so it has to be fetched again after a callback that opens a
  // record. The entries themselves are shared, and a record fetched earlier still shows later
  // changes.
  static std::vector<std::shared_ptr<CollectionEntry>> Records(BaseCollectionContainer& container) {
    return container.Collection()->Entries();
  }
  // The detail is dereferenced unchecked, so this is only for entries that carry one; the same
  // goes for `Time`.
  static AdvertisementDetail& Ad(const std::shared_ptr<CollectionEntry>& entry) {
    return *entry->GetDetail<AdvertisementDetail>();
  }
  static TimeDetail& Time(const std::shared_ptr<CollectionEntry>& entry) { return *entry->GetDetail<TimeDetail>(); }
  // The record's advertisement detail as stored.
  static engine::json::Json StoredAd(BaseCollectionContainer& container,
                                     const std::shared_ptr<CollectionEntry>& entry) {
    // Each detail is stored as its own JSON text, under its own key within the container's store.
    return *engine::json::Parse(Stored(container.ContainerKey()).at(Ad(entry).StorageKey()));
  }
  std::vector<std::string> MlLines() {
    std::vector<std::string> lines;
    for (const auto& line : tw.log().texts(engine::LogLevel::Info)) {
      // `rfind` with position 0 can match only at the start of the line, which makes it a prefix
      // test. Other `[ML]` lines are left out, so the tests can compare the whole list.
      if (line.rfind("[ML] Ad", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<AdCallbackDriver> ads;
};

// The callbacks come 1000 ms apart, so a time written to the wrong field would not go unnoticed.
TEST_F(AdContainersTest, AFullInterstitialLifecycleFillsOneRecordAndTheNextRequestStartsAnother) {
  At(T(0));
  ads->InterstitialAdRequested("", "interstitial-unit", "level:3");
  At(T(1'000));
  ads->InterstitialAdLoaded("", "interstitial-unit");
  At(T(2'000));
  ads->InterstitialAdTriggered("LevelEnd", "interstitial-unit");
  At(T(3'000));
  ads->InterstitialAdImpression("LevelEnd", "Network B", "level-end", 0.0125, "interstitial-unit", 3);
  At(T(4'000));
  ads->InterstitialAdDismissed("LevelEnd", "interstitial-unit");

  // The placeholder of the first start was used in place.
  auto records = Records(*interstitials);
  ASSERT_EQ(records.size(), 1u);
  const auto& ad = Ad(records[0]);
  EXPECT_EQ(ad.AdType(), AdType::Interstitial);
  EXPECT_EQ(ad.AdState(), AdState::Dismissed);
  EXPECT_EQ(ad.AdUnitID(), "interstitial-unit");
  EXPECT_EQ(ad.RequestedAt(), T(0));
  EXPECT_EQ(ad.LoadSuccessAt(), T(1'000));
  EXPECT_EQ(ad.TriggeredAt(), T(2'000));
  EXPECT_EQ(ad.ImpressionAt(), T(3'000));
  EXPECT_EQ(ad.DismissedAt(), T(4'000));
  // -1 marks an event that did not happen.
  EXPECT_EQ(ad.LoadFailAt(), -1);
  EXPECT_EQ(ad.Context(), "LevelEnd");
  EXPECT_EQ(ad.NetworkName(), "Network B");
  EXPECT_EQ(ad.PlacementID(), "level-end");
  // The driver is given a `double` and the record is compared as a `float`, so the check allows
  // for rounding.
  EXPECT_FLOAT_EQ(ad.Price(), 0.0125f);
  EXPECT_EQ(ad.Priority(), 3);
  // The record runs from the request to the dismissal, not from the load or the impression.
  EXPECT_EQ(Time(records[0]).StartedAt(), T(0));
  EXPECT_EQ(Time(records[0]).FinishedAt(), T(4'000));
  EXPECT_EQ(StoredAd(*interstitials, records[0]), *engine::json::Parse(ad.ToJson()));

  At(T(5'000));
  ads->InterstitialAdRequested("", "interstitial-unit", "level:4");
  records = Records(*interstitials);
  ASSERT_EQ(records.size(), 2u);
  // The first ad was already dismissed, so the new request must neither mark it as churned nor
  // move its end from 4000 to 5000.
  EXPECT_FALSE(Ad(records[0]).Churned());
  EXPECT_EQ(Time(records[0]).FinishedAt(), T(4'000));
  EXPECT_EQ(Ad(records[1]).AdState(), AdState::Requested);
  EXPECT_EQ(Ad(records[1]).RequestedAt(), T(5'000));
  EXPECT_TRUE(Time(records[1]).IsRunning());
}

struct RequestOverCase {
  const char* name;
  std::function<void(AdCallbackDriver&)> request;
  std::function<void(AdCallbackDriver&)> load;
  // A function, because the case table is built without a test object and the containers exist
  // only once a test does.
  std::function<BaseAdContainer&(AdContainersTest&)> container;
  bool churned;
};

void PrintTo(const RequestOverCase& c, std::ostream* os) { *os << c.name; }

class RequestOver : public AdContainersTest, public ::testing::WithParamInterface<RequestOverCase> {};

// The second request arrives at 2000 while the first ad is loaded but not finished. The first
// record must end at that moment and keep its last state, and the second must start at the same
// moment. Only the churned flag depends on the kind of ad.
TEST_P(RequestOver, AnAdStillUnderWayStopsItAndMarksItChurnedUnlessItIsABanner) {
  const auto& c = GetParam();
  auto& container = c.container(*this);
  At(T(0));
  c.request(*ads);
  At(T(1'000));
  c.load(*ads);
  At(T(2'000));
  c.request(*ads);
  auto records = Records(container);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Ad(records[0]).Churned(), c.churned);
  EXPECT_EQ(Ad(records[0]).AdState(), AdState::LoadingSuccessful);
  EXPECT_EQ(Time(records[0]).FinishedAt(), T(2'000));
  EXPECT_EQ(StoredAd(container, records[0])["_churned"], c.churned);
  EXPECT_EQ(Ad(records[1]).AdState(), AdState::Requested);
  EXPECT_EQ(Time(records[1]).StartedAt(), T(2'000));
}

// The lambdas that pick a container need the explicit reference return type; without it they would
// return by value instead of giving the fixture's own container.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RequestOver,
    ::testing::Values(RequestOverCase{"RewardedOverALoadedAd",
                                      [](AdCallbackDriver& d) { d.RewardedAdRequested("rewarded-unit", ""); },
                                      [](AdCallbackDriver& d) { d.RewardedAdLoaded("rewarded-unit"); },
                                      [](AdContainersTest& t) -> BaseAdContainer& { return *t.rewarded; }, true},
                      RequestOverCase{"BannerOverARunningOne",
                                      [](AdCallbackDriver& d) { d.BannerAdRequested("banner-unit", ""); },
                                      [](AdCallbackDriver& d) { d.BannerAdLoaded("banner-unit"); },
                                      [](AdContainersTest& t) -> BaseAdContainer& { return *t.banners; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  // Whether `AdLoaded` comes before the failure, which decides what the failure means.
  bool loaded;
  AdState state;
  bool loadFailed;  // otherwise the time of the failure is the dismissal
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public AdContainersTest, public ::testing::WithParamInterface<FailureCase> {};

// The same `AdFailed` call has two meanings. Without a load it is a failed load, stamped in
// `LoadFailAt`; after a load the ad failed to show, and the time goes to `DismissedAt`. The other
// field must stay at -1, and the record ends either way.
TEST_P(Failures, AfterALoadFailToShowAndAfterTheRequestFailToLoad) {
  const auto& c = GetParam();
  for (auto* container : std::vector<BaseAdContainer*>{rewarded.get(), interstitials.get()}) {
    SCOPED_TRACE(container->ContainerKey());
    // Sets the clock back for the second container, so both go through the same times.
    At(T(0));
    container->AdRequested("unit");
    if (c.loaded) container->AdLoaded();
    At(T(1'000));
    container->AdFailed();
    auto record = container->Collection()->LastEntry();
    EXPECT_EQ(Ad(record).AdState(), c.state);
    EXPECT_EQ(Ad(record).LoadFailAt(), c.loadFailed ? T(1'000) : -1);
    EXPECT_EQ(Ad(record).DismissedAt(), c.loadFailed ? -1 : T(1'000));
    EXPECT_EQ(Time(record).FinishedAt(), T(1'000));
    EXPECT_EQ(StoredAd(*container, record)["_adState"], static_cast<int>(c.state));
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, Failures,
                         ::testing::Values(FailureCase{"AfterALoad", true, AdState::FailedToWatched, false},
                                           FailureCase{"AfterTheRequest", false, AdState::LoadingFailed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A banner refreshes without a new request from the game, so the container opens the next record
// itself. Three records result from one request: closed by the impression, closed by the failure,
// and still waiting.
TEST_F(AdContainersTest, ABannerImpressionOrFailureClosesTheRecordAndAnotherWaitsForTheNextRefresh) {
  At(T(0));
  ads->BannerAdRequested("banner-unit", "");
  At(T(1'000));
  ads->BannerAdLoaded("banner-unit");
  At(T(2'000));
  ads->BannerAdImpression("Network A", "bottom", 0.00031, "banner-unit", 2);
  auto records = Records(*banners);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Ad(records[0]).AdState(), AdState::Impression);
  EXPECT_EQ(Time(records[0]).FinishedAt(), T(2'000));
  // Stored at once, not a frame later.
  EXPECT_EQ(StoredAd(*banners, records[0])["_adState"], static_cast<int>(AdState::Impression));
  const auto& waiting = Ad(records[1]);
  // The waiting record starts as requested at the very time the previous one ended, and takes over
  // its ad unit.
  EXPECT_EQ(waiting.AdState(), AdState::Requested);
  EXPECT_EQ(waiting.AdType(), AdType::Banner);
  EXPECT_EQ(waiting.AdUnitID(), "banner-unit");
  EXPECT_EQ(waiting.RequestedAt(), T(2'000));
  EXPECT_EQ(Time(records[1]).StartedAt(), T(2'000));
  EXPECT_TRUE(Time(records[1]).IsRunning());
  EXPECT_EQ(StoredAd(*banners, records[1]), *engine::json::Parse(waiting.ToJson()));

  At(T(3'000));
  ads->BannerAdFailed("banner-unit", "no fill");
  records = Records(*banners);
  // The failure arrives with no load before it, so the waiting record ends as a failed load and a
  // third one follows.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Ad(records[1]).AdState(), AdState::LoadingFailed);
  EXPECT_EQ(Ad(records[1]).LoadFailAt(), T(3'000));
  EXPECT_EQ(Time(records[1]).FinishedAt(), T(3'000));
  EXPECT_EQ(Ad(records[2]).AdState(), AdState::Requested);
  // Seven keys: two details for each of the three records, and one more for the container.
  EXPECT_EQ(Stored(BannerAdContainer::Key).size(), 1u + 3u * 2u);
  EXPECT_EQ(MlLines(), (std::vector<std::string>{"[ML] AdImpression, autoRefresh: true, Starting new banner entry.",
                                                 "[ML] AdFailed, autoRefresh: true, Starting new banner entry."}));
}

// The flag is passed to the container directly. With it off, the impression leaves the list at one
// record, and the log line lacks the part about a new entry. The lines are compared exactly,
// including "False" in one and "false" in the other.
TEST_F(AdContainersTest, WithoutAutoRefreshABannerRecordIsNotFollowed) {
  banners->AdRequested("banner-unit", false);
  banners->AdImpression("Network A", "bottom", 0.001, 2);
  EXPECT_EQ(Records(*banners).size(), 1u);
  EXPECT_EQ(MlLines(), (std::vector<std::string>{"[ML] AdRequested, autoRefresh: False",
                                                 "[ML] AdImpression, autoRefresh: false"}));
}

// The live record changes during the callback, but the stored text still says `Triggered` until a
// frame has been stepped. Code that reads the store straight after an impression would see the
// older state.
TEST_F(AdContainersTest, AnImpressionIsStoredAFrameLaterOnTheMainThread) {
  ads->RewardedAdRequested("rewarded-unit", "");
  ads->RewardedAdLoaded("rewarded-unit");
  ads->RewardedAdTriggered("Shop", "rewarded-unit");
  At(T(1'000));
  ads->RewardedAdImpression("Shop", "Network C", "shop", 0.02, "rewarded-unit", 1);
  auto record = Records(*rewarded).back();
  EXPECT_EQ(Ad(record).AdState(), AdState::Impression);
  EXPECT_EQ(StoredAd(*rewarded, record)["_adState"], static_cast<int>(AdState::Triggered));
  EXPECT_TRUE(tw.StepUntil(
      [&] { return StoredAd(*rewarded, record)["_adState"] == static_cast<int>(AdState::Impression); }, 5));
  // The stored time is that of the callback, not of the later frame that wrote it.
  EXPECT_EQ(StoredAd(*rewarded, record)["_impressionAt"], T(1'000));

  // Reward and dismissal must reach this same record, and the reward is already in the store when
  // the calls return.
  ads->RewardedAdRewarded("Shop", "rewarded-unit");
  ads->RewardedAdDismissed("Shop", "rewarded-unit");
  EXPECT_TRUE(Ad(record).Rewarded());
  EXPECT_FALSE(Ad(record).Clicked());
  EXPECT_EQ(StoredAd(*rewarded, record)["_rewarded"], true);
}

// Expiry ends a loaded ad that was never shown, and its time serves as both `ExpiredAt` and the
// record's end.
TEST_F(AdContainersTest, AnExpiredAdIsStopped) {
  At(T(0));
  ads->RewardedAdRequested("rewarded-unit", "");
  ads->RewardedAdLoaded("rewarded-unit");
  At(T(30'000));
  ads->RewardedAdExpired("rewarded-unit");
  auto record = Records(*rewarded).back();
  EXPECT_EQ(Ad(record).AdState(), AdState::Expired);
  EXPECT_EQ(Ad(record).ExpiredAt(), T(30'000));
  EXPECT_EQ(Time(record).FinishedAt(), T(30'000));
}

// Of three interstitials the first is triggered and clicked, the second only triggered and the
// third only loaded, which gives 2 seen and 1 clicked.
TEST_F(AdContainersTest, TheContainersCountTheAdsSeenAndClicked) {
  for (int i = 0; i < 3; ++i) {
    ads->InterstitialAdRequested("", "unit", "");
    ads->InterstitialAdLoaded("", "unit");
    if (i < 2) ads->InterstitialAdTriggered("LevelEnd", "unit");
    if (i == 0) ads->InterstitialAdClicked("LevelEnd", "unit");
  }
  ads->BannerAdRequested("banner-unit", "");
  ads->BannerAdLoaded("banner-unit");
  // Two clicks on one banner count once, because ads are counted and not clicks. The banner also
  // counts as seen although it had neither a trigger nor an impression.
  ads->BannerAdClicked(true, "banner-unit");
  ads->BannerAdClicked(true, "banner-unit");
  EXPECT_EQ(interstitials->SeenCount(), 2);
  EXPECT_EQ(interstitials->ClickedCount(), 1);
  EXPECT_EQ(banners->SeenCount(), 1);
  EXPECT_EQ(banners->ClickedCount(), 1);
  EXPECT_EQ(rewarded->SeenCount(), 0);
  // Counted again from the stored records after a restart.
  Restart();
  // Loads the containers anew, so the same counts now have to come from the stored records.
  LoadAll();
  EXPECT_EQ(interstitials->SeenCount(), 2);
  EXPECT_EQ(interstitials->ClickedCount(), 1);
  EXPECT_EQ(banners->SeenCount(), 1);
  EXPECT_EQ(banners->ClickedCount(), 1);
}

}  // namespace
}  // namespace ml_test
