/*
 * Runs the ad module over the real mediation adapter and a local mediation SDK, and checks how the
 * SDK's answers turn into new loads, notifications and stored ad statistics. AdapterTest swaps the
 * fake provider for the adapter, and its StartAdapter completes the hub's steps, subscribes the
 * listener and then reports the mediation step, which sends out the first loads. A test sets the
 * SDK's behaviour before the load or show it concerns, steps the world, and compares the lines in
 * `heard` with the calls the SDK received. Answers take time to arrive, so expectations often wait
 * for a condition under a step limit.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <thread>

#include "engine/device.h"
#include "engine/ui/query.h"
#include "platform/ads/local_ad_mediation_sdk.h"
#include "sdk/ads/max_ad_provider_adapter.h"
#include "sdk/data/advertisement_data.h"
#include "tests/sdk/ads/ads_fixture.h"

namespace ads_test {
namespace {

using plix::ads::MAXAdProviderAdapter;
using plix::core::AdFormat;
using plix::core::AdImpressionData;
using plix::core::GameEventType;
using plix::data::AdvertisementData;
using standin::ads::AdKind;
using testing::ElementsAre;
using testing::IsEmpty;
using RequestStatus = plix::platform::BackendClient::RequestStatus;

// The ad module over the real mediation adapter and the ad mediation stand-in, whose ads load after
// one second of real time and show for five. The rules let every interstitial through.
class AdapterTest : public AdsTest {
 protected:
  AdapterTest() {
    // With no provider of its own the settings class falls back to the base class, which gives the
    // mediation adapter.
    adSettings->provider = nullptr;
    for (auto key : {"secondsBeforeFirstInterstitialFirstSession", "secondsBeforeFirstInterstitial",
                     "secondsNeededForNextInterstitial", "interstitialAfterLevel", "interstitialAdFrequency"}) {
      Declare(key, 0);
    }
    // The caps need a real number, since a cap of 0 counts as reached before the first ad.
    Declare("maxInterstitialsPerDay", 100);
    Declare("maxInterstitialPerSession", 100);
  }

  // Starts the module and the SDK's step: the first loads go out.
  void StartAdapter(bool abTestingEnabled = true) {
    Start(/*advertisementEnabled=*/true, /*reportSteps=*/true, abTestingEnabled);
    // Listening starts after the module is up and before the mediation step is reported. Any later
    // and the first request notifications would be missed.
    ListenToEverything();
    mediationStep->Report();
    ASSERT_TRUE(tw.StepUntil([this] { return Adapter().IsAdapterReady(); }, 10));
  }
  // Casting to a reference throws if the module holds another kind of adapter, so a wrong setup
  // fails here and not in a later expectation.
  MAXAdProviderAdapter& Adapter() { return dynamic_cast<MAXAdProviderAdapter&>(*ads->AdProvider()); }
  // Steps until both first ads have loaded.
  void LoadBoth() {
    // The two formats load independently, so one being ready says nothing about the other. Tests
    // in which one format cannot fill must not call this, as the wait would fail.
    ASSERT_TRUE(tw.StepUntil(
        [this] { return adSdk->IsInterstitialReady("interstitial-unit") && adSdk->IsRewardedAdReady("rewarded-unit"); },
        200));
  }
  // The notes heard whose event name starts with one of the prefixes, in order.
  std::vector<std::string> Heard(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> found;
    for (auto& line : heard) {
      for (auto* prefix : prefixes) {
        if (line.rfind(prefix, 0) == 0) {
          found.push_back(line);
          // Leaving the inner loop keeps a line from being listed twice when two prefixes match
          // it, such as "InterstitialAd" and "InterstitialAdFailed".
          break;
        }
      }
    }
    return found;
  }
  // Unscaled seconds, rounded, between the calls of this name the stand-in received.
  std::vector<long> SecondsBetween(const std::string& call) const {
    std::vector<long> gaps;
    auto calls = adSdk->sent().Calls(call);
    // Each gap needs a call before it, so seven calls give six gaps, and one call or none gives an
    // empty list.
    for (std::size_t i = 1; i < calls.size(); ++i) {
      // The call times are divided by 1000 to get seconds, and rounding removes the small offset
      // that comes from stepping in frames.
      gaps.push_back(std::lround((calls[i]["time"].get<double>() - calls[i - 1]["time"].get<double>()) / 1000.0));
    }
    return gaps;
  }
  AdvertisementData& AdRecord() { return *dataModule->GetAdData()->Data(); }
};

// One row for the first-load delay: the remote delay declared for both formats and the seconds
// that should really pass. With A/B testing off, a declared delay of 3 is not used and the load
// goes out at once.
struct DelayCase {
  const char* name;
  bool abTesting;
  int firstDelay;
  double expectedSeconds;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class LoadDelayTest : public AdapterTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(LoadDelayTest, TheFirstLoadsWaitForTheirRemoteDelayOnlyWithABTestingOn) {
  Declare("secondsBeforeLoadingFirstInterstitial", GetParam().firstDelay);
  Declare("secondsBeforeLoadingFirstRewarded", GetParam().firstDelay);
  StartAdapter(GetParam().abTesting);
  // Timing starts once the adapter is ready. The tolerance of 0.05 below leaves room for a few
  // frames between that moment and the load.
  double started = tw.world().time().unscaledTime;
  ASSERT_TRUE(tw.StepUntil([this] { return !adSdk->sent().Calls("loadRewardedAd").empty(); }, 1000));
  EXPECT_NEAR(tw.world().time().unscaledTime - started, GetParam().expectedSeconds, 0.05);
  // The wait was for the rewarded load alone. Finding the interstitial load here shows that the
  // same delay held for both.
  EXPECT_EQ(adSdk->sent().Calls("loadInterstitial").size(), 1u);
  EXPECT_THAT(Heard({"InterstitialAdRequested", "RewardedAdRequested"}), testing::SizeIs(2));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadDelayTest,
                         testing::Values(DelayCase{"ABTestingOn", true, 3, 3.0},
                                         DelayCase{"ABTestingOff", false, 3, 0.0}, DelayCase{"NoDelay", true, 0, 0.0}),
                         CaseName());

TEST_F(AdapterTest, FailedLoadsBackOffTwoToThirtyTwoSecondsThenStartAgain) {
  adSdk->Behaviour(AdKind::Interstitial).fill = false;
  // Failures come back without a load time, so the gaps between calls are the back-off alone.
  adSdk->Behaviour(AdKind::Interstitial).loadDelaySeconds = 0;
  StartAdapter();
  // Seven loads span 2 + 4 + 8 + 16 + 32 + 2 = 64 seconds, and the step limit has to leave room
  // for that.
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->sent().Calls("loadInterstitial").size() == 7; }, 60 * 80));
  // The wait doubles up to 32 seconds and then begins again at 2; it neither stays at 32 nor
  // stops.
  EXPECT_THAT(SecondsBetween("loadInterstitial"), ElementsAre(2, 4, 8, 16, 32, 2));
  EXPECT_FALSE(AdRecord().GetLastAdRequestStatus(AdvertisementData::AdType::InterstitialAd));
  auto failures = Heard({"InterstitialAdFailed", "InterstitialAdFinished"});
  // At least two lines have to exist before they are read by index.
  ASSERT_GE(failures.size(), 2u);
  EXPECT_EQ(failures[0], "InterstitialAdFailed Default interstitial-unit No Fill");
  EXPECT_EQ(failures[1], "InterstitialAdFinished Default interstitial-unit");
}

TEST_F(AdapterTest, ASuccessfulLoadStartsTheBackOffAgain) {
  adSdk->Behaviour(AdKind::Rewarded).fill = false;
  adSdk->Behaviour(AdKind::Rewarded).loadDelaySeconds = 0;
  StartAdapter();
  // Three failed loads make gaps of 2 and 4 seconds, and the fourth load is due 8 seconds later.
  // Filling is turned on within that wait, so the fourth load succeeds.
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->sent().Calls("loadRewardedAd").size() == 3; }, 60 * 10));
  adSdk->Behaviour(AdKind::Rewarded).fill = true;
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->IsRewardedAdReady("rewarded-unit"); }, 60 * 10));
  EXPECT_EQ(Adapter().RewardedRequestFailCount(), 0);
  // Filling is turned off before the show, because the next load goes out as soon as the shown ad
  // has ended.
  adSdk->Behaviour(AdKind::Rewarded).fill = false;
  ads->ShowRewardedAd("shop");
  tw.StepSeconds(5.1);
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->sent().Calls("loadRewardedAd").size() == 6; }, 60 * 10));
  // The 5 is the time the ad was on screen. The 2 after it is the point of the test: without the
  // reset, the failure after the successful load would have waited 16 seconds.
  EXPECT_THAT(SecondsBetween("loadRewardedAd"), ElementsAre(2, 4, 8, 5, 2));
}

TEST_F(AdapterTest, ARequestWhileOneIsLoadingOrReadyIsRefused) {
  // The SDK now holds back its answers, so the adapter can be kept in its loading state for as
  // long as the test needs.
  adSdk->callbacks().Mode(standin::AnswerMode::Held);
  StartAdapter();
  // This is longer than the one second a load takes, so the load is over while the adapter has not
  // yet been told.
  tw.StepSeconds(1.5);
  tw.log().Clear();
  Adapter().RequestInterstitialAd(0);
  EXPECT_TRUE(tw.log().Has("[Max AD PROVIDER] Interstitial Ad loaded or currently loading"));
  adSdk->callbacks().ReleaseHeld();
  // Normal answering is restored after the held answers are let go, and from here the ad counts as
  // ready and no longer as loading.
  adSdk->callbacks().Mode(standin::AnswerMode::NextFrame);
  ASSERT_TRUE(adSdk->IsInterstitialReady("interstitial-unit"));
  Adapter().RequestInterstitialAd(0);
  Adapter().RequestRewardedAd(0);
  // One refusal came while the ad was loading and one when it was ready. Log texts are matched as
  // written, and the tag is "Max" for interstitials but "MAX" for rewarded ads.
  EXPECT_EQ(tw.log().Count("[Max AD PROVIDER] Interstitial Ad loaded or currently loading"), 2);
  EXPECT_TRUE(tw.log().Has("[MAX AD PROVIDER] Rewarded Ad loaded or currently loading"));
  // Neither refused request reached the SDK, so the first load is still the single one.
  EXPECT_EQ(adSdk->sent().Calls("loadInterstitial").size(), 1u);
  EXPECT_EQ(Heard({"InterstitialAdRequested"}).size(), 1u);
}

TEST_F(AdapterTest, TheFirstRequestsCarryTheStoredStatisticsAsKeywords) {
  StartAdapter();
  tw.Step();
  // The version is read from the running application, so the expected text does not change with
  // each release.
  auto version = engine::Application::version();
  // With nothing stored yet the statistics read "default", and the last request counts as
  // successful until one has failed.
  EXPECT_THAT(Heard({"RewardedAdRequested"}),
              ElementsAre("RewardedAdRequested rewarded-unit start_priority_rewarded:default,last_network_rewarded:"
                          "default,approx_last_price_rewarded:default,app_version:" +
                          version +
                          ",sdk_version:2.0.0,seen_too_many_ads_rewarded:False,last_request_status_rewarded:True,"
                          "ctr:default,idfa:False"));
  // An interstitial request carries its context before the ad unit id, which a rewarded one does
  // not.
  EXPECT_THAT(Heard({"InterstitialAdRequested"}),
              ElementsAre("InterstitialAdRequested Default interstitial-unit start_priority_interstitial:default,"
                          "last_network_interstitial:default,approx_last_price_interstitial:default,app_version:" +
                          version +
                          ",sdk_version:2.0.0,seen_too_many_ads_interstitial:False,last_request_status_interstitial:"
                          "True,ctr:default,idfa:False"));
}

// One row for the "too many ads" keyword, compared with a stored count of five impressions. Five
// against 4 gives True and five against 5 gives False, so the count has to be exceeded. With A/B
// testing off the answer is False whatever was declared.
struct TooManyCase {
  const char* name;
  int threshold;
  bool abTesting;
  const char* expected;
};

void PrintTo(const TooManyCase& c, std::ostream* os) { *os << c.name; }

class TooManyAdsTest : public AdapterTest, public testing::WithParamInterface<TooManyCase> {};

TEST_P(TooManyAdsTest, ComparesTheSessionsImpressionsWithTheRemoteCount) {
  Declare("tooManyAdCountRewardedAd", GetParam().threshold);
  // StartAdapter is not used because the impression count has to be written in between: after the
  // data module has started, and before the mediation step triggers the request that carries the
  // keyword.
  Start(/*advertisementEnabled=*/true, /*reportSteps=*/true, GetParam().abTesting);
  ListenToEverything();
  AdRecord().SetAdImpressionCount(AdvertisementData::AdType::RewardedAd, 5);
  mediationStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"RewardedAdRequested"}).empty(); }, 10));
  EXPECT_THAT(Heard({"RewardedAdRequested"})[0], testing::HasSubstr(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, TooManyAdsTest,
                         testing::Values(TooManyCase{"BelowTheCount", 4, true, "seen_too_many_ads_rewarded:True"},
                                         TooManyCase{"AtTheCount", 5, true, "seen_too_many_ads_rewarded:False"},
                                         TooManyCase{"ABTestingOff", 4, false, "seen_too_many_ads_rewarded:False"}),
                         CaseName());

TEST_F(AdapterTest, AShownInterstitialIsTriggeredRecordedAndEndsWithDismissedThenFinished) {
  StartAdapter();
  LoadBoth();
  // The default context runs the rules, and the frequency rule needs a started level even when its
  // threshold is 0.
  Dispatch(GameEventType::OnLevelStarted, {"5"});
  std::vector<AdImpressionData> impressions;
  ads->SubscribeImpressionDataEvent([&impressions](const AdImpressionData& data) { impressions.push_back(data); });
  // The first loads have already left request and loaded notes, which would otherwise mix with
  // those of the show.
  heard.clear();
  tw.log().Clear();

  ASSERT_TRUE(ads->ShowInterstitialAd());
  // The ad stays on screen for five seconds, so this steps just past its end.
  tw.StepSeconds(5.1);
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"InterstitialAdFinished"}).empty(); }, 10));

  EXPECT_THAT(Heard({"InterstitialAdTriggered", "InterstitialAdImpression", "InterstitialAdDismissed",
                     "InterstitialAdFinished"}),
              ElementsAre("InterstitialAdTriggered Default interstitial-unit",
                          "InterstitialAdImpression Default LocalAdNetwork  0.012 interstitial-unit -1",
                          "InterstitialAdDismissed Default interstitial-unit",
                          "InterstitialAdFinished Default interstitial-unit"));
  // Collects where each write stands in the log. A line that is absent gives a negative index and
  // is reported by name, and rising indexes prove the order.
  std::vector<int> writes;
  for (auto* line :
       {"[AD_DATA] Start Prio SET:InterstitialAd:-1", "[AD_DATA] Network name SET:InterstitialAd:LocalAdNetwork",
        "[AD_DATA] Approx Price SET:InterstitialAd:10", "[AD_DATA] Impression Count SET:InterstitialAd:1"}) {
    writes.push_back(tw.log().IndexOf(line));
    EXPECT_GE(writes.back(), 0) << line;
  }
  EXPECT_TRUE(std::is_sorted(writes.begin(), writes.end())) << "the four writes in order";
  // The list is read by index below, so the test stops here if the impression was not published.
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0].AdFormat, AdFormat::Interstitial);
  EXPECT_EQ(impressions[0].AdNetworkName, "LocalAdNetwork");
  EXPECT_EQ(impressions[0].Currency, "USD");
  // The next interstitial is asked for at once.
  EXPECT_EQ(adSdk->sent().Calls("loadInterstitial").size(), 2u);
}

TEST_F(AdapterTest, ARevenueReportForAnUnknownAdUnitOnlyPublishesImpressionData) {
  StartAdapter();
  std::vector<AdImpressionData> impressions;
  ads->SubscribeImpressionDataEvent([&impressions](const AdImpressionData& data) { impressions.push_back(data); });
  heard.clear();
  tw.log().Clear();
  // The second field, the ad network, is left empty to see what the published impression puts in
  // its place.
  standin::ads::AdInfo info{"other-unit", "", "", "placement-1", "", 0.5};
  // The SDK's event is raised directly, so no ad has to be shown to get a report for an ad unit
  // the settings do not know.
  adSdk->Callbacks().InterstitialRevenuePaid.Invoke("other-unit", info);

  EXPECT_THAT(heard, IsEmpty());
  // The lines that record ad statistics contain "SET:", so its absence shows that nothing was
  // stored for the unknown unit.
  EXPECT_FALSE(tw.log().Contains("SET:"));
  ASSERT_EQ(impressions.size(), 1u);
  // The report came through the interstitial event but is published as a banner. The format
  // follows from the ad unit id, and an id that matches neither of the other units ends up as a
  // banner.
  EXPECT_EQ(impressions[0].AdFormat, AdFormat::Banner);
  EXPECT_EQ(impressions[0].AdNetworkName, "undefined");
  EXPECT_EQ(impressions[0].AdUnit, "other-unit");
  EXPECT_EQ(impressions[0].Placement, "placement-1");
}

TEST_F(AdapterTest, ARewardedAdWatchedToTheEndRewardsThenDismissesAndFinishes) {
  StartAdapter();
  LoadBoth();
  heard.clear();
  ads->ShowRewardedAd("Open_Paid_Dialog");
  tw.StepSeconds(5.1);
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"RewardedAdFinished"}).empty(); }, 10));
  // The reward has to come before the dismissal, so code that reacts to the ad closing can already
  // rely on the watch status.
  EXPECT_THAT(Heard({"RewardedAdTriggered", "RewardedAdRewarded", "RewardedAdDismissed", "RewardedAdFinished"}),
              ElementsAre("RewardedAdTriggered Open_Paid_Dialog rewarded-unit",
                          "RewardedAdRewarded Open_Paid_Dialog rewarded-unit",
                          "RewardedAdDismissed Open_Paid_Dialog rewarded-unit",
                          "RewardedAdFinished Open_Paid_Dialog rewarded-unit"));
  EXPECT_TRUE(ads->CurrentRewardedWatchStatus());
  EXPECT_THAT(Heard({"RewardedAdImpression"}),
              ElementsAre("RewardedAdImpression Open_Paid_Dialog LocalAdNetwork  0.025 rewarded-unit -1"));
}

TEST_F(AdapterTest, ARewardedAdClosedEarlyPaysNoReward) {
  StartAdapter();
  LoadBoth();
  heard.clear();
  ads->ShowRewardedAd("shop");
  // Two of the five seconds pass, so the ad is still showing and its close button can be tapped.
  tw.StepSeconds(2);
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "AdCloseButton"));
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"RewardedAdFinished"}).empty(); }, 10));
  EXPECT_THAT(Heard({"RewardedAdRewarded"}), IsEmpty());
  // Closing early still ends the ad in the usual way; just the reward is left out and the watch
  // status stays false.
  EXPECT_THAT(Heard({"RewardedAdDismissed", "RewardedAdFinished"}),
              ElementsAre("RewardedAdDismissed shop rewarded-unit", "RewardedAdFinished shop rewarded-unit"));
  EXPECT_FALSE(ads->CurrentRewardedWatchStatus());
}

TEST_F(AdapterTest, AnInterstitialInsteadOfARewardedAdRewardsWithItsOwnContextAndDoesNotFinishTheRewarded) {
  Declare("showInterstitialInsteadOfRewarded", true);
  // The rewarded ad can then not become ready, which leaves the interstitial as the ad to show in
  // its place.
  adSdk->Behaviour(AdKind::Rewarded).fill = false;
  StartAdapter();
  // Waits for the interstitial alone, since LoadBoth would wait for a rewarded ad that does not
  // come.
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->IsInterstitialReady("interstitial-unit"); }, 200));
  heard.clear();
  ads->ShowRewardedAd("shop");
  tw.StepSeconds(5.1);
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"RewardedAdRewarded"}).empty(); }, 10));
  // The filter also asks for the rewarded ad's triggered, dismissed and finished notes, so their
  // absence from the list is part of what is checked. The reward itself carries the interstitial's
  // context and ad unit id instead of "shop".
  EXPECT_THAT(Heard({"InterstitialAdDismissed", "InterstitialAdFinished", "RewardedAdTriggered", "RewardedAdRewarded",
                     "RewardedAdDismissed", "RewardedAdFinished"}),
              ElementsAre("InterstitialAdDismissed InsteadOfRewarded interstitial-unit",
                          "InterstitialAdFinished InsteadOfRewarded interstitial-unit",
                          "RewardedAdRewarded InsteadOfRewarded interstitial-unit"));
  EXPECT_TRUE(tw.log().Has("[AD MANAGEMENT] Rewarded status setted by Interstitial Ad"));
  // The next interstitial's notifications keep the context until another interstitial is shown.
  EXPECT_THAT(Heard({"InterstitialAdRequested"}),
              ElementsAre(testing::StartsWith("InterstitialAdRequested InsteadOfRewarded interstitial-unit")));
}

TEST_F(AdapterTest, AnInterstitialThatFailsToDisplayEndsAndTheNextLoadsAtOnce) {
  adSdk->Behaviour(AdKind::Interstitial).displayFails = true;
  adSdk->Behaviour(AdKind::Interstitial).displayFailureMessage = "Renderer crashed";
  StartAdapter();
  LoadBoth();
  Dispatch(GameEventType::OnLevelStarted, {"5"});
  heard.clear();
  // The show is accepted even though the display will fail, because the failure is reported later
  // by the SDK. The end of the ad therefore has to be taken from the notifications.
  ASSERT_TRUE(ads->ShowInterstitialAd());
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"InterstitialAdFinished"}).empty(); }, 10));
  // The bare prefix lets every interstitial note through, so an extra one, such as an impression
  // or a dismissal, would fail the test.
  EXPECT_THAT(Heard({"InterstitialAd"}),
              ElementsAre("InterstitialAdTriggered Default interstitial-unit",
                          "InterstitialAdFailed Default interstitial-unit Renderer crashed",
                          "InterstitialAdFinished Default interstitial-unit",
                          testing::StartsWith("InterstitialAdRequested Default interstitial-unit")));
  EXPECT_EQ(adSdk->sent().Calls("loadInterstitial").size(), 2u);
  // The request was for an ordinary interstitial, so no rewarded request may be told that it
  // failed.
  EXPECT_THAT(Heard({"RewardedAdFailed"}), IsEmpty());
}

TEST_F(AdapterTest, AStandInInterstitialThatFailsToDisplayAlsoEndsTheRewardedRequest) {
  Declare("showInterstitialInsteadOfRewarded", true);
  adSdk->Behaviour(AdKind::Rewarded).fill = false;
  adSdk->Behaviour(AdKind::Interstitial).displayFails = true;
  StartAdapter();
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->IsInterstitialReady("interstitial-unit"); }, 200));
  heard.clear();
  ads->ShowRewardedAd("shop");
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"RewardedAdFailed"}).empty(); }, 10));
  // One display failure has to end two things: the interstitial that was shown and the rewarded
  // request it was standing in for. Whoever asked for the reward would otherwise wait without an
  // answer. The rewarded failure names the interstitial's ad unit id.
  EXPECT_THAT(Heard({"InterstitialAdFailed", "InterstitialAdFinished", "RewardedAdFailed"}),
              ElementsAre("InterstitialAdFailed InsteadOfRewarded interstitial-unit Ad display failed",
                          "InterstitialAdFinished InsteadOfRewarded interstitial-unit",
                          "RewardedAdFailed interstitial-unit Ad display failed"));
}

TEST_F(AdapterTest, ARewardedAdThatFailsToDisplayFailsAndLoadsAgainAtOnce) {
  adSdk->Behaviour(AdKind::Rewarded).displayFails = true;
  StartAdapter();
  LoadBoth();
  heard.clear();
  ads->ShowRewardedAd("shop");
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"RewardedAdFailed"}).empty(); }, 10));
  // The failure names the ad unit and not the context "shop". The new request comes straight after
  // it, with no finished note for the failed ad in the filter.
  EXPECT_THAT(Heard({"RewardedAdTriggered", "RewardedAdFailed", "RewardedAdRequested"}),
              ElementsAre("RewardedAdTriggered shop rewarded-unit", "RewardedAdFailed rewarded-unit Ad display failed",
                          testing::StartsWith("RewardedAdRequested rewarded-unit")));
  // The load had succeeded, so this false shows that a failed display is stored as a failed
  // request too.
  EXPECT_FALSE(AdRecord().GetLastAdRequestStatus(AdvertisementData::AdType::RewardedAd));
}

TEST_F(AdapterTest, ABannerShownTwiceBeforeItLoadsIsCreatedOnce) {
  StartAdapter();
  ads->ShowBannerAd();
  // The second call comes before the banner has loaded, when nothing is on screen yet to tell the
  // adapter that one exists.
  ads->ShowBannerAd();
  ASSERT_TRUE(tw.StepUntil([this] { return adSdk->BannerShown("banner-unit"); }, 200));
  EXPECT_EQ(adSdk->sent().Calls("createBanner").size(), 1u);
  EXPECT_THAT(Heard({"BannerAdRequested", "BannerVisibilityChanged", "BannerAdLoaded"}),
              ElementsAre(testing::StartsWith("BannerAdRequested banner-unit start_priority_banner:default"),
                          "BannerVisibilityChanged True", "BannerAdLoaded banner-unit"));
  EXPECT_NE(engine::ui::FindTappable(tw.world(), "AdBannerButton"), nullptr);
}

TEST_F(AdapterTest, ABannerHiddenWhileItsRequestIsPendingStaysHiddenWhenItLoads) {
  StartAdapter();
  ads->ShowBannerAd();
  // Waits until the SDK has been asked for the banner, so that hiding falls between the request
  // and its answer.
  ASSERT_TRUE(tw.StepUntil([this] { return !adSdk->sent().Calls("createBanner").empty(); }, 10));
  ads->HideBannerAd();
  ASSERT_TRUE(tw.StepUntil([this] { return !Heard({"BannerAdLoaded"}).empty(); }, 200));
  EXPECT_FALSE(adSdk->BannerShown("banner-unit"));
  // No "True" may appear between the request and the load, since that would mean the banner had
  // flashed up. Both "False" notes come before the loaded note.
  EXPECT_THAT(
      Heard({"BannerVisibilityChanged", "BannerAdLoaded"}),
      ElementsAre("BannerVisibilityChanged False", "BannerVisibilityChanged False", "BannerAdLoaded banner-unit"));
}

// One row for the backend's answer. The response counts when the request succeeded: the timed-out
// row answers true and still expects Unknown.
struct ApplicabilityCase {
  const char* name;
  RequestStatus status;
  bool response;
  ConsentApplicability expected;
};

void PrintTo(const ApplicabilityCase& c, std::ostream* os) { *os << c.name; }

class ConsentApplicabilityTest : public AdapterTest, public testing::WithParamInterface<ApplicabilityCase> {};

TEST_P(ConsentApplicabilityTest, IsUnknownUntilTheBackendAnswersAndStaysUnknownWhenTheRequestFails) {
  StartAdapter();
  // Starting the adapter sends the request by itself, and the answer stays Unknown until the
  // backend has replied.
  EXPECT_EQ(client->ConsentApplicabilityRequests(), 1);
  EXPECT_EQ(ads->IsConsentApplicable(), ConsentApplicability::Unknown);
  // The backend client answers on its worker thread.
  std::thread worker([] {
    plix::platform::BackendClient::ConsentApplicabilityReceivedEvent().Invoke(GetParam().status, GetParam().response);
  });
  // Joining guarantees that the handler has run and that its result can be seen on this thread
  // before it is read.
  worker.join();
  EXPECT_EQ(ads->IsConsentApplicable(), GetParam().expected);
  EXPECT_TRUE(
      tw.log().Has("Consent applicability request resulted with status:" + engine::EnumName(GetParam().status)));
  // Heard once: the handler let go of the event.
  EXPECT_EQ(plix::platform::BackendClient::ConsentApplicabilityReceivedEvent().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentApplicabilityTest,
    testing::Values(ApplicabilityCase{"Applies", RequestStatus::SuccessCompleted, true, ConsentApplicability::True},
                    ApplicabilityCase{"DoesNotApply", RequestStatus::SuccessCompleted, false,
                                      ConsentApplicability::False},
                    ApplicabilityCase{"TimedOut", RequestStatus::FailedTimeOut, true, ConsentApplicability::Unknown},
                    ApplicabilityCase{"Failed", RequestStatus::FailedUnknown, false, ConsentApplicability::Unknown}),
    CaseName());

TEST_F(AdapterTest, AnEmptyAdUnitIdIsAnErrorAndThatTypeIsNotLoaded) {
  // Replaces the id from the fixture's constructor, and does so before the start, when the first
  // loads go out.
  adSettings->rewardedAdID = "";
  StartAdapter();
  // Gives a rewarded load a few more frames to go out, so that finding none is not just a matter
  // of looking too early.
  tw.Step(3);
  EXPECT_TRUE(
      tw.log().Has("[MAX AD PROVIDER] The ad settings give no rewarded ad unit id, so no rewarded ad is loaded."));
  EXPECT_THAT(adSdk->sent().Calls("loadRewardedAd"), IsEmpty());
  // The other format has to carry on as usual; one empty id must not stop the whole adapter.
  EXPECT_EQ(adSdk->sent().Calls("loadInterstitial").size(), 1u);
}

TEST_F(AdapterTest, TheBannerHeightIsTheSdksAdaptiveHeight) {
  StartAdapter();
  // The height is asked for a width of 480 without any banner having been shown, so it does not
  // depend on one being on screen.
  EXPECT_EQ(ads->GetBannerHeight(480), 75.0f);
}

}  // namespace
}  // namespace ads_test
