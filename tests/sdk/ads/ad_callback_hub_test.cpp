/*
 * Checks how AdManager hands ad notifications on to its subscribers. A table raises the listed
 * notifications one at a time while the fixture listens to everything and writes what arrives into
 * heard, so a notification that reaches the wrong listener fails as well. The remaining tests
 * cover the switch that turns ads off, repeated and removed subscriptions, impression data and the
 * events of the ad provider. The switch matters at subscription time too: a listener added while
 * ads are off is not kept.
 */
#include <gmock/gmock.h>

#include <functional>

#include "tests/sdk/ads/ads_fixture.h"

namespace ads_test {
namespace {

using plix::core::AdFormat;
using plix::core::AdImpressionData;
using plix::core::AdProviderEventType;
using testing::ElementsAre;
using testing::IsEmpty;

// Both texts are compared with the log letter by letter. They differ in one word, "manager"
// against "provider", and that word lets a test tell which of the two kinds of event was refused.
constexpr const char* kEventsDisabled =
    "[AD MANAGEMENT] Ad Management Disabled, ad manager events are disabled at the moment.";
constexpr const char* kProviderEventsDisabled =
    "[AD MANAGEMENT] Ad Management Disabled, ad provider events are disabled at the moment.";

// Adds nothing to AdsTest; it only gives the single tests a suite name of their own, apart from
// the table-driven suite below.
class AdCallbackHubTest : public AdsTest {};

// One row of the table: a label, the call to make and the one line the listeners must write. That
// line is the notification's name followed by its arguments in call order, separated by spaces.
struct NotificationCase {
  const char* name;
  // Takes the manager as an argument because the table is built before any fixture exists, so a
  // row cannot hold a pointer to the manager it will run against.
  std::function<void(AdManager&)> raise;
  const char* heard;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it, a failing case would be printed as raw bytes and not by its name.
void PrintTo(const NotificationCase& c, std::ostream* os) { *os << c.name; }

class HubNotificationTest : public AdsTest, public testing::WithParamInterface<NotificationCase> {};

TEST_P(HubNotificationTest, ReachesOnlyItsOwnListenersWithItsArguments) {
  Start();
  // All listeners write into the same list, which is what makes a stray delivery visible.
  ListenToEverything();
  GetParam().raise(*ads);
  // ElementsAre wants exactly this one line. No delivery, a double delivery and an extra line from
  // some other listener all fail.
  EXPECT_THAT(heard, ElementsAre(GetParam().heard));
}

// The arguments within a call differ from each other, so two swapped ones would show in the line:
// "shop net place 0.25 r -1" pins all six positions. Booleans are written as True and False. A new
// notification needs a row here and a listener in ListenToEverything, since without the listener
// nothing would be written for it.
INSTANTIATE_TEST_SUITE_P(
    AllNotifications, HubNotificationTest,
    testing::Values(
        NotificationCase{"RewardedTriggered", [](AdManager& a) { a.CallbackRewardedAdTriggered("shop", "r"); },
                         "RewardedAdTriggered shop r"},
        NotificationCase{"RewardedImpression",
                         [](AdManager& a) { a.CallbackRewardedAdImpression("shop", "net", "place", 0.25, "r", -1); },
                         "RewardedAdImpression shop net place 0.25 r -1"},
        NotificationCase{"RewardedClicked", [](AdManager& a) { a.CallbackRewardedAdClicked("shop", "r"); },
                         "RewardedAdClicked shop r"},
        NotificationCase{"RewardedDismissed", [](AdManager& a) { a.CallbackRewardedAdDismissed("shop", "r"); },
                         "RewardedAdDismissed shop r"},
        NotificationCase{"RewardedStatusChanged", [](AdManager& a) { a.CallbackRewardedAdStatusChanged("r", true); },
                         "RewardedAdStatusChanged r True"},
        NotificationCase{"RewardedRewarded", [](AdManager& a) { a.CallbackRewardedAdRewarded("shop", "r"); },
                         "RewardedAdRewarded shop r"},
        NotificationCase{"RewardedRequested", [](AdManager& a) { a.CallbackRewardedAdRequested("r", "k:v"); },
                         "RewardedAdRequested r k:v"},
        NotificationCase{"RewardedLoaded", [](AdManager& a) { a.CallbackRewardedAdLoaded("r"); }, "RewardedAdLoaded r"},
        NotificationCase{"RewardedFailed", [](AdManager& a) { a.CallbackRewardedAdFailed("r", "No Fill"); },
                         "RewardedAdFailed r No Fill"},
        NotificationCase{"RewardedExpired", [](AdManager& a) { a.CallbackRewardedAdExpired("r"); },
                         "RewardedAdExpired r"},
        NotificationCase{"RewardedFinished", [](AdManager& a) { a.CallbackRewardedAdFinished("shop", "r"); },
                         "RewardedAdFinished shop r"},
        NotificationCase{"InterstitialTriggered",
                         [](AdManager& a) { a.CallbackInterstitialAdTriggered("Default", "i"); },
                         "InterstitialAdTriggered Default i"},
        NotificationCase{"InterstitialRejected",
                         [](AdManager& a) { a.CallbackInterstitialAdRejected("Default", "i", "why"); },
                         "InterstitialAdRejected Default i why"},
        NotificationCase{
            "InterstitialImpression",
            [](AdManager& a) { a.CallbackInterstitialAdImpression("Default", "net", "place", 1.5, "i", -1); },
            "InterstitialAdImpression Default net place 1.5 i -1"},
        NotificationCase{"InterstitialClicked", [](AdManager& a) { a.CallbackInterstitialAdClicked("Default", "i"); },
                         "InterstitialAdClicked Default i"},
        NotificationCase{"InterstitialDismissed",
                         [](AdManager& a) { a.CallbackInterstitialAdDismissed("Default", "i"); },
                         "InterstitialAdDismissed Default i"},
        NotificationCase{"InterstitialRequested",
                         [](AdManager& a) { a.CallbackInterstitialAdRequested("Default", "i", "k:v"); },
                         "InterstitialAdRequested Default i k:v"},
        NotificationCase{"InterstitialLoaded", [](AdManager& a) { a.CallbackInterstitialAdLoaded("Default", "i"); },
                         "InterstitialAdLoaded Default i"},
        NotificationCase{"InterstitialFailed",
                         [](AdManager& a) { a.CallbackInterstitialAdFailed("Default", "i", "No Fill"); },
                         "InterstitialAdFailed Default i No Fill"},
        NotificationCase{"InterstitialExpired", [](AdManager& a) { a.CallbackInterstitialAdExpired("Default", "i"); },
                         "InterstitialAdExpired Default i"},
        NotificationCase{"InterstitialFinished", [](AdManager& a) { a.CallbackInterstitialAdFinished("Default", "i"); },
                         "InterstitialAdFinished Default i"},
        NotificationCase{"BannerImpression",
                         [](AdManager& a) { a.CallbackBannerAdImpression("net", "place", 0.01, "b", -1); },
                         "BannerAdImpression net place 0.01 b -1"},
        NotificationCase{"BannerClicked", [](AdManager& a) { a.CallbackBannerAdClicked(true, "b"); },
                         "BannerAdClicked True b"},
        NotificationCase{"BannerRequested", [](AdManager& a) { a.CallbackBannerAdRequested("b", "k:v"); },
                         "BannerAdRequested b k:v"},
        NotificationCase{"BannerLoaded", [](AdManager& a) { a.CallbackBannerAdLoaded("b"); }, "BannerAdLoaded b"},
        NotificationCase{"BannerFailed", [](AdManager& a) { a.CallbackBannerAdFailed("b", "No Fill"); },
                         "BannerAdFailed b No Fill"},
        NotificationCase{"BannerVisibilityChanged", [](AdManager& a) { a.CallbackBannerVisibilityChanged(false); },
                         "BannerVisibilityChanged False"}),
    CaseName());

TEST_F(AdCallbackHubTest, WithAdsDisabledSubscribeAndCallbackWarnAndReachNobody) {
  Start(/*advertisementEnabled=*/false);
  // Cleared after Start, so that the count below covers only the two calls of this test and not
  // what the start itself logged.
  tw.log().Clear();
  int rewarded = 0;
  ads->SubscribeRewardedAdRewarded([&rewarded](const std::string&, const std::string&) { ++rewarded; });
  ads->CallbackRewardedAdRewarded("shop", "rewarded-unit");

  EXPECT_EQ(rewarded, 0);
  // One warning comes from the subscription and one from the callback. The zero above could be
  // explained by either refusal alone; the count of two shows that both calls were refused.
  EXPECT_EQ(tw.log().Count(kEventsDisabled), 2);
}

TEST_F(AdCallbackHubTest, ASubscriptionMadeWhileDisabledIsDroppedForGood) {
  Start(/*advertisementEnabled=*/false);
  int loaded = 0;
  ads->SubscribeRewardedAdLoaded([&loaded](const std::string&) { ++loaded; });
  // The switch is turned on by handing the hub a new configuration, as could happen while the game
  // runs.
  auto enabled = std::make_shared<plix::core::PlixGlobalConfig>();
  enabled->advertisementEnabled = true;
  hub->PlixGlobalConfig(enabled);
  ads->CallbackRewardedAdLoaded("rewarded-unit");
  // Ads are on by now, so the callback is no longer what gets refused; the count stays 0 because
  // the earlier subscription was never stored. A listener that came too early has to subscribe
  // again.
  EXPECT_EQ(loaded, 0);
}

TEST_F(AdCallbackHubTest, ImpressionDataFlowsAlsoWhileAdsAreDisabled) {
  Start(/*advertisementEnabled=*/false);
  tw.log().Clear();
  std::vector<AdImpressionData> received;
  ads->SubscribeImpressionDataEvent([&received](const AdImpressionData& data) { received.push_back(data); });
  // The braces fill the struct in the order its fields are declared, so reordering the fields
  // would change what is sent here. The checks below read back the network, the format and the
  // revenue of 0.5.
  ads->DispatchImpressionDataEvent({"net", AdFormat::Rewarded, "unit", "place", 0.5, "USD", ""});

  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].AdNetworkName, "net");
  EXPECT_EQ(received[0].AdFormat, AdFormat::Rewarded);
  EXPECT_EQ(received[0].Revenue, 0.5);
  // Neither the subscription nor the dispatch warned, so impression data does not go through the
  // switch that stops the other manager events.
  EXPECT_FALSE(tw.log().Contains(kEventsDisabled));
}

TEST_F(AdCallbackHubTest, ACallbackSubscribedTwiceRunsTwiceAndOneUnsubscribeRemovesOne) {
  Start();
  int finished = 0;
  // The target and the name given here identify the callback when it is removed later; the
  // function is only what runs.
  plix::core::OnRewardedAdFinished callback(this, "OnFinished",
                                            [&finished](const std::string&, const std::string&) { ++finished; });
  ads->SubscribeRewardedAdFinished(callback);
  ads->SubscribeRewardedAdFinished(callback);
  ads->CallbackRewardedAdFinished("shop", "rewarded-unit");
  // Subscriptions are kept as a list and not as a set: two entries for the same callback turn one
  // notification into two calls.
  EXPECT_EQ(finished, 2);

  // Built anew with the same target and name but without a function, and it still matches. A
  // subscriber can therefore unsubscribe without keeping the original object. One of the two
  // entries goes, so the next notification raises the count from 2 to 3.
  ads->UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished(this, "OnFinished"));
  ads->CallbackRewardedAdFinished("shop", "rewarded-unit");
  EXPECT_EQ(finished, 3);

  ads->UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished(this, "OnFinished"));
  // The line above removed the last entry, so this one finds nothing to remove. That has to pass
  // without effect, and the count stays at 3.
  ads->UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished(this, "OnFinished"));
  ads->CallbackRewardedAdFinished("shop", "rewarded-unit");
  EXPECT_EQ(finished, 3);
}

TEST_F(AdCallbackHubTest, AdProviderEventsReachTheirKindsListenersUntilRemoved) {
  Start();
  std::vector<plix::core::EventData> received;
  plix::core::OnAdProviderEventSent listener(
      this, "OnAdjust", [&received](const plix::core::EventData& data) { received.push_back(data); });
  // Provider events are subscribed by kind, so the removal below must name the same kind as well
  // as the same target and name.
  ads->SubscribeAdProviderEvent(AdProviderEventType::OnAdjustUserIDReadyToSet, listener);
  ads->DispatchAdProviderEvent(AdProviderEventType::OnAdjustUserIDReadyToSet, plix::core::TextArray{"device"});
  ads->UnsubscribeAdProviderEvent(AdProviderEventType::OnAdjustUserIDReadyToSet,
                                  plix::core::OnAdProviderEventSent(this, "OnAdjust"));
  // Sent with a different text, so a delivery after the removal would show up as a second entry
  // reading "again".
  ads->DispatchAdProviderEvent(AdProviderEventType::OnAdjustUserIDReadyToSet, plix::core::TextArray{"again"});

  // Checked before the element is read, because an empty list would make received[0] undefined.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (plix::core::TextArray{"device"}));
}

TEST_F(AdCallbackHubTest, AdProviderEventsAreOffWithAds) {
  Start(/*advertisementEnabled=*/false);
  tw.log().Clear();
  int received = 0;
  ads->SubscribeAdProviderEvent(AdProviderEventType::OnAdjustUserIDReadyToSet,
                                [&received](const plix::core::EventData&) { ++received; });
  // Unlike impression data, provider events do obey the switch, and both subscribing and
  // dispatching are refused.
  ads->DispatchAdProviderEvent(AdProviderEventType::OnAdjustUserIDReadyToSet, plix::core::TextArray{"device"});
  EXPECT_EQ(received, 0);
  // Two again means one warning for each of the two calls. The next check makes sure that they
  // carry the provider wording and that neither call also went through the path of the manager
  // events.
  EXPECT_EQ(tw.log().Count(kProviderEventsDisabled), 2);
  EXPECT_FALSE(tw.log().Contains(kEventsDisabled));
}

}  // namespace
}  // namespace ads_test
