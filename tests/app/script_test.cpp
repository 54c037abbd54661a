/*
 * Checks how a timed script becomes a list of steps and how those steps are played against a test
 * world. ParseScript returns either the steps or an error that names the source line, and a
 * ScriptRunner takes the parsed steps. In the playing tests the runner's Tick comes before the
 * world's Step, so what a tick asks for is seen by the frame that follows. Taps leave through a
 * handler the test sets, whose true or false tells the runner whether something was tapped.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

using app::ScriptStep;

// Seven lines give five steps, since the comment and the blank line make none. The tap at 1 s
// moves ahead of the one at 2.5 s, whose target ends before the spaces that lead to its '#'.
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
  // `line` is the place in the source text, with comments and blank lines counted, and it survives
  // the sort.
  EXPECT_EQ((*steps)[1].line, 2);
  EXPECT_EQ((*steps)[4].kind, ScriptStep::Kind::Quit);
}

TEST(Script, ErrorsNameTheLine) {
  EXPECT_EQ(app::ParseScript("1 tap A\nsoon tap B").error(), "script line 2: expected a time in seconds first");
  EXPECT_EQ(app::ParseScript("1 jump").error(), "script line 1: unknown step 'jump'");
  EXPECT_EQ(app::ParseScript("1 tap").error(), "script line 1: tap needs the name or text of an element");
  EXPECT_EQ(app::ParseScript("1 quit now").error(), "script line 1: quit takes no argument");
  EXPECT_EQ(app::ParseScript("1 key").error(), "script line 1: key needs one letter, not ''");
  EXPECT_EQ(app::ParseScript("1 key F1").error(), "script line 1: key needs one letter, not 'F1'");
}

TEST(Script, ParsesTheAdRequests) {
  auto steps = app::ParseScript(
      "1 ad interstitial\n"
      "2 ad rewarded Open_Paid_Dialog\n"
      "3 ad banner\n"
      "4 ad hide-banner\n");
  ASSERT_TRUE(steps.ok()) << steps.error();
  ASSERT_EQ(steps->size(), 4u);
  EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::AdInterstitial);
  EXPECT_EQ((*steps)[1].kind, ScriptStep::Kind::AdRewarded);
  EXPECT_EQ((*steps)[1].target, "Open_Paid_Dialog");
  EXPECT_EQ((*steps)[2].kind, ScriptStep::Kind::AdBanner);
  EXPECT_EQ((*steps)[3].kind, ScriptStep::Kind::AdHideBanner);

  EXPECT_EQ(app::ParseScript("1 ad rewarded").error(),
            "script line 1: ad rewarded needs the context of the rewarded ad");
  EXPECT_EQ(app::ParseScript("1 ad banner top").error(), "script line 1: ad banner takes no argument");
  EXPECT_EQ(app::ParseScript("1 ad video").error(),
            "script line 1: ad needs interstitial, rewarded CONTEXT, banner or hide-banner");
}

// With no ad module in the test world the request cannot be met. The runner logs a warning with
// the step's source line and still counts the step as done, so the script can finish.
TEST(Script, AnAdRequestWithoutTheSdkWarns) {
  testing_support::TestWorld t;
  app::ScriptRunner runner(*app::ParseScript("0 ad interstitial\n"));
  runner.Tick(t.world());
  t.Step();
  EXPECT_TRUE(t.log().Contains("Script line 1: there is no ad module to ask for an ad"));
  EXPECT_TRUE(runner.finished());
}

TEST(Script, RunnerPlaysDueStepsAndWarnsOnMissedTaps) {
  struct Listener : engine::Component {
    std::vector<std::string> heard;
    void OnApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
  };
  testing_support::TestWorld t(0.5);
  auto* listener = t.world().CreateGameObject("L")->AddComponent<Listener>();
  // Ticks fall at 0, 0.5, 1, 1.5 and 2 s, so the five rounds of the loop below are just enough to
  // reach the quit. Both taps are due in the tick at 1 s and keep their order in the text.
  app::ScriptRunner runner(*app::ParseScript("0.5 pause\n1 resume\n1 tap Missing\n1 tap Present\n2 quit\n"));
  std::vector<std::string> taps;
  // Returning false for Missing is what makes the runner warn. It goes on to the next tap all the
  // same, so both names reach the handler.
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

TEST(Script, ParsesTheLevelReports) {
  auto steps = app::ParseScript("1 level start 3\n2 level fail 3 0.25\n3 level pass 4\n");
  ASSERT_TRUE(steps.ok()) << steps.error();
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::LevelStart);
  EXPECT_EQ((*steps)[0].level, 3);
  EXPECT_EQ((*steps)[1].kind, ScriptStep::Kind::LevelFail);
  // 0.25 has an exact binary form, so the plain equality holds without a tolerance.
  EXPECT_EQ((*steps)[1].ratio, 0.25f);
  EXPECT_EQ((*steps)[2].kind, ScriptStep::Kind::LevelPass);
  EXPECT_EQ((*steps)[2].level, 4);
}

TEST(Script, ALevelReportWithoutTheSdkWarns) {
  testing_support::TestWorld t;
  app::ScriptRunner runner(*app::ParseScript("0 level start 1\n"));
  runner.Tick(t.world());
  t.Step();
  EXPECT_TRUE(t.log().Contains("Script line 1: there is no game event module to report to"));
  EXPECT_TRUE(runner.finished());
}

TEST(Script, ALevelStepNeedsItsWordsALevelAndARatioFromZeroToOne) {
  // The ratio is required after fail and refused after pass, so a missing word and a surplus one
  // give the same error as an unknown verb.
  for (const char* bad : {"1 level", "1 level start", "1 level begin 3", "1 level pass 3 0.5", "1 level fail 3"}) {
    EXPECT_EQ(app::ParseScript(bad).error(), "script line 1: level needs 'start N', 'pass N' or 'fail N RATIO'") << bad;
  }
  EXPECT_EQ(app::ParseScript("1 level start zero").error(), "script line 1: a level is a whole number from 1");
  EXPECT_EQ(app::ParseScript("1 level pass 0").error(), "script line 1: a level is a whole number from 1");
  // nan compares false with both bounds, so a check for below 0 or above 1 would let it through.
  // It has to be refused like 1.5 is.
  for (const char* bad : {"1 level fail 3 1.5", "1 level fail 3 half", "1 level fail 3 nan"}) {
    EXPECT_EQ(app::ParseScript(bad).error(), "script line 1: a level's progress ratio is a number from 0 to 1") << bad;
  }
}

// The tick at 1 s presses the key and the frame after it, at 1.5 s, sees it go down. Six rounds
// run to the frame of 3 s, one past the second press, so a key reported down for two frames would
// add an extra time to the list.
TEST(Script, KeyStepsPressTheKeyForTheNextFrame) {
  struct KeyReader : engine::Component {
    std::vector<double> pressedAt;
    void Update() override {
      if (engine::Input::GetKeyDown(engine::KeyCode::C)) pressedAt.push_back(engine::Time::unscaledTimeAsDouble());
    }
  };
  testing_support::TestWorld t(0.5);
  auto* reader = t.world().CreateGameObject("Keys")->AddComponent<KeyReader>();
  auto steps = app::ParseScript("1 key c\n2 key C\n");
  ASSERT_TRUE(steps.ok()) << steps.error();
  EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::Key);
  EXPECT_EQ((*steps)[0].key, engine::KeyCode::C);
  // The steps are moved into the runner, so the checks on them have to come first.
  app::ScriptRunner runner(std::move(*steps));
  for (int i = 0; i < 6; ++i) {
    runner.Tick(t.world());
    t.Step();
  }
  EXPECT_EQ(reader->pressedAt, (std::vector<double>{1.5, 2.5}));
}

}  // namespace

namespace {

std::vector<std::string> Targets(const std::vector<ScriptStep>& steps) {
  std::vector<std::string> targets;
  for (const auto& step : steps) targets.push_back(step.target);
  return targets;
}

// The relative lines split the script into runs that are sorted apart: 3 A and 1 B become B, A,
// and 5 D and 2 E become E, D. E stays behind C although its 2 s is earlier than A's 3 s.
TEST(Script, ARelativeStepStaysAfterTheLineItFollowsAndOnlyRunsOfTimesSinceStartAreSorted) {
  auto steps = app::ParseScript(
      "3 tap A\n"
      "1 tap B\n"
      "+0.5 await C\n"
      "5 tap D\n"
      "2 tap E\n"
      "+1 tap F\n");
  ASSERT_TRUE(steps.ok()) << steps.error();
  EXPECT_EQ(Targets(*steps), (std::vector<std::string>{"B", "A", "C", "E", "D", "F"}));
  EXPECT_EQ((*steps)[2].kind, ScriptStep::Kind::Await);
  EXPECT_TRUE((*steps)[2].relative);
  // For a relative step `at` keeps the offset as written; it is not turned into a time since start
  // by the parser.
  EXPECT_EQ((*steps)[2].at, 0.5);
  EXPECT_FALSE((*steps)[3].relative);
}

TEST(Script, BadTimesAndAnAwaitWithoutANameAreRefused) {
  // After an optional plus the whole word must be one finite number that is not negative: a second
  // sign, inf, nan and a trailing letter are refused.
  for (const char* bad : {"+ tap A", "+-1 tap A", "++1 tap A", "-1 tap A", "+inf tap A", "+nan tap A", "+1s tap A"}) {
    EXPECT_EQ(app::ParseScript(bad).error(), "script line 1: expected a time in seconds first") << bad;
  }
  EXPECT_EQ(app::ParseScript("+1").error(), "script line 1: expected a step after the time");
  EXPECT_EQ(app::ParseScript("1 await").error(), "script line 1: await needs the name or text of an element");
}

// A tap handler that finds "Door" from `opensAt` on, recording the time of every tap it makes.
struct Door {
  testing_support::TestWorld& t;
  double opensAt;
  // Holds successful taps alone. A try at the closed door returns before it is recorded, so the
  // repeated tries of an await leave no entry.
  std::vector<std::pair<std::string, double>> taps;
  bool Tap(const std::string& name) {
    double now = t.world().time().unscaledTime;
    // The small slack lets a clock that is a rounding error short of `opensAt` still count as
    // having reached it.
    if (name == "Door" && now < opensAt - 1e-9) return false;
    taps.emplace_back(name, now);
    return true;
  }
};

// Runs at most `frames` frames and stops early once the script is finished. The tick comes before
// the step, so a tap it takes is made in that step's frame.
void Play(testing_support::TestWorld& t, app::ScriptRunner& runner, int frames) {
  for (int i = 0; i < frames && !runner.finished(); ++i) {
    runner.Tick(t.world());
    t.Step();
  }
}

// The door opens at 7.5 s. A step taken after a frame is made in the next one (a frame is 0.25 s).
// Without a find handler the await tries the tap in every frame and is done once one succeeds; with one,
// it taps in the frame after the one it was first found in (found after the frame of 7.5 s, tapped in
// that of 8 s). The "+S" times count from the frame of the tap.
TEST(Script, AnAwaitTapsAsSoonAsItCanAndThePlusTimesCountFromWhenTheStepBeforeRan) {
  using Tap = std::pair<std::string, double>;
  for (bool withFind : {false, true}) {
    testing_support::TestWorld t(0.25);
    Door door{t, 7.5, {}};
    app::ScriptRunner runner(*app::ParseScript("1 await Door\n+2 tap Hall\n+0.5 tap Stairs\n"));
    runner.SetTapHandler([&](const std::string& name) { return door.Tap(name); });
    if (withFind) {
      runner.SetFindHandler([&](const std::string& name) {
        return name != "Door" || t.world().time().unscaledTime >= door.opensAt - 1e-9;
      });
    }
    Play(t, runner, 100);
    EXPECT_TRUE(runner.finished());
    // With the find handler the taps fall at 8, 10 and 10.5 s, without it at 7.5, 9.5 and 10 s.
    // The +0.5 counts from Hall, not from Door, hence 2 + 0.5 for Stairs.
    double tapped = withFind ? 8 : 7.5;
    EXPECT_EQ(door.taps, (std::vector<Tap>{{"Door", tapped}, {"Hall", tapped + 2}, {"Stairs", tapped + 2.5}}))
        << (withFind ? "with" : "without") << " a find handler";
    EXPECT_FALSE(t.log().Contains("did not become tappable"));
  }
}

TEST(Script, AnAwaitThatNeverFindsItsElementWarnsAfterTwoMinutesOfGameTimeAndTheScriptGoesOn) {
  testing_support::TestWorld t(0.5);
  // The door opens far beyond the time played, so the await can end only by giving up.
  Door door{t, 1e9, {}};
  app::ScriptRunner runner(*app::ParseScript("10 await Door\n+1 tap Hall\n"));
  runner.SetTapHandler([&](const std::string& name) { return door.Tap(name); });
  Play(t, runner, 260);  // ticks up to 129.5 s: the await began at 10
  EXPECT_FALSE(runner.finished());
  EXPECT_FALSE(t.log().Contains("did not become tappable"));
  // This tick is at 130 s, exactly 120 s after the await began, so the warning comes now. The +1
  // of the next step counts from here, which makes it due at 131 s.
  Play(t, runner, 1);
  EXPECT_TRUE(t.log().Contains("Script line 1: Door did not become tappable within 120 s; the script goes on"));
  Play(t, runner, 10);
  EXPECT_TRUE(runner.finished());
  using Tap = std::pair<std::string, double>;
  EXPECT_EQ(door.taps, (std::vector<Tap>{{"Hall", 131.5}})) << "taken after the frame of 131 s, made in the next";
}

// A fixed-step run waits less for outside calls before the frame that quits; the runner tells that frame
// before it runs. Frames are 0.5 s; each case says at which tick (counting from 0) the quit is due.
TEST(Script, QuitDueTellsTheTickThatQuitsBeforeItRuns) {
  struct Case {
    const char* script;
    // -1 stands for a quit that does not come due within the ticks played.
    int quitTick;
  };
  // The +1 quit counts from the tick at 1 s that takes the tap, so it is due at 2 s, tick 4; +0
  // falls in the same tick as the tap, tick 2. The last script waits for a door that is not found,
  // so its quit is not reached.
  for (const auto& c :
       {Case{"2 quit\n", 4}, Case{"1 tap A\n1 tap B\n1 quit\n", 2}, Case{"1 tap A\n+1 quit\n", 4},
        Case{"1 tap A\n+0 quit\n", 2}, Case{"0 pause\n3 resume\n", -1}, Case{"1 await Door\n+0 quit\n", -1}}) {
    testing_support::TestWorld t(0.5);
    app::ScriptRunner runner(*app::ParseScript(c.script));
    runner.SetTapHandler([](const std::string& name) { return name != "Door"; });
    int quitTick = -1;
    for (int tick = 0; tick < 10 && !t.world().quitRequested(); ++tick) {
      // QuitDue has to be asked before Tick, which carries out the due steps. Comparing it with
      // the world's flag right after catches a quit foretold too early as well as one missed.
      bool due = runner.QuitDue(t.world());
      runner.Tick(t.world());
      EXPECT_EQ(due, t.world().quitRequested()) << c.script << " at tick " << tick;
      if (due) quitTick = tick;
      t.Step();
    }
    EXPECT_EQ(quitTick, c.quitTick) << c.script;
  }
}

}  // namespace
