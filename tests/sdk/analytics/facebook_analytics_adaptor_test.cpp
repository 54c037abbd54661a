#include "sdk/analytics/facebook_analytics_adaptor.h"

#include <gtest/gtest.h>

#include "sdk/analytics/event_layout.h"
#include "tests/sdk/core/plix_fixture.h"

namespace analytics_test {
namespace {

using plix::analytics::FacebookAnalyticsAdaptor;
using plix::core::TextArray;

constexpr const char* kMalformed = "[FacebookAnalyticsAdaptor] Received eventData is not constructed properly.";

class FacebookAdaptorTest : public plix_test::PlixTest {
 protected:
  // The app events the stand-in got, without their time.
  std::vector<std::string> AppEvents() const {
    std::vector<std::string> sent;
    for (auto entry : social->sent().Calls("logAppEvent")) {
      entry.erase("time");
      entry.erase("call");
      sent.push_back(entry.dump());
    }
    return sent;
  }

  // Consent, activation and flush run in this order, after which a Track call shows up in
  // AppEvents at once, without stepping a frame.
  void StartReady() {
    adaptor.SetConsent(true);
    adaptor.Activate();
    adaptor.ClearQueue();
  }

  FacebookAnalyticsAdaptor adaptor;
};

TEST_F(FacebookAdaptorTest, AResumeBeforeActivationMakesItReadyAndTheQueueGoesAtActivation) {
  adaptor.SetConsent(true);
  adaptor.TrackLevelComplete(TextArray{"1"});
  // The resume starts an initialisation whose answer comes in a later frame, so the adaptor is not
  // ready on the next line and the test has to step.
  adaptor.OnApplicationPause(false);
  EXPECT_FALSE(adaptor.IsAdaptorReady());
  ASSERT_TRUE(tw.StepUntil([&] { return adaptor.IsAdaptorReady(); }, 3));
  EXPECT_EQ(social->sent().Calls("activateApp").size(), 1U);

  // Becoming ready does not flush the queue: level 2 goes straight out while level 1, tracked
  // earlier, still waits.
  adaptor.TrackLevelComplete(TextArray{"2"});
  EXPECT_EQ(AppEvents(), std::vector<std::string>{R"({"name":"fb_mobile_level_achieved","valueToSum":2.0,)"
                                                  R"("parameters":{"fb_level":"2"}})"});
  // The flush sends the held event behind what already went, so level 1 ends up at index 1, after
  // level 2.
  adaptor.ClearQueue();
  EXPECT_EQ(AppEvents().size(), 2U);
  EXPECT_NE(AppEvents()[1].find(R"("fb_level":"1")"), std::string::npos);
}

TEST_F(FacebookAdaptorTest, AResumeOnAnInitialisedSdkActivatesAtOnce) {
  adaptor.SetConsent(true);
  // With immediate answers the initialisation completes inside the resume call, so no frame is
  // stepped before the checks.
  social->answers().Mode(standin::AnswerMode::Now);
  adaptor.OnApplicationPause(false);
  adaptor.OnApplicationPause(true);
  // The second resume finds the SDK initialised: two resumes give two activateApp calls but a
  // single init.
  adaptor.OnApplicationPause(false);
  EXPECT_TRUE(adaptor.IsAdaptorReady());
  EXPECT_EQ(social->sent().Calls("init").size(), 1U);
  EXPECT_EQ(social->sent().Calls("activateApp").size(), 2U);
}

struct LevelRow {
  const char* name;
  const char* level;
  const char* sent;
};

// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// row type; a failure then shows the row's name instead of raw bytes.
void PrintTo(const LevelRow& row, std::ostream* out) { *out << row.name; }

class FacebookLevelTest : public FacebookAdaptorTest, public testing::WithParamInterface<LevelRow> {};

TEST_P(FacebookLevelTest, TheLevelIsTheValueOrOneWhenItDoesNotRead) {
  StartReady();
  // The level text goes unchanged into fb_level and its number into valueToSum: "12" gives 12.0,
  // while "boss" falls back to 1.0. The second value, "10", does not appear in the event.
  adaptor.TrackLevelComplete(TextArray{GetParam().level, "10"});
  EXPECT_EQ(AppEvents(), std::vector<std::string>{GetParam().sent});
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FacebookLevelTest,
    testing::Values(LevelRow{"Twelve", "12",
                             R"({"name":"fb_mobile_level_achieved","valueToSum":12.0,"parameters":{"fb_level":"12"}})"},
                    LevelRow{
                        "NotANumber", "boss",
                        R"({"name":"fb_mobile_level_achieved","valueToSum":1.0,"parameters":{"fb_level":"boss"}})"}),
    [](const testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.name); });

struct PurchaseRow {
  const char* name;
  const char* status;
  bool reported;
};

void PrintTo(const PurchaseRow& row, std::ostream* out) { *out << row.name; }

class FacebookPurchaseTest : public FacebookAdaptorTest, public testing::WithParamInterface<PurchaseRow> {};

TEST_P(FacebookPurchaseTest, APurchaseIsReportedOnlyWhenItWentThrough) {
  StartReady();
  // The values are read by position. The receipt is left out of the event, and the amount appears
  // twice: as the number 4.5 in valueToSum and as the text "4.5" in fb_num_items.
  adaptor.TrackIAPResponse(TextArray{"receipt-1", "USD", "4.5", "consumable", "coins", "shop", GetParam().status});
  // A status that does not read, such as "maybe", is treated like "False": no event.
  if (!GetParam().reported) {
    EXPECT_TRUE(AppEvents().empty());
    return;
  }
  EXPECT_EQ(AppEvents(), std::vector<std::string>{
                             R"({"name":"fb_mobile_purchase","valueToSum":4.5,"parameters":{"fb_content_id":"coins",)"
                             R"("fb_content_type":"consumable","fb_currency":"USD","fb_description":"shop",)"
                             R"("fb_num_items":"4.5"}})"});
}

INSTANTIATE_TEST_SUITE_P(Statuses, FacebookPurchaseTest,
                         testing::Values(PurchaseRow{"Succeeded", "True", true}, PurchaseRow{"Failed", "False", false},
                                         PurchaseRow{"Unreadable", "maybe", false}),
                         [](const testing::TestParamInfo<PurchaseRow>& info) { return std::string(info.param.name); });

TEST_F(FacebookAdaptorTest, AnAmountThatIsNotANumberFailsTheReport) {
  StartReady();
  // Unlike an unreadable level, an unreadable amount has no fallback and throws before anything is
  // sent.
  EXPECT_THROW(adaptor.TrackIAPResponse(TextArray{"r", "USD", "lots", "consumable", "coins", "shop", "True"}),
               plix::analytics::LayoutError);
  EXPECT_TRUE(AppEvents().empty());
}

TEST_F(FacebookAdaptorTest, ACustomEventCarriesItsPairsAndBadPairsSendNothing) {
  StartReady();
  adaptor.TrackCustomEvent(TextArray{"Opened_Shop", "from", "menu"});
  adaptor.TrackCustomEvent(TextArray{"Plain"});
  // "Odd" has a key without a value and "Twice" repeats the key "a"; each logs the malformed
  // message once and sends nothing, which gives the count of 2. "Plain" has no pairs, which is
  // valid, and its event has no parameters member.
  adaptor.TrackCustomEvent(TextArray{"Odd", "from"});
  adaptor.TrackCustomEvent(TextArray{"Twice", "a", "1", "a", "2"});
  EXPECT_EQ(tw.log().Count(kMalformed), 2);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(AppEvents(), (std::vector<std::string>{R"({"name":"Opened_Shop","parameters":{"from":"menu"}})",
                                                   R"({"name":"Plain"})"}));
}

}  // namespace
}  // namespace analytics_test
