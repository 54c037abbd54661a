// The consent popup of a first start, accepted or refused, and what the next start shows.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// One run of court that taps the consent popup's button and quits; its log and the stored consent.
struct ConsentRun {
  std::string log;
  // Stays null when the preferences hold no consent record or can't be parsed.
  engine::json::Json consent;
  engine::json::Json openCount;
};

// Each call runs court on the same "d" folder under `dir`, so a second call with the same `dir` is
// the next start of the same installation. `name` keeps the scripts and logs of the starts apart.
ConsentRun RunTapping(const testing_support::TempDir& dir, const std::string& button, const std::string& name) {
  // At 0.05 s a frame the tap comes at about frame 30 and the quit at about frame 50, which leaves
  // some 20 frames for the answer to be stored.
  std::ofstream(dir.File(name + ".script")) << "# answer the consent popup\n1.5 tap " << button << "\n2.5 quit\n";
  auto run = Court("--fixed-dt 0.05 --data-dir " + dir.File("d") + " --script " + dir.File(name + ".script") +
                   " --log " + dir.File(name + ".log"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ConsentRun result{ReadFile(dir.File(name + ".log")), nullptr, nullptr};
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + dir.File("d")).output);
  EXPECT_TRUE(prefs.ok());
  // EXPECT_TRUE records the failure but does not stop the function, so this return keeps the lines
  // below from reading a result that holds no value.
  if (!prefs) return result;
  // The record is JSON text inside a string value. The check on the key comes first because taking
  // a string from an absent entry would throw.
  if (prefs->contains("plix_platform_UserConsentData")) {
    result.consent = engine::json::Parse((*prefs)["plix_platform_UserConsentData"].get<std::string>()).value();
  }
  result.openCount = (*prefs)["_plix_att_popup_open_count"];
  return result;
}

TEST(CourtExecutable, TheConsentPopupAcceptedAtTheFirstStartIsNotShownAgain) {
  testing_support::TempDir dir;
  auto first = RunTapping(dir, "YesButton", "first");
  EXPECT_FALSE(Has(first.log, "Script tap found nothing")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [PlixATT] isAnalyticsConsentOn: True, isAdvertisementConsentOn : True, \n"));
  EXPECT_TRUE(Has(first.log, "Info: Forced Plix consent with true\n")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(first.consent["_ATTPermittedForPlix"], true);
  EXPECT_EQ(first.consent["_analyticsConsent"], true);
  EXPECT_EQ(first.consent["_adConsent"], true);
  // Counts the times the popup was opened. It must still be 1 after the second start, which shows
  // no popup.
  EXPECT_EQ(first.openCount, 1);

  // Taps the same button again on purpose: with the consent stored there is no popup, so the tap
  // must find nothing and the log must say so.
  auto second = RunTapping(dir, "YesButton", "second");
  EXPECT_TRUE(Has(second.log, "Warning: Script tap found nothing to tap: YesButton")) << second.log;
  EXPECT_TRUE(Has(second.log, "Info: Skipping Plix consent with true\n")) << second.log;
  EXPECT_FALSE(Has(second.log, "Forced Plix consent"));
  EXPECT_TRUE(Has(second.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(second.openCount, 1);
}

TEST(CourtExecutable, OnceConsentIsGivenTheCaseSceneReportsTheFirstLevelStart) {
  testing_support::TempDir dir;
  // Must be written before the run. The case scene then opens at once, so its level start can come
  // within the 2.5 s that RunTapping allows.
  WithoutTheJudgeRoomScene(dir.File("d"));
  auto run = RunTapping(dir, "YesButton", "case");
  const std::string line = "Info: <color=white>StartLevel</color> uniqueLevelID:1\n";
  auto start = run.log.find(line);
  ASSERT_NE(start, std::string::npos) << run.log;
  // The consent must come first in the log. If its line were absent, find would give npos, the
  // largest value, and the comparison would fail.
  EXPECT_LT(run.log.find("Info: Forced Plix consent with true\n"), start);
  // Searches on from just behind the line already found, so a second report of any level would be
  // caught.
  EXPECT_EQ(run.log.find("StartLevel", start + line.size()), std::string::npos) << "reported once";
}

TEST(CourtExecutable, AConsentPopupRefusedIsShownAgainAtTheNextStart) {
  testing_support::TempDir dir;
  auto first = RunTapping(dir, "NoButton", "first");
  EXPECT_TRUE(Has(first.log, "Info: [Consent]Forced Plix consent with false\n")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  // A refusal is stored as an explicit false in all three fields, and yet the next start must ask
  // again. The stored answer alone therefore does not close the question; only a yes does.
  EXPECT_EQ(first.consent["_ATTPermittedForPlix"], false);
  EXPECT_EQ(first.consent["_analyticsConsent"], false);
  EXPECT_EQ(first.consent["_adConsent"], false);

  auto second = RunTapping(dir, "YesButton", "second");
  EXPECT_FALSE(Has(second.log, "Script tap found nothing")) << second.log;
  EXPECT_TRUE(Has(second.log, "Info: Forced Plix consent with true\n"));
  // One opening for each of the two starts, 1 + 1, since the refusal made the popup come back.
  EXPECT_EQ(second.openCount, 2);
  EXPECT_EQ(second.consent["_adConsent"], true);
}

}  // namespace
