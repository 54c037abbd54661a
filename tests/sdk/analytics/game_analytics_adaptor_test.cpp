#include "sdk/analytics/game_analytics_adaptor.h"

#include <gtest/gtest.h>

#include <functional>

#include "sdk/analytics/event_layout.h"
#include "tests/sdk/core/plix_fixture.h"

namespace analytics_test {
namespace {

using plix::analytics::GameAnalyticsAdaptor;
using plix::core::ConsentApplicability;
using plix::core::ConsentChangeReason;
using plix::core::TextArray;
using plix::ml::AdType;

constexpr const char* kAmountFail = "[TRACK][FAIL] amount FORMAT FAIL:";

class GameAnalyticsAdaptorTest : public plix_test::PlixTest {
 protected:
  GameAnalyticsAdaptorTest() {
    adaptor.Activate();
    adaptor.SetConsent(true);
  }

  // Every event call as the stand-in wrote it, without its time.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (auto entry : gameAnalytics->sent().Entries()) {
      entry.erase("time");
      sent.push_back(entry.dump());
    }
    return sent;
  }

  GameAnalyticsAdaptor adaptor;
};

struct DesignRow {
  const char* name;
  std::function<void(GameAnalyticsAdaptor&)> call;
  // A list, because one call can send no event, one, or two; an empty list states that the call
  // must stay silent.
  std::vector<std::string> sent;
};

void PrintTo(const DesignRow& row, std::ostream* out) { *out << row.name; }

class GameAnalyticsEventTest : public GameAnalyticsAdaptorTest, public testing::WithParamInterface<DesignRow> {};

// The lists are compared in order, so a row also fixes which of two events goes first. For ad
// impressions that is the one carrying the revenue, followed by the one naming the ad unit.
TEST_P(GameAnalyticsEventTest, SendsTheEventsItsRowNames) {
  GetParam().call(adaptor);
  EXPECT_EQ(Sent(), GetParam().sent);
}

using G = GameAnalyticsAdaptor;

// Without a value the "value" key is absent altogether, which is different from a value of zero.
std::string Design(const std::string& id) { return R"({"call":"designEvent","eventId":")" + id + R"("})"; }
// The value is inserted as raw JSON, so the caller decides its type: "0.5" gives a number, while
// the session start row passes quoted text. That row expects "set" in the record, not the session
// id 77.
std::string Design(const std::string& id, const std::string& value) {
  return R"({"call":"designEvent","eventId":")" + id + R"(","value":)" + value + "}";
}
std::string Business(const std::string& fields) { return R"({"call":"businessEvent",)" + fields + "}"; }

// Event ids are built with ":" between their parts, and "?" joins values that share one part, as
// in "NetA?p1". The case names come from the rows, so they must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Operations, GameAnalyticsEventTest,
    testing::Values(
        DesignRow{"LevelProgressIsADesignEvent",
                  [](G& a) {
                    // The level becomes part of the event id, "Level_6", and the progress becomes
                    // the numeric value 0.25.
                    a.TrackLevelProgress(TextArray{"6", "0.25"});
                  },
                  {Design("Level_Progression:Level_6", "0.25")}},
        DesignRow{"LevelResumed",
                  [](G& a) {
                    // The resume source is added as a last part of the id, and the value is still
                    // the progress.
                    a.TrackLevelResumed(TextArray{"6", "0.5", "ad"});
                  },
                  {Design("Level_Resumed:Level_6:ad", "0.5")}},
        DesignRow{"UnreadableProgressIsZero",
                  [](G& a) {
                    // Progress that does not read is sent as 0.0 instead of being left out or
                    // stopping the event.
                    a.TrackLevelProgress(TextArray{"6", "most"});
                  },
                  {Design("Level_Progression:Level_6", "0.0")}},
        DesignRow{"RewardedImpressionIsTwoEventsValueFirst",
                  [](G& a) { a.TrackRewardedAdImpression("coins", "NetA", "p1", 0.5, "unit-r"); },
                  {Design("Ad:Rewarded:Impression:coins:NetA?p1", "0.5"), Design("Ad:Rewarded:AdUnit:unit-r")}},
        DesignRow{"InterstitialImpression",
                  [](G& a) { a.TrackInterstitialAdImpression("Default", "NetB", "p2", 0.25, "unit-i"); },
                  {Design("Ad:Interstitial:Impression:NetB?p2", "0.25"), Design("Ad:Interstitial:AdUnit:unit-i")}},
        DesignRow{"BannerImpression",
                  [](G& a) { a.TrackBannerAdImpression("NetC", "p3", 0.125, "unit-b"); },
                  {Design("Ad:Banner:Impression:NetC?p3", "0.125"), Design("Ad:Banner:AdUnit:unit-b")}},
        DesignRow{"RewardedTrigger",
                  [](G& a) { a.TrackRewardedAdTrigger("coins", "unit-r"); },
                  {Design("Ad:Rewarded:Trigger:unit-r:coins")}},
        DesignRow{"RewardedStatusChanged",
                  [](G& a) { a.TrackRewardedAdStatusChanged("unit-r", false); },
                  {Design("Ad:Rewarded:Status:Changed:unit-r:False")}},
        DesignRow{"InterstitialRejectedUsesTheRewardedPrefix",
                  [](G& a) { a.TrackInterstitialAdRejected("Default", "unit-i", "adProviderNotReady"); },
                  {Design("Ad:Rewarded:Reject:unit-i:adProviderNotReady")}},
        DesignRow{"InterstitialRequestTimeout",
                  [](G& a) { a.TrackAdRequestTimeout(AdType::Interstitial); },
                  {Design("Ad:Interstitial:RequestTimeout")}},
        DesignRow{
            "ATimeoutOfAnotherKindSendsNothing", [](G& a) { a.TrackAdRequestTimeout(static_cast<AdType>(7)); }, {}},
        DesignRow{"ConsentChangeJoinsItsFourValues",
                  [](G& a) {
                    // Reason, applicability and the two consents, analytics before ads, share one
                    // id part: "UserInitiated?True?True?False".
                    a.TrackConsentStatusChange(ConsentChangeReason::UserInitiated, ConsentApplicability::True, true,
                                               false);
                  },
                  {Design("Consent:StatusChange:UserInitiated?True?True?False")}},
        DesignRow{"IdfaResponseSaysOnlyWhetherAnErrorCame",
                  [](G& a) { a.TrackIDFAResponse("ad-id-1", "True", "denied"); },
                  {Design("IDFAResponse:True:True")}},
        DesignRow{"SessionStartCarriesTheSessionId",
                  [](G& a) { a.TrackSessionStart("1.2", "77", "1000", "True", "3"); },
                  {Design("SDKSession:Start:1.2:True", R"("set")")}},
        DesignRow{"SignUp", [](G& a) { a.TrackSignUp("2.0", "Pixel"); }, {Design("SignUp:2.0:Pixel")}},
        DesignRow{"VibrationOn",
                  [](G& a) { a.TrackSettingsVibrationClick(TextArray{"True"}); },
                  {Design("Settings:Vibration:Click:On")}},
        DesignRow{"PlixConsentResult",
                  [](G& a) { a.TrackPlixConsentPopupResult(TextArray{"True"}); },
                  {Design("Plix:Consent:Popup:Result:True")}},
        DesignRow{"CustomEventsAreNotSent", [](G& a) { a.TrackCustomEvent(TextArray{"Opened_Shop"}); }, {}},
        DesignRow{"LevelStartIsAProgressionWithItsScore",
                  [](G& a) {
                    // Start and Complete are progression events with the second value as an
                    // integer score, unlike level progress, which is a design event.
                    a.TrackLevelStart(TextArray{"3", "10"});
                  },
                  {R"({"call":"progressionEvent","status":"Start","progression":"Level_3","score":10})"}},
        DesignRow{"LevelCompleteWithItsScore",
                  [](G& a) {
                    a.TrackLevelComplete(TextArray{"3", "12"});
                  },
                  {R"({"call":"progressionEvent","status":"Complete","progression":"Level_3","score":12})"}},
        DesignRow{"LevelFailHasNoScore",
                  [](G& a) {
                    // The second value of a failed level is its progress, not a score, so 0.5 does
                    // not appear and the score key is absent.
                    a.TrackLevelFail(TextArray{"3", "0.5"});
                  },
                  {R"({"call":"progressionEvent","status":"Fail","progression":"Level_3"})"}},
        DesignRow{"ResourceProgression",
                  [](G& a) { a.TrackResourceProgression(30); },
                  {R"({"call":"resourceEvent","flowType":"Source","currency":"Cash","amount":30.0,)"
                   R"("itemType":"GamePlay","itemId":"Progression"})"}},
        DesignRow{"ResourceAd",
                  [](G& a) { a.TrackResourceAd(5); },
                  {R"({"call":"resourceEvent","flowType":"Source","currency":"Cash","amount":5.0,)"
                   R"("itemType":"Advertising","itemId":"RewardedAd"})"}},
        DesignRow{"PurchaseRequestInCents",
                  [](G& a) {
                    // Business events take whole cents, so the text "4.99" becomes 499.
                    a.TrackIAPRequested(TextArray{"USD", "4.99", "consumable", "coins", "shop"});
                  },
                  {Business(R"("currency":"USD","amount":499,"itemType":"consumable","itemId":"coins",)"
                            R"("cartType":"shop")")}},
        DesignRow{"RoundsToTheNearestCent",
                  [](G& a) {
                    // 1.999 is 199.9 cents and becomes 200; cutting off the fraction would give
                    // 199.
                    a.TrackIAPRequested(TextArray{"USD", "1.999", "consumable", "coins", "shop"});
                  },
                  {Business(R"("currency":"USD","amount":200,"itemType":"consumable","itemId":"coins",)"
                            R"("cartType":"shop")")}},
        DesignRow{"PurchaseResponseComposesItsItemType",
                  [](G& a) {
                    // The business event has no field for the status, so it is merged with the
                    // product type: "True" and "consumable" give
                    // "StatusTrue_Product_Typeconsumable". The receipt is dropped, and 0.5 becomes
                    // 50 cents.
                    a.TrackIAPResponse(TextArray{"receipt", "USD", "0.5", "consumable", "coins", "shop", "True"});
                  },
                  {Business(R"("currency":"USD","amount":50,"itemType":"StatusTrue_Product_Typeconsumable",)"
                            R"("itemId":"coins","cartType":"shop")")}},
        DesignRow{"SubscriptionRequest",
                  [](G& a) {
                    // A subscription brings no cart type, so the fixed text "Cart_Type" fills that
                    // field. The id gets the prefix "Product_Id", making "vip" into
                    // "Product_Idvip", while the item type stays as given.
                    a.TrackSubscriptionRequested(TextArray{"EUR", "9.99", "sub", "vip"});
                  },
                  {Business(R"("currency":"EUR","amount":999,"itemType":"sub","itemId":"Product_Idvip",)"
                            R"("cartType":"Cart_Type")")}},
        DesignRow{"SubscriptionResponse",
                  [](G& a) {
                    // Both rules meet here: the item type is composed from status and type as for
                    // a purchase response, and the id and cart type follow the subscription
                    // request.
                    a.TrackSubscriptionResponse(TextArray{"r", "EUR", "9.99", "sub", "vip", "False"});
                  },
                  {Business(R"("currency":"EUR","amount":999,"itemType":"StatusFalse_Product_Typesub",)"
                            R"("itemId":"Product_Idvip","cartType":"Cart_Type")")}}),
    [](const testing::TestParamInfo<DesignRow>& info) { return std::string(info.param.name); });

TEST_F(GameAnalyticsAdaptorTest, AnAmountThatDoesNotReadLogsItsTextAndSendsNothing) {
  adaptor.TrackIAPRequested(TextArray{"USD", "four", "consumable", "coins", "shop"});
  // The log message ends with the text that failed to read, right after the colon. The call
  // returns normally, so a bad amount costs the event but does not throw.
  EXPECT_TRUE(tw.log().Contains(std::string(kAmountFail) + "four"));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(GameAnalyticsAdaptorTest, ALevelOrSessionIdThatDoesNotReadFailsBeforeAnythingIsSent) {
  // An unreadable level throws, although unreadable progress falls back to zero: the level is part
  // of the event's name and has no substitute.
  EXPECT_THROW(adaptor.TrackLevelFail(TextArray{"x", "0.5"}), plix::analytics::LayoutError);
  EXPECT_THROW(adaptor.TrackSessionEnd("1.2", "not-a-number", "", "", ""), plix::analytics::LayoutError);
  // The amount is readable here, but the array stops after two of its five values; a short array
  // throws instead of sending an incomplete purchase.
  EXPECT_THROW(adaptor.TrackIAPRequested(TextArray{"USD", "4.99"}), plix::analytics::LayoutError);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(GameAnalyticsAdaptorTest, TheFactoriesSetOnlyTheirOwnFields) {
  using EventArgs = GameAnalyticsAdaptor::EventArgs;
  // A design event made without a value leaves Value unset, which is what keeps the key out of the
  // JSON in the rows above.
  auto design = EventArgs::NewDesignEvent("A:B");
  EXPECT_EQ(design.Type, GameAnalyticsAdaptor::EventType::Design);
  EXPECT_FALSE(design.Value);
  auto progression = EventArgs::NewProgressionEvent(EventArgs::ProgressionStatus::Fail, "Level_2");
  EXPECT_EQ(progression.Type, GameAnalyticsAdaptor::EventType::Progress);
  EXPECT_FALSE(progression.Score);
  // The score is an optional third argument; leaving it out, as in the Fail event before, leaves
  // Score unset.
  EXPECT_EQ(EventArgs::NewProgressionEvent(EventArgs::ProgressionStatus::Start, "Level_2", 4).Score, 4);
}

TEST_F(GameAnalyticsAdaptorTest, TheUserIdIsTheSdksCustomIdAndTheFileOnlySaysItWasSet) {
  adaptor.SetUserId("user-4711");
  // The SDK itself receives the real id, while the loop below makes sure that no recorded entry
  // contains it.
  EXPECT_EQ(gameAnalytics->CustomId(), "user-4711");
  for (const auto& entry : gameAnalytics->sent().Entries())
    EXPECT_EQ(entry.dump().find("user-4711"), std::string::npos);
}

}  // namespace
}  // namespace analytics_test
