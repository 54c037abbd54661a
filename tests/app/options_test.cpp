#include "app/options.h"

#include <gtest/gtest.h>

namespace {

using app::CourtOptions;
using app::ParseOptions;

TEST(Options, ParsesTheRunFlags) {
  auto o = ParseOptions({"--data-dir", "d", "--frames", "120", "--fixed-dt", "0.0166667", "--log", "l.txt", "--script",
                         "s.txt", "--seconds", "2.5"});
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
       }) {
    auto o = ParseOptions(c.args);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error(), c.message);
  }
}

}  // namespace
