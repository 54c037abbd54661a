// The admin panel behind the debug-panel flag.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// The admin panel's script: consent, the toggle button, then every tab.
void WritePanelScript(const std::string& file) {
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before court is started with it. The steps are a second apart, which gives each tab frames of
  // its own to be drawn before the next tap.
  std::ofstream(file) << "1 tap YesButton\n"
                         "8 tap AdminPanelToggleButton\n"
                         "9 tap TabLogs\n"
                         "10 tap TabEvents\n"
                         "11 tap TabInitSteps\n"
                         "12 tap TabAdNetworks\n"
                         "13 tap TabRemote\n"
                         "14 tap NotExistToggle\n"
                         "15 tap TabProfile\n"
                         "16 tap TabML\n"
                         "17 tap MLFeaturesTab\n"
                         "18 tap MLModelsTab\n"
                         "19 tap HardcoreModelToggle\n"
                         "20 tap TabEvents\n";
}

// Walks the panel in simulated time: 30 s at 1/60 s a frame is about 1800 frames, and the last tap
// at 20 s leaves ten more seconds. The log shows whether the taps landed, and the captured
// terminal text shows what the pages held.
TEST(CourtExecutable, TheDebugPanelFlagOpensTheAdminPanelAndEveryTabCanBeTapped) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // This has to be written before court starts. The value 7 comes back further down as the row
  // "panelCheckUndeclared NOT EXIST value : 7", which the remote page shows once NotExistToggle
  // has been tapped.
  WithRemoteValues(data, R"({"panelCheckUndeclared": 7})");
  WritePanelScript(dir.File("panel.script"));
  // With --ui text the pages land in run.output, where the checks below read them. Standard input
  // from /dev/null is at its end at once, so the run takes no keys from the terminal the tests run
  // in.
  auto run = Court("--debug-panel --ui text --fixed-dt 0.0166667 --seconds 30 --data-dir " + data + " --script " +
                   dir.File("panel.script") + " --log " + dir.File("panel.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("panel.log"));
  EXPECT_TRUE(Has(log, "Info: [[AdminPanel]]True\n")) << log;
  EXPECT_TRUE(Has(log, "Info: [AdminPanel] Initialized\n"));
  EXPECT_TRUE(Has(log, "Info: RemotePage Opened\n"));
  // A tap that hits nothing is only a warning and leaves the exit code at 0, as the next test
  // shows, so the absence of this text is what proves that the taps found their controls.
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_FALSE(Has(log, "Template not found: AdminPanel")) << log;

  // The pages as the terminal shows them: no rich-text tags.
  EXPECT_TRUE(Has(run.output, "Requests : "))
      << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
  EXPECT_TRUE(Has(run.output, "Successful : "));
  EXPECT_TRUE(Has(run.output, "Fails : "));
  EXPECT_TRUE(Has(run.output, "panelCheckUndeclared NOT EXIST value : 7"));
  EXPECT_TRUE(Has(run.output, "TotalAllocatedMemory : "));
  // The player-model page: the session records, then every feature with its value, then a model.
  EXPECT_TRUE(Has(run.output, "ID: "));
  EXPECT_TRUE(Has(run.output, "  ScoreUpto = "));
  EXPECT_TRUE(Has(run.output, "  PadChurnNoReturnMax = 0\n"));
  EXPECT_TRUE(Has(run.output, "Hardcore Probability"));
  EXPECT_FALSE(Has(run.output, "<color="));
}

TEST(CourtExecutable, WithoutTheDebugPanelFlagThereIsNoPanel) {
  testing_support::TempDir dir;
  // The same tap at the same second as in the panel's script, so only the flag differs. The run
  // lasts 12 s at 0.05 s a frame, 240 frames, which leaves time after the tap at 8 s.
  std::ofstream(dir.File("plain.script")) << "1 tap YesButton\n8 tap AdminPanelToggleButton\n";
  auto run = Court("--fixed-dt 0.05 --seconds 12 --data-dir " + dir.File("d") + " --script " +
                   dir.File("plain.script") + " --log " + dir.File("plain.log"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("plain.log"));
  EXPECT_TRUE(Has(log, "Info: [AdminPanel] Debug Mode false\n")) << log;
  EXPECT_FALSE(Has(log, "[AdminPanel] Initialized"));
  EXPECT_TRUE(Has(log, "Warning: Script tap found nothing to tap: AdminPanelToggleButton"));
}

TEST(CourtExecutable, TheDebugPanelFlagNeedsTheLocalBackend) {
  // No data folder is given because the run is expected to end at its arguments, with exit code 2.
  auto run = Court("--debug-panel --backend https://127.0.0.1:8443");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_TRUE(Has(run.output, "--debug-panel needs --backend local")) << run.output;
}

}  // namespace
