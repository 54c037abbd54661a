/*
 * Drives a runner component through simulated frames and checks which queued actions ran, when and
 * on which thread. An action enters through AddMainThreadCallback, is taken in by a frame, waits
 * out its delay and then runs inside tw.Step() on the stepping thread. Zero-delay actions queued
 * between frames are therefore given at least two steps before a result is expected. The later
 * tests cover DoAfter conditions, pause and quit notices, and the static bridge that queues on a
 * runner in the scene.
 */
#include "sdk/platform/plix_main_thread_runner.h"
#include "backend/kelto/kelto_types.h"
#include "sdk/platform/dere_razuredu_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "sdk/platform/local_dere_razuredu.h"
#include "tests/support/test_world.h"

namespace {

using plix::platform::PlixMainThreadRunner;

class RunnerTest : public ::testing::Test {
 protected:
  // The world member is built before this body runs, so it can already create the object that
  // carries the runner. The fixture keeps a plain pointer and never deletes it.
  RunnerTest() { runner = tw.world().CreateGameObject("Plix")->AddComponent<PlixMainThreadRunner>(); }
  testing_support::TestWorld tw{0.1};
  PlixMainThreadRunner* runner;
};

TEST_F(RunnerTest, RunsAnActionInALaterFrameOnTheMainThread) {
  auto mainThread = std::this_thread::get_id();
  // A default thread id matches no running thread, so the check below also fails if the action
  // never ran.
  std::thread::id ranOn;
  std::uint64_t queuedIn = 0;
  std::uint64_t ranIn = 0;
  tw.Step();
  std::thread worker([&] {
    queuedIn = tw.world().time().frameCount;
    runner->AddMainThreadCallback(
        [&] {
          ranOn = std::this_thread::get_id();
          ranIn = tw.world().time().frameCount;
        },
        0, false);
  });
  // The main thread waits here without stepping, so no frame can pass between reading the frame
  // count and queueing.
  worker.join();
  tw.Step(2);
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_GT(ranIn, queuedIn);
}

TEST_F(RunnerTest, WaitsForTheDelayInScaledOrUnscaledTime) {
  tw.world().SetTimeScale(0.5);
  int scaled = 0;
  int unscaled = 0;
  runner->AddMainThreadCallback([&] { ++scaled; }, 0.45f, true);
  runner->AddMainThreadCallback([&] { ++unscaled; }, 0.45f, false);
  // A null action is accepted and must not disturb the two real ones.
  runner->AddMainThreadCallback(nullptr, 0, false);
  tw.Step(6);  // 0.5 s of unscaled time, 0.25 s of scaled time once taken in
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(scaled, 0);
  // Now ten counted frames give 10 * 0.1 * 0.5 = 0.5 s of scaled time, just past the 0.45 s delay.
  // The unscaled action must not run a second time.
  tw.Step(5);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(unscaled, 1);
}

TEST_F(RunnerTest, WithTimeScaleZeroOnlyUnscaledDelaysRunAndQueueOrderHolds) {
  tw.world().SetTimeScale(0);
  std::vector<std::string> ran;
  runner->AddMainThreadCallback([&] { ran.push_back("scaled"); }, 0.2f, true);
  runner->AddMainThreadCallback([&] { ran.push_back("first"); }, 0, false);
  runner->AddMainThreadCallback([&] { ran.push_back("second"); }, 0, false);
  // Queued before "third" but due only after 2 s, about 20 frames, so it must not hold back the
  // later action that is due at once.
  runner->AddMainThreadCallback([&] { ran.push_back("unscaled"); }, 2, false);
  runner->AddMainThreadCallback([&] { ran.push_back("third"); }, 0, false);
  tw.Step(30);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "unscaled"}));
  tw.world().SetTimeScale(1);
  // The scaled action has waited through 30 frames without any of its 0.2 s passing. Three frames
  // at scale 1 add 0.3 s, which is enough.
  tw.Step(3);
  EXPECT_EQ(ran.back(), "scaled");
}

TEST_F(RunnerTest, AnActionThatThrowsIsLoggedRetriedEveryFrameAndTheOthersStillRun) {
  int ran = 0;
  int attempts = 0;
  runner->AddMainThreadCallback(
      [&attempts] {
        // Attempts 1 and 2 throw and attempt 3 returns, so three attempts leave two log entries.
        if (++attempts < 3) throw std::runtime_error("boom");
      },
      0, false);
  runner->AddMainThreadCallback([&ran] { ++ran; }, 0, false);
  tw.Step(2);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(attempts, 1);
  tw.Step(5);
  EXPECT_EQ(attempts, 3) << "run again each frame until it completes, then no more";
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(tw.log().Count("[PLIX-PLATFORM] Error: boom"), 2);
  EXPECT_TRUE(tw.log().Has("[PLIX-PLATFORM] Error: boom, Stack Trace: \nstd::runtime_error: boom"));
}

TEST_F(RunnerTest, AnActionQueuedByAnActionWaitsForTheNextFrame) {
  std::vector<std::uint64_t> frames;
  runner->AddMainThreadCallback(
      [&] {
        frames.push_back(tw.world().time().frameCount);
        runner->AddMainThreadCallback([&] { frames.push_back(tw.world().time().frameCount); }, 0, false);
      },
      0, false);
  tw.Step(4);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(RunnerTest, ManyThreadsQueueAtOnceAndEveryActionRunsOnceOnTheMainThread) {
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  auto mainThread = std::this_thread::get_id();
  std::vector<int> runs(kThreads * kEach, 0);
  std::atomic<int> offMain{0};
  std::atomic<int> queued{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Each thread owns its own block of slots: thread 2 at i = 3 marks slot 2 * 500 + 3 =
        // 1003. The action captures the index by value because this variable is gone by the time
        // it runs.
        int index = t * kEach + i;
        runner->AddMainThreadCallback(
            [&, index] {
              if (std::this_thread::get_id() != mainThread) ++offMain;
              ++runs[index];
            },
            0, false);
        // Counted only after the action is in the queue, so once the total is reached nothing is
        // still on its way and two more frames can drain the rest.
        ++queued;
      }
    });
  }
  // Frames run while the threads queue.
  while (queued.load() < kThreads * kEach) tw.Step();
  for (auto& thread : threads) thread.join();
  tw.Step(2);
  EXPECT_EQ(offMain.load(), 0);
  // A lost action leaves 0 in its slot and a repeated one leaves 2, so either lowers the number of
  // ones.
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), kThreads * kEach) << "none lost, none run twice";
}

TEST_F(RunnerTest, DoAfterRunsOnTheFirstFrameTheConditionHoldsAndAFailingConditionEndsIt) {
  bool open = false;
  int ran = 0;
  runner->DoAfter([&open] { return open; }, [&ran] { ++ran; });
  // The 100 would show up in the count if the action ran despite its condition throwing.
  runner->DoAfter([]() -> bool { throw std::runtime_error("no"); }, [&ran] { ran += 100; });
  tw.Step(3);
  EXPECT_EQ(ran, 0);
  open = true;
  tw.Step();
  EXPECT_EQ(ran, 1);
  tw.Step(3);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(tw.log().Contains("no"));
}

TEST_F(RunnerTest, ReportsPauseChangesOnlyWhenNewAndPausesBeforeQuitting) {
  std::vector<std::string> notices;
  runner->PauseStatusChanged().Subscribe([&](bool paused) { notices.push_back(paused ? "paused" : "resumed"); });
  runner->ApplicationQuitting().Subscribe([&] { notices.push_back("quitting"); });
  tw.Step();
  auto& world = tw.world();
  world.SendApplicationPause(false);  // already running: nothing new
  world.SendApplicationPause(true);
  world.SendApplicationPause(true);
  world.SendApplicationFocus(false);  // agrees with the pause: nothing new
  // Regaining focus alone already resumes, so the pause message that follows brings no further
  // notice.
  world.SendApplicationFocus(true);
  world.SendApplicationPause(false);
  runner->IsPaused(false);
  // The runner is running again at this point, so quitting first raises the second "paused" and
  // then "quitting".
  world.Quit();
  EXPECT_EQ(notices, (std::vector<std::string>{"paused", "resumed", "paused", "quitting"}));
}

TEST_F(RunnerTest, QuittingWhilePausedRaisesNoSecondPause) {
  std::vector<std::string> notices;
  runner->PauseStatusChanged().Subscribe([&](bool paused) { notices.push_back(paused ? "paused" : "resumed"); });
  runner->ApplicationQuitting().Subscribe([&] { notices.push_back("quitting"); });
  tw.Step();
  tw.world().SendApplicationPause(true);
  tw.world().Quit();
  EXPECT_EQ(notices, (std::vector<std::string>{"paused", "quitting"}));
}

TEST(LocalBridge, QueuesOnTheSceneRunnerOnceInitialisedAndNotBefore) {
  testing_support::TestWorld tw;
  plix::platform::DereRazuredu::SetInstance(std::make_shared<plix::platform::LocalDereRazuredu>());
  int ran = 0;
  // Dropped rather than kept for later: the final count is 1, not 2.
  plix::platform::DereRazuredu::RunFromMainThread([&ran] { ++ran; });
  EXPECT_TRUE(tw.log().Has("DereRazuredu.RunFromMainThread called before Initialize; the action is dropped."));

  // Added before Initialize so that the bridge finds this runner instead of creating its own.
  auto* runner = tw.world().CreateGameObject("Plix")->AddComponent<PlixMainThreadRunner>();
  plix::platform::DereRazuredu::Initialize(plix::platform::AppProperties{"2.0.0", 1, 2}, {}, nullptr);
  EXPECT_EQ(tw.world().FindObjectOfType<PlixMainThreadRunner>(), runner) << "no second runner";
  plix::platform::DereRazuredu::RunFromMainThread([&ran] { ++ran; });
  tw.Step(2);
  EXPECT_EQ(ran, 1);
  plix::platform::DereRazuredu::Reset();
}

}  // namespace
