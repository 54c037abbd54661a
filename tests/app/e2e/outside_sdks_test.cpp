// What the outside SDKs' stand-ins are sent under consent given or refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "services/store.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// Whether a call of this kind was written whose field `key` starts with `prefix`.
bool Wrote(const std::vector<engine::json::Json>& calls, const std::string& call, const std::string& key,
           const std::string& prefix) {
  // One matching entry is enough, so repeats, further calls and their order make no difference,
  // and an empty list gives false.
  return std::any_of(calls.begin(), calls.end(), [&](const engine::json::Json& entry) {
    // The order of the conditions matters: the text is taken only from an entry that has the field
    // and holds a string there. The match is on the beginning, so `SDKSession:Start:` accepts any
    // ending after the last colon.
    return entry["call"] == call && entry.contains(key) && entry[key].is_string() &&
           entry[key].get<std::string>().starts_with(prefix);
  });
}

// The calls that carry an event or a report (not the SDKs' own start-up calls).
constexpr std::array<const char*, 8> kEventCalls{"logEvent",      "designEvent", "progressionEvent", "businessEvent",
                                                 "resourceEvent", "logAppEvent", "trackEvent",       "trackAdRevenue"};

// Real time: consent reaches the outside adaptors once the SDK has started, after the login over HTTPS.
TEST(CourtExecutable, AcceptedConsentLetsTheEventsReachTheOutsideSdksAndARewardedAdReachesEveryDestination) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before the run below opens it.
  std::ofstream(dir.File("run.script")) << AfterConsent(
      "5 pause\n5.5 resume\n8 ad rewarded Open_Paid_Dialog\n"
      "16 quit\n");
  auto run =
      Court("--ui none --data-dir " + data + " --script " + dir.File("run.script") + " --log " + dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("run.log"));

  auto app = JsonLines(data + "/app_analytics_sdk.jsonl");
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "SDKSession_Start")) << log;
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "Consent_Status_Change"));
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "Ad_Rewarded_Impression"));
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "custom_ad_impression"));

  auto game = JsonLines(data + "/game_analytics_sdk.jsonl");
  // These ids are checked only up to a fixed beginning; what follows it in the event id is left
  // open.
  EXPECT_TRUE(Wrote(game, "designEvent", "eventId", "SDKSession:Start:"));
  EXPECT_TRUE(Wrote(game, "designEvent", "eventId", "Consent:StatusChange:Forced?"));
  EXPECT_TRUE(Wrote(game, "designEvent", "eventId", "Ad:Rewarded:Impression:"));

  auto attribution = JsonLines(data + "/attribution_sdk.jsonl");
  EXPECT_TRUE(Wrote(attribution, "start", "appToken", "set"));
  // The pre-permission popup's event, the rewarded impression's and the ad-revenue report.
  EXPECT_TRUE(Wrote(attribution, "trackEvent", "token", "pre9xz"));
  EXPECT_TRUE(Wrote(attribution, "trackEvent", "token", "rwi4k2"));
  EXPECT_TRUE(Wrote(attribution, "trackAdRevenue", "source", "ad_mediation_sdk"));

  auto social = JsonLines(data + "/social_sdk.jsonl");
  // The start-up step's activation, then the adaptor's at the resume.
  EXPECT_GE(std::count_if(social.begin(), social.end(),
                          [](const engine::json::Json& entry) { return entry["call"] == "activateApp"; }),
            2);
  EXPECT_TRUE(Wrote(social, "logAppEvent", "name", "Adjust_Conversion_Value_Updated"));

  // The token is read from the adaptor's own asset, so the search below follows the asset if its
  // value changes and no copy is kept in the test.
  auto adaptorAsset = engine::Resources::LoadJson("Plix/Attribution/AdjustAttributionAdaptor");
  ASSERT_TRUE(adaptorAsset.ok()) << adaptorAsset.error();
  auto appToken = (*adaptorAsset)["appToken"].get<std::string>();
  for (const char* file :
       {"app_analytics_sdk.jsonl", "game_analytics_sdk.jsonl", "attribution_sdk.jsonl", "social_sdk.jsonl"}) {
    // The start record shows the text `set` under `appToken`; the token's real value must not turn
    // up in these four files, nor in the log below.
    EXPECT_EQ(ReadFile(data + "/" + file).find(appToken), std::string::npos) << file;
  }
  EXPECT_EQ(log.find(appToken), std::string::npos);
}

TEST(CourtExecutable, RefusedConsentKeepsEveryEventOutOfTheOutsideSdksButNotOutOfTheBackend) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The script refuses through the popup's own button, then pauses and resumes as the accepted run
  // does, because that resume is where an adaptor makes a call of its own once consent is given.
  std::ofstream(dir.File("run.script")) << "1.5 tap NoButton\n5 pause\n5.5 resume\n7 quit\n";
  auto run =
      Court("--ui none --data-dir " + data + " --script " + dir.File("run.script") + " --log " + dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* file :
       {"app_analytics_sdk.jsonl", "game_analytics_sdk.jsonl", "attribution_sdk.jsonl", "social_sdk.jsonl"}) {
    for (const auto& entry : JsonLines(data + "/" + file)) {
      auto call = entry["call"].get<std::string>();
      // `call` is a std::string, so the search compares texts, not the addresses of the array's
      // literals. Calls outside the list, such as `initialize`, may stand.
      EXPECT_EQ(std::find(kEventCalls.begin(), kEventCalls.end(), call), kEventCalls.end()) << file << ": " << call;
      // This SDK has a stricter rule: even its `start` call, which the accepted run demands, must
      // be absent after a refusal.
      if (std::string(file) == "attribution_sdk.jsonl") {
        EXPECT_NE(call, "start");
      }
    }
  }
  auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  auto events = (*service)->Events();
  EXPECT_TRUE(
      std::any_of(events.begin(), events.end(), [](const auto& event) { return event.name == "SDKSession_Start"; }));
}

}  // namespace
