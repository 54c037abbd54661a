/*
 * The tests start coroutines on a host component and move time on by stepping a test world, so
 * each wait can be checked frame by frame. StartCoroutine runs the body at once up to its first
 * wait, and later steps resume it when that wait ends. Routines leave traces in vectors or
 * counters owned by the test. A routine leaves the running count when it finishes, throws, or
 * loses its host.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include "engine/world.h"
#include "tests/support/test_world.h"

namespace {

using engine::Component;
using engine::Routine;
using testing_support::TestWorld;

struct Host : Component {};

// Writes "begin" before the wait and "end" after it, so the size of the vector tells whether the
// wait has ended. The vector is held by reference and must outlive any resumption.
Routine Timed(std::vector<std::string>& out, float seconds, bool realtime) {
  out.push_back("begin");
  if (realtime) {
    co_await engine::WaitForSecondsRealtime{seconds};
  } else {
    co_await engine::WaitForSeconds{seconds};
  }
  out.push_back("end");
}

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
  TestWorld t(0.1);
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  std::vector<std::string> out;
  host->StartCoroutine(Timed(out, 0.25f, false));
  EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
  // Two steps of 0.1 reach 0.2, short of 0.25; the third reaches 0.3 and ends the wait.
  t.Step(2);
  EXPECT_EQ(out.size(), 1u);
  t.Step();
  EXPECT_EQ(out, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(t.world().RunningRoutineCount(), 0u);
}

TEST(Routine, WaitEndsOnTheFrameItsTimeIsReached) {
  TestWorld t(0.1);
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  std::vector<std::string> out;
  host->StartCoroutine(Timed(out, 1.0f, false));
  // Adding 0.1 ten times in double precision gives slightly less than 1, so an exact comparison on
  // such a sum would end the wait a frame late. The tenth step has to be enough.
  t.Step(9);
  EXPECT_EQ(out.size(), 1u);
  t.Step();
  EXPECT_EQ(out.size(), 2u);
}

TEST(Routine, WithTimeScaleZeroOnlyTheRealtimeWaitEnds) {
  TestWorld t(0.1);
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  std::vector<std::string> scaled, realtime;
  host->StartCoroutine(Timed(scaled, 0.3f, false));
  host->StartCoroutine(Timed(realtime, 0.3f, true));
  engine::Time::timeScale(0);
  t.Step(100);
  EXPECT_EQ(scaled.size(), 1u);
  EXPECT_EQ(realtime.size(), 2u);
}

TEST(Routine, WaitUntilIsTestedOncePerFrameFromTheNextFrame) {
  TestWorld t;
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  int tests = 0;
  bool done = false;
  // The pointers are parameters because a coroutine copies its parameters into its frame, while a
  // lambda's captures stay in the lambda object.
  auto routine = [](int* tests, bool* done) -> Routine {
    co_await engine::WaitUntil{[tests] { return ++*tests >= 3; }};
    *done = true;
  };
  host->StartCoroutine(routine(&tests, &done));
  EXPECT_EQ(tests, 0);
  t.Step();
  EXPECT_EQ(tests, 1);
  t.Step(2);
  EXPECT_EQ(tests, 3);
  EXPECT_TRUE(done);
  t.Step(5);
  EXPECT_EQ(tests, 3);
}

TEST(Routine, AWaitStoppedWithItsHostReleasesWhatItsPredicateHolds) {
  for (bool waitWhile : {false, true}) {
    TestWorld t;
    auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
    auto held = std::make_shared<int>(0);
    auto routine = [](std::shared_ptr<int> held, bool waitWhile) -> Routine {
      // The predicate owns state, so it is named first: the awaiter takes it over.
      std::function<bool()> predicate = [held] { return *held == 0; };
      if (waitWhile) {
        co_await engine::WaitWhile{std::move(predicate)};
      } else {
        co_await engine::WaitUntil{[&predicate] { return !predicate(); }};
      }
    };
    host->StartCoroutine(routine(held, waitWhile));
    t.Step(2);
    EXPECT_GT(held.use_count(), 1);
    t.world().Destroy(&host->gameObject());
    t.Step();
    // The count falls back to 1 once the coroutine frame and the predicate have both let go of
    // their copies, leaving the test's own pointer.
    EXPECT_EQ(held.use_count(), 1) << (waitWhile ? "WaitWhile" : "WaitUntil");
  }
}

TEST(Routine, NextFrameAndEndOfFrameResumeWhereTheySay) {
  struct Tracker : Component {
    std::vector<std::string>* out = nullptr;
    void LateUpdate() override { out->push_back("late" + std::to_string(engine::Time::frameCount())); }
  };
  std::vector<std::string> out;
  TestWorld t;
  auto* tracker = t.world().CreateGameObject("T")->AddComponent<Tracker>();
  // Set before the first step, since LateUpdate writes through this pointer without a check.
  tracker->out = &out;
  auto routine = [](std::vector<std::string>* out) -> Routine {
    co_await engine::NextFrame{};
    out->push_back("next" + std::to_string(engine::Time::frameCount()));
    co_await engine::EndOfFrame{};
    out->push_back("eof" + std::to_string(engine::Time::frameCount()));
  };
  t.Step();
  tracker->StartCoroutine(routine(&out));
  t.Step();
  // The routine starts after frame 1. In frame 2 NextFrame resumes before LateUpdate, and
  // EndOfFrame resumes after it in that same frame.
  EXPECT_EQ(out, (std::vector<std::string>{"late1", "next2", "late2", "eof2"}));
}

TEST(Routine, StopsWithItsHost) {
  TestWorld t;
  auto* object = t.world().CreateGameObject("H");
  auto* host = object->AddComponent<Host>();
  int ticks = 0;
  auto forever = [](int* ticks) -> Routine {
    while (true) {
      ++*ticks;
      co_await engine::NextFrame{};
    }
  };
  host->StartCoroutine(forever(&ticks));
  t.Step(2);
  // One tick comes from the start itself and two from the steps. Deactivating the object then ends
  // the routine, so the count stays at 3.
  EXPECT_EQ(ticks, 3);
  object->SetActive(false);
  t.Step(2);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(t.world().RunningRoutineCount(), 0u);

  object->SetActive(true);
  host->StartCoroutine(forever(&ticks));
  t.world().Destroy(object);
  t.Step(3);
  EXPECT_EQ(t.world().RunningRoutineCount(), 0u);
}

TEST(Routine, StopCoroutineStopsOnlyThatRoutine) {
  TestWorld t;
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  int a = 0, b = 0;
  auto forever = [](int* ticks) -> Routine {
    while (true) {
      co_await engine::NextFrame{};
      ++*ticks;
    }
  };
  auto first = host->StartCoroutine(forever(&a));
  host->StartCoroutine(forever(&b));
  t.Step();
  host->StopCoroutine(first);
  t.Step(2);
  // The increment follows the wait, so starting adds nothing. Both counters reach 1 in the first
  // step, then b alone gains two more.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
}

TEST(Routine, AwaitingAnotherRoutineRunsItToItsEnd) {
  TestWorld t(0.5);
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  std::vector<std::string> out;
  auto inner = [](std::vector<std::string>* out) -> Routine {
    out->push_back("inner begin");
    co_await engine::WaitForSeconds{1};
    out->push_back("inner end");
  };
  auto outer = [inner](std::vector<std::string>* out) -> Routine {
    co_await inner(out);
    out->push_back("outer end");
  };
  host->StartCoroutine(outer(&out));
  EXPECT_EQ(out, (std::vector<std::string>{"inner begin"}));
  t.Step(2);
  // One second is two steps of 0.5. The outer routine goes on in the same step in which the inner
  // one ends.
  EXPECT_EQ(out, (std::vector<std::string>{"inner begin", "inner end", "outer end"}));
}

TEST(Routine, ErrorInsideARoutineIsLoggedAndStopsIt) {
  TestWorld t;
  auto* host = t.world().CreateGameObject("H")->AddComponent<Host>();
  auto failing = []() -> Routine {
    co_await engine::NextFrame{};
    throw std::runtime_error("bad wait");
  };
  host->StartCoroutine(failing());
  // The exception is thrown on resumption inside Step. It must be caught and logged there, or it
  // would leave Step and fail the test.
  t.Step(2);
  EXPECT_TRUE(t.log().Contains("bad wait"));
  EXPECT_EQ(t.world().RunningRoutineCount(), 0u);
}

}  // namespace
