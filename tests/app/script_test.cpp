#include "app/script.h"

#include <gtest/gtest.h>

#include "engine/invariant.h"
#include "tests/support/test_world.h"

namespace {

using app::ScriptStep;

TEST(Script, ParsesStepsCommentsAndSortsByTime) {
  auto steps = app::ParseScript(
      "# consent first\n"
      "2.5 tap Start Playing   # caption with spaces\n"
      "\n"
      "1 tap YesButton\n"
      "3 pause\n"
      "4 resume\n"
      "10 quit\n");
  ASSERT_TRUE(steps.ok()) << steps.error();
  ASSERT_EQ(steps->size(), 5u);
  EXPECT_EQ((*steps)[0].target, "YesButton");
  EXPECT_EQ((*steps)[1].target, "Start Playing");
  EXPECT_EQ((*steps)[1].line, 2);
  EXPECT_EQ((*steps)[4].kind, ScriptStep::Kind::Quit);
}

TEST(Script, ErrorsNameTheLine) {
  EXPECT_EQ(app::ParseScript("1 tap A\nsoon tap B").error(), "script line 2: expected a time in seconds first");
  EXPECT_EQ(app::ParseScript("1 jump").error(), "script line 1: unknown step 'jump'");
  EXPECT_EQ(app::ParseScript("1 tap").error(), "script line 1: tap needs the name or text of an element");
  EXPECT_EQ(app::ParseScript("1 quit now").error(), "script line 1: quit takes no argument");
}

TEST(Script, RunnerPlaysDueStepsAndWarnsOnMissedTaps) {
  struct Listener : engine::Component {
    std::vector<std::string> heard;
    void OnApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
  };
  testing_support::TestWorld t(0.5);
  auto* listener = t.world().CreateGameObject("L")->AddComponent<Listener>();
  app::ScriptRunner runner(*app::ParseScript("0.5 pause\n1 resume\n1 tap Missing\n1 tap Present\n2 quit\n"));
  std::vector<std::string> taps;
  runner.SetTapHandler([&](const std::string& name) {
    taps.push_back(name);
    return name == "Present";
  });
  for (int i = 0; i < 5 && !t.world().quitRequested(); ++i) {
    runner.Tick(t.world());
    t.Step();
  }
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_EQ(taps, (std::vector<std::string>{"Missing", "Present"}));
  EXPECT_TRUE(t.log().Contains("Script tap found nothing to tap: Missing"));
  EXPECT_FALSE(t.log().Contains("nothing to tap: Present"));
  EXPECT_TRUE(t.world().quitRequested());
  EXPECT_TRUE(runner.finished());
}

TEST(Script, LevelStepsCarryTheirLevelAndRatioAndReachTheLevelHandler) {
  auto steps = app::ParseScript("1 level start 3\n2 level fail 3 0.25\n3 level pass 4\n");
  ASSERT_TRUE(steps.ok()) << steps.error();
  testing_support::TestWorld t(0.5);
  app::ScriptRunner runner(*steps);
  std::vector<std::string> reported;
  runner.SetLevelHandler([&](const ScriptStep& step) {
    reported.push_back(std::to_string(static_cast<int>(step.kind)) + ":" + std::to_string(step.level) + ":" +
                       engine::invariant::ToString(step.ratio));
  });
  for (int i = 0; i < 8; ++i) {
    runner.Tick(t.world());
    t.Step();
  }
  using K = ScriptStep::Kind;
  auto kind = [](K k) { return std::to_string(static_cast<int>(k)); };
  EXPECT_EQ(reported, (std::vector<std::string>{kind(K::LevelStart) + ":3:1", kind(K::LevelFail) + ":3:0.25",
                                                kind(K::LevelPass) + ":4:1"}));
}

TEST(Script, ALevelStepNeedsItsWordsALevelAndARatioFromZeroToOne) {
  for (const char* bad : {"1 level", "1 level start", "1 level begin 3", "1 level pass 3 0.5", "1 level fail 3"}) {
    EXPECT_EQ(app::ParseScript(bad).error(), "script line 1: level needs 'start N', 'pass N' or 'fail N RATIO'") << bad;
  }
  EXPECT_EQ(app::ParseScript("1 level start zero").error(), "script line 1: a level is a whole number from 1");
  EXPECT_EQ(app::ParseScript("1 level pass 0").error(), "script line 1: a level is a whole number from 1");
  for (const char* bad : {"1 level fail 3 1.5", "1 level fail 3 half", "1 level fail 3 nan"}) {
    EXPECT_EQ(app::ParseScript(bad).error(), "script line 1: a level's progress ratio is a number from 0 to 1") << bad;
  }
}

}  // namespace
