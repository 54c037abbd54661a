/*
 * Checks how command-line words become a CourtOptions value or an error text. Each test passes a
 * word list without the program name to ParseOptions, makes sure of the result with ok(), and then
 * reads either the fields or error(). The refused and the accepted limits are covered by separate
 * tests, so a change to a limit touches both.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_world.h"

namespace {

using app::CourtOptions;
using app::ParseOptions;

TEST(Options, ParsesTheRunFlags) {
  auto o = ParseOptions({"--data-dir", "d", "--frames", "120", "--fixed-dt", "0.0166667", "--log", "l.txt", "--script",
                         "s.txt", "--seconds", "2.5"});
  // The fields below are read through the result, so a failed parse has to end the test here and
  // show its message.
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o->command, CourtOptions::Command::Run);
  EXPECT_EQ(o->dataDir, "d");
  EXPECT_EQ(o->frames, 120);
  EXPECT_DOUBLE_EQ(*o->fixedDt, 0.0166667);
  EXPECT_EQ(o->logFile, "l.txt");
  EXPECT_EQ(o->scriptFile, "s.txt");
  EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
}

TEST(Options, TheDebugPanelFlagGoesWithTheLocalBackend) {
  EXPECT_FALSE(ParseOptions({})->debugPanel);
  auto o = ParseOptions({"--debug-panel"});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(o->debugPanel);
  EXPECT_EQ(o->backend, "local");
}

TEST(Options, PrefsCommandAndHelp) {
  auto prefs = ParseOptions({"prefs", "--data-dir", "x"});
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ(prefs->command, CourtOptions::Command::Prefs);
  EXPECT_EQ(prefs->dataDir, "x");
  EXPECT_EQ(ParseOptions({"--help"})->command, CourtOptions::Command::Help);
}

TEST(Options, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Messages are compared whole, so rewording one in the parser means rewording it here. The run
  // limit also applies to frames times step: 1000000 frames of 3600 s are 3600000000 s, above the
  // 3155760000 s of 100 years. The path /tmp covers a path that exists but is a directory.
  for (const auto& c : std::vector<Case>{
           {{"--frames"}, "--frames needs a value"},
           {{"--frames", "-3"}, "--frames needs a whole number of frames, not '-3'"},
           {{"--fixed-dt", "0"}, "--fixed-dt needs a positive number of seconds, not '0'"},
           {{"--seconds", "1,5"}, "--seconds needs a number of seconds, not '1,5'"},
           {{"--bogus"}, "unknown argument '--bogus'"},
           {{"--ui", "window"}, "--ui is none or text, not 'window'"},
           {{"prefs", "--frames", "1"}, "court prefs takes only --data-dir, not '--frames'"},
           {{"--debug-panel", "--backend", "https://127.0.0.1:8443"},
            "--debug-panel needs --backend local: it is the local Kelto that marks the logins"},
           {{"--fixed-dt", "1e10"}, "--fixed-dt 1e10 is longer than a frame can step (an hour)"},
           {{"--fixed-dt", "3600.5"}, "--fixed-dt 3600.5 is longer than a frame can step (an hour)"},
           {{"--seconds", "1e300"}, "--seconds 1e300 is longer than a run can go (100 years)"},
           {{"--frames", "9223372036854775807"},
            "--frames 9223372036854775807 is longer than a run can go (100 years)"},
           {{"--frames", "1000000", "--fixed-dt", "3600"}, "--frames 1000000 is longer than a run can go (100 years)"},
           {{"--backend-ca", "/nonexistent/ca.pem"},
            "--backend-ca needs a certificate file, not '/nonexistent/ca.pem'"},
           {{"--backend-ca", "/tmp"}, "--backend-ca needs a certificate file, not '/tmp'"},
       }) {
    auto o = ParseOptions(c.args);
    ASSERT_FALSE(o.ok()) << c.message;
    EXPECT_EQ(o.error(), c.message);
  }
}

TEST(Options, TheLongestRunsAndStepsAndAnExistingCertificateFileAreTaken) {
  testing_support::TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the parser looks for it.
  std::ofstream(dir.File("ca.pem")) << "certificate\n";
  // Each value sits exactly on its limit: 876600 frames of 3600 s make 3155760000 s, which is 100
  // years of 365.25 days. The limits are therefore inclusive.
  auto o = ParseOptions(
      {"--fixed-dt", "3600", "--seconds", "3155760000", "--frames", "876600", "--backend-ca", dir.File("ca.pem")});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o->backendCa, dir.File("ca.pem"));
  EXPECT_EQ(o->frames, 876600);
}

}  // namespace
