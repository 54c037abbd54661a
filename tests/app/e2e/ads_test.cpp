// The ad module's scripted steps and the stand-in's overlay.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/invariant.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

TEST(CourtExecutable, TheAdStepsReachTheAdModuleAndTheStandInDrawsItsOverlay) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The interstitial rules ask the player model, whose ad-tolerator rule the local Kelto's thresholds decide.
  WithRemoteValues(data, R"({"useMLConfigs": true})");
  // The rewarded ad is opened at 15 s and closed at 17 s, so the overlay is up for two simulated
  // seconds, about 120 frames. The quit step ends the run, which has no --seconds of its own.
  std::ofstream(dir.File("ads.script")) << "1 tap YesButton\n"
                                           "10 ad interstitial\n"
                                           "15 ad rewarded Open_Paid_Dialog\n"
                                           "17 tap AdCloseButton\n"
                                           "19 quit\n";
  auto run = Court("--ui text --fixed-dt 0.0166667 --data-dir " + data + " --script " + dir.File("ads.script") +
                   " --log " + dir.File("log.txt") + " < /dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("log.txt"));
  EXPECT_NE(log.find("[AB Testing Manager] Changed ML overrides to AdToleratorFalse"), std::string::npos) << log;
  EXPECT_EQ(log.find("no player model decides"), std::string::npos);
  // Session tracking has begun the first session at the start, so the first-session pacing rule refuses.
  const std::string refused =
      "Warning: [AD MANAGEMENT] [ShowInterstitialAd] Time since login is not enough to show an interstitial ad for "
      "the first session. Time Since Login: ";
  auto reason = log.find(refused);
  ASSERT_NE(reason, std::string::npos) << log;
  // Cuts out what follows the fixed prefix, up to the end of that log line. A refusal ending in
  // "Login: 8 / MinTimeSinceLogin: 60" leaves "8 / MinTimeSinceLogin: 60", and the text before its
  // first space, "8", is the number parsed next.
  auto line = log.substr(reason + refused.size(), log.find('\n', reason) - reason - refused.size());
  EXPECT_TRUE(line.ends_with(" / MinTimeSinceLogin: 60")) << line;
  // The elapsed time is checked as a range and not as one number: from 0 up to, but not including,
  // the 60 s the rule asks for. At 60 the refusal would contradict its own limit.
  auto seconds = engine::invariant::ParseInt(line.substr(0, line.find(' ')));
  ASSERT_TRUE(seconds) << line;
  EXPECT_GE(*seconds, 0);
  EXPECT_LT(*seconds, 60);
  // The text front end draws the overlay with its numbered controls.
  for (const char* shown : {"  Rewarded ad\n", "  Network: LocalAdNetwork\n", "  Reward in 5 s\n", ") Close\n"}) {
    // Only ") Close" is matched for the button, so the number the text front end puts before it
    // may change without failing this test.
    EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
  }
  std::vector<std::string> calls;
  for (const auto& record : JsonLines(data + "/ad_mediation_sdk.jsonl")) calls.push_back(record.at("call"));
  std::vector<std::string> expected{"loadInterstitial", "loadRewardedAd", "showRewardedAd", "rewardedAdRevenuePaid",
                                    "rewardedAdHidden"};
  auto at = calls.begin();
  // Looks for the calls in this order and lets others stand between them. Each search starts at
  // the previous match, which is enough because no two neighbours in the list are equal. Once a
  // call is not found, `at` stays at the end and the later ones fail as well.
  for (auto& call : expected) {
    at = std::find(at, calls.end(), call);
    EXPECT_NE(at, calls.end()) << call << " in order";
  }
  // Runs court a second time, now that the first has ended, to print the store. The advertisement
  // record is JSON text held in a string value, so it takes a second parse to reach its fields.
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto record = engine::json::Parse((*prefs)["advertisement_data"].get<std::string>());
  ASSERT_TRUE(record.ok());
  EXPECT_EQ((*record)["lastRewardedNetwork"], "LocalAdNetwork");
  EXPECT_EQ((*record)["lastRewardedPrice"], 25);
  EXPECT_EQ((*record)["rewardedImpressionCount"], 1);
}

}  // namespace
