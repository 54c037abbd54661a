/*
 * Tests routines that feed a changing value to a callback over time, along with their delays,
 * repeats, stopping and copying, and the timed one-shot callbacks. A component in the test world
 * owns each routine, and a Trace notes the frame number with every value, so both the numbers and
 * their timing are checked. The world steps by a fixed time per frame, which turns durations into
 * whole frame counts. Starting a routine already reports its first value, before any step is
 * taken.
 */
#include "game/core/routine_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween.h"
#include "engine/world.h"
#include "game/core/tween_extensions.h"
#include "tests/support/test_world.h"

namespace {

using game::RoutineTemplate;
using testing_support::TestWorld;

// Carries no behaviour; routines need an owning component, and their life is tied to it.
struct Host : engine::Component {};

// What a routine reported, frame by frame: "f<frame>=<value>" and "f<frame>:end".
struct Trace {
  std::vector<std::string> lines;
  // Both callbacks capture this, so the Trace must stay in place and outlive the routine that
  // calls them.
  std::function<void(float)> Value() {
    return [this](float v) { lines.push_back(Frame() + "=" + engine::invariant::ToString(v)); };
  }
  std::function<void()> End() {
    return [this] { lines.push_back(Frame() + ":end"); };
  }
  static std::string Frame() { return "f" + std::to_string(engine::Time::frameCount()); }
};

class CurveRoutine : public testing::Test {
 protected:
  // At 0.25 s per frame, a one-second run spans four frames. The world is declared before host
  // because members are initialised in declaration order and host is created in it.
  CurveRoutine() : t(0.25), host(t.world().CreateGameObject("Host")->AddComponent<Host>()) {}
  TestWorld t;
  Host* host;
  Trace trace;
};

TEST_F(CurveRoutine, AppliesTheCurveEachFrameThenTheEndValueThenEndsAFrameLater) {
  RoutineTemplate::LerpRoutine(host, 1, 0, 10, trace.Value(), trace.End());
  t.Step(4);
  // The end callback fires in the same frame as the final value, but the routine itself stays
  // alive for one more frame, which the two counts below pin down.
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"f0=0", "f1=2.5", "f2=5", "f3=7.5", "f4=10", "f4:end"}));
  EXPECT_EQ(t.world().RunningRoutineCount(), 1u);
  t.Step();
  EXPECT_EQ(t.world().RunningRoutineCount(), 0u);
}

TEST_F(CurveRoutine, WithNoTimeItAppliesTheEndOnceAndEndsOnTheNextFrame) {
  // This overload runs from 0 to 1. With zero duration the start value is skipped, and the end
  // value and callback both come during the call itself.
  RoutineTemplate::LerpRoutine(host, 0, trace.Value(), trace.End());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"f0=1", "f0:end"}));
  t.Step();
  EXPECT_EQ(t.world().RunningRoutineCount(), 0u);
}

TEST_F(CurveRoutine, SettingsShapeTheRun) {
  struct Case {
    const char* name;
    RoutineTemplate::Settings settings;
    int frames;
    std::vector<std::string> expected;
  };
  // Each run lasts 0.5 s, two frames one way. In the first case the start value is reported at
  // once, the 0.5 s delay takes two frames, and the run proper begins at f2. In the repeating case
  // the end callback fires after every pass: a pass ends at f2, the 0.5 s interval takes two
  // frames, and the next starts at f4. The ease-in-out curve passes through 0.5 at its midpoint,
  // so at this frame rate it looks the same as the linear one.
  const Case cases[] = {
      {"a delay, invoking once before it", {true, 0.5f, false, false, 0, {}}, 3, {"f0=0", "f2=0", "f3=0.5"}},
      {"ping-pong comes back to the start before ending",
       {false, 0, true, false, 0, {}},
       4,
       {"f0=0", "f1=0.5", "f2=1", "f3=0.5", "f4=0", "f4:end"}},
      {"repeat with an interval",
       {false, 0, false, true, 0.5f, {}},
       7,
       {"f0=0", "f1=0.5", "f2=1", "f2:end", "f4=0", "f5=0.5", "f6=1", "f6:end"}},
      {"an ease-in-out curve",
       {false, 0, false, false, 0, RoutineTemplate::EaseInOutCurve()},
       2,
       {"f0=0", "f1=0.5", "f2=1", "f2:end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for every case keeps leftover routines out of the next one and lets the expected
    // frames start at f0.
    TestWorld w(0.25);
    auto* owner = w.world().CreateGameObject("Host")->AddComponent<Host>();
    Trace local;
    RoutineTemplate::LerpRoutine(owner, 0.5f, local.Value(), local.End(), c.settings);
    w.Step(c.frames);
    EXPECT_EQ(local.lines, c.expected);
  }
}

TEST_F(CurveRoutine, ChangeAlphaFadesTheGraphicsOwnColour) {
  struct Graphic : engine::Component {
    engine::Color color{1, 0, 0, 1};
  };
  auto* graphic = t.world().CreateGameObject("Image")->AddComponent<Graphic>();
  auto property = engine::Property<engine::Color>::Of(
      engine::Ref<Graphic>(graphic), [graphic] { return graphic->color; },
      [graphic](engine::Color c) { graphic->color = c; });
  bool ended = false;
  // The fade takes two frames, so alpha is 0.5 after the first. Red must stay 1: only alpha is
  // changed, starting from the graphic's current colour.
  RoutineTemplate::ChangeAlpha(host, 0.5f, property, 0, [&] { ended = true; });
  t.Step();
  EXPECT_EQ(graphic->color, (engine::Color{1, 0, 0, 0.5f}));
  t.Step();
  EXPECT_EQ(graphic->color, (engine::Color{1, 0, 0, 0}));
  EXPECT_TRUE(ended);
}

TEST_F(CurveRoutine, AStoppedItemStopsAndItsCopyStartsAfresh) {
  auto item = RoutineTemplate::LerpRoutine(host, 1, trace.Value(), trace.End());
  t.Step();
  item.Stop();
  // Eight further frames are well past the original end, so the missing end line shows that Stop
  // cancels the callback as well.
  t.Step(8);
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"f0=0", "f1=0.25"}));

  // The copy takes over what to run but not the running state. Started at frame 9 (1 + 8), it
  // begins again from 0 and needs four frames, ending at f13.
  game::RoutineItem again(item);
  EXPECT_FALSE(again.RunningRoutine);
  again.Start();
  EXPECT_EQ(trace.lines.back(), "f9=0");
  t.Step(5);
  EXPECT_EQ(trace.lines.back(), "f13:end");
}

TEST_F(CurveRoutine, RoutinesStopWhenTheirOwnerIsDeactivated) {
  RoutineTemplate::LerpRoutine(host, 1, trace.Value(), trace.End());
  t.Step();
  host->gameObject().SetActive(false);
  t.Step(8);
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"f0=0", "f1=0.25"}));
}

TEST_F(CurveRoutine, WaitAndDoWaitsScaledTimeAndDoAfterNextFrameOneFrame) {
  std::vector<std::string> done;
  // At half speed each 0.25 s frame counts as 0.125 s, so a 0.5 s wait takes four frames. Waiting
  // for the next frame is not affected by the scale.
  engine::Time::timeScale(0.5f);
  RoutineTemplate::WaitAndDoRoutine(host, 0.5f, [&] { done.push_back("wait " + Trace::Frame()); });
  RoutineTemplate::DoAfterNextFrameRoutine(host, [&] { done.push_back("next " + Trace::Frame()); });
  t.Step(4);
  EXPECT_EQ(done, (std::vector<std::string>{"next f1", "wait f4"}));
}

TEST(TweenInsertCallback, RunsTheCallbackOnceAfterItsTimeAndEnds) {
  TestWorld t(0.5);
  std::vector<std::uint64_t> frames;
  // 3.5 s at 0.5 s per frame falls on frame 7. The null callback below must run out quietly too,
  // since no tween may remain active at the end.
  game::TweenExtensions::TweenInsertCallback(3.5f, [&] { frames.push_back(engine::Time::frameCount()); });
  game::TweenExtensions::TweenInsertCallback(1, nullptr);
  t.Step(20);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0u);
}

}  // namespace
