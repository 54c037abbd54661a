/*
 * Hands actions to MainThreadDispatcher and steps frames to see when, in what order and on which
 * thread they run. An action passes through two stages: Arrived counts those handed in but not yet
 * taken in, then a frame's drain moves them to the entries that Waiting counts, and a later frame
 * runs them once their delay is used up. Even a zero delay therefore needs two steps, which is why
 * many tests spend one step on taking entries in before they count. The actions record their names
 * in a list guarded by a mutex, which the tests then compare.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

class DispatcherTest : public StarlumeTest {
 protected:
  DispatcherTest() { dispatcher = AddDispatcher(); }

  // Notes what ran, from any thread.
  std::function<void()> Note(std::string what) {
    // The action owns its text but points back to the fixture, so it must not run after the test
    // has ended.
    return [this, what = std::move(what)] {
      std::lock_guard lock(mutex);
      ran.push_back(what);
    };
  }
  // Returns a copy made under the lock, so a test can compare it without holding the mutex.
  std::vector<std::string> Ran() {
    std::lock_guard lock(mutex);
    return ran;
  }

  // Kept for Waiting and DoAfter, which are called on the instance; handing in and Arrived are
  // static.
  MainThreadDispatcher* dispatcher = nullptr;
  std::mutex mutex;
  std::vector<std::string> ran;
};

TEST_F(DispatcherTest, AMissingCallbackIsIgnored) {
  MainThreadDispatcher::AddMainThreadCallback(nullptr, 0, false);
  // The null callback is dropped on being handed in, before any frame could sort it out.
  EXPECT_EQ(MainThreadDispatcher::Arrived(), 0u);
  tw.Step(2);
  EXPECT_EQ(dispatcher->Waiting(), 0u);
}

TEST_F(DispatcherTest, ZeroDelayActionsFromOtherThreadsRunInTheFrameAfterTheDrainThatTookThemIn) {
  // Joining the first thread before the second starts fixes the order of arrival that the last
  // expectation relies on.
  std::thread([&] { MainThreadDispatcher::AddMainThreadCallback(Note("first"), 0, false); }).join();
  std::thread([&] { MainThreadDispatcher::AddMainThreadCallback(Note("second"), 0, false); }).join();
  tw.Step();
  EXPECT_TRUE(Ran().empty()) << "never in the drain during which they arrived";
  EXPECT_EQ(dispatcher->Waiting(), 2u);
  tw.Step();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(DispatcherTest, EveryActionFromManyThreadsRunsOnceOnTheMainThreadInEachThreadsOrder) {
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  // The inner lists have no lock of their own: the actions that fill them are expected to run on
  // the main thread alone, and offMainThread reports it if one does not.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<bool> offMainThread{false};
  auto mainThread = std::this_thread::get_id();
  std::atomic<int> handedIn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        MainThreadDispatcher::AddMainThreadCallback(
            [&, t, i] {
              if (std::this_thread::get_id() != mainThread) offMainThread = true;
              seen[t].push_back(i);
            },
            0, false);
        // Raised after the hand-in, so once it reaches 8 * 200 = 1600 every action is already with
        // the dispatcher.
        ++handedIn;
      }
    });
  }
  // Frames go on while the threads hand their actions in.
  while (handedIn.load() < kThreads * kEach) tw.Step();
  for (auto& thread : threads) thread.join();
  // The last actions may have arrived after the latest drain: one step takes them in and the next
  // runs them.
  tw.Step(2);
  EXPECT_FALSE(offMainThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << "thread " << t;
    // Together with the size check this proves that each number came once and in order. The order
    // between different threads is left open.
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST_F(DispatcherTest, AnActionThatHandsInAnotherRunsItInTheNextFrame) {
  MainThreadDispatcher::AddMainThreadCallback(
      [this] {
        Note("outer")();
        MainThreadDispatcher::AddMainThreadCallback(Note("inner"), 0, false);
      },
      0, false);
  // The first step takes "outer" in. The second runs it and then takes in the "inner" it has just
  // handed over, which is due in the third.
  tw.Step(2);
  EXPECT_EQ(Ran(), std::vector<std::string>{"outer"});
  tw.Step();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DispatcherTest, AnActionThatThrowsRunsAgainEveryFrameWhileTheOthersStillRun) {
  int throws = 0;
  MainThreadDispatcher::AddMainThreadCallback(
      [&] {
        ++throws;
        throw std::runtime_error("boom");
      },
      0, false);
  MainThreadDispatcher::AddMainThreadCallback(Note("behind"), 0, false);
  // The first of the four steps only takes both entries in, which leaves three frames in which the
  // action throws. "behind" runs once and is gone, while the throwing entry is still waiting at
  // the end.
  tw.Step(4);
  EXPECT_EQ(throws, 3);
  EXPECT_EQ(Ran(), std::vector<std::string>{"behind"});
  EXPECT_EQ(
      tw.log().texts(engine::LogLevel::Error),
      std::vector<std::string>(3, "[StarlumeSDK] [STARLUME-ERROR] boom, Stack Trace: \nstd::runtime_error: boom"));
  EXPECT_EQ(dispatcher->Waiting(), 1u);
}

TEST_F(DispatcherTest, AtTimeScaleZeroOnlyUnscaledEntriesCountDown) {
  tw.world().SetTimeScale(0);
  MainThreadDispatcher::AddMainThreadCallback(Note("unscaled"), 0.5f, false);
  MainThreadDispatcher::AddMainThreadCallback(Note("scaled"), 0.5f, true);
  // This frame does not count towards the delay. The next four do, 4 * 0.125 = 0.5, so the
  // unscaled entry is still waiting after three of them. An eighth of a second is exact in binary,
  // so no rounding blurs the frame.
  tw.StepWith(0.125);  // takes both in
  tw.StepWith(0.125, 3);
  EXPECT_TRUE(Ran().empty());
  tw.StepWith(0.125);
  EXPECT_EQ(Ran(), std::vector<std::string>{"unscaled"});
  tw.StepWith(0.125, 16);
  EXPECT_EQ(Ran(), std::vector<std::string>{"unscaled"}) << "scaled time stands still";
  tw.world().SetTimeScale(1);
  // The scaled entry still needs its full 0.5 seconds, since the frames at time scale zero took
  // nothing off it.
  tw.StepWith(0.125, 4);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"unscaled", "scaled"}));
}

// "long" and "also long" fall due in the same frame and must keep their order, even though the
// entry between them has already run and left.
TEST_F(DispatcherTest, DueEntriesRunInTheOrderTheyWereHandedIn) {
  MainThreadDispatcher::AddMainThreadCallback(Note("long"), 0.5f, false);
  MainThreadDispatcher::AddMainThreadCallback(Note("short"), 0.25f, false);
  MainThreadDispatcher::AddMainThreadCallback(Note("also long"), 0.5f, false);
  tw.StepWith(0.125);
  tw.StepWith(0.125, 2);
  EXPECT_EQ(Ran(), std::vector<std::string>{"short"});
  tw.StepWith(0.125, 2);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"short", "long", "also long"}));
}

TEST_F(DispatcherTest, DoAfterRunsItsCallbackOnceOnTheFirstFrameTheConditionHolds) {
  int frames = 0;
  int calls = 0;
  // The condition is asked once a frame and holds at the third asking. The six steps show that it
  // is not asked again afterwards.
  dispatcher->DoAfter([&] { return ++frames >= 3; }, [&] { ++calls; });
  tw.Step(6);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(calls, 1);
}

class LongDelayTest : public DispatcherTest, public ::testing::WithParamInterface<double> {};

TEST_P(LongDelayTest, SixtyFourSecondsPassAfterSixtyFourSecondsOfRealTime) {
  const double frame = GetParam();
  // Negative means that the action has not run yet. The loop below also stops at 70 seconds, so a
  // lost action fails the test instead of hanging it.
  double ranAt = -1;
  MainThreadDispatcher::AddMainThreadCallback([&] { ranAt = tw.world().time().unscaledTime; }, 64, false);
  tw.StepWith(frame);
  // The delay is measured from the end of the frame that took the action in, not from the hand-in.
  double takenIn = tw.world().time().unscaledTime;
  while (ranAt < 0 && tw.world().time().unscaledTime < 70) tw.StepWith(frame);
  // The frame times are counted off in single precision, which may move the end by a frame.
  EXPECT_NEAR(ranAt - takenIn, 64, frame + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LongDelayTest, ::testing::Values(1.0 / 60, 1.0 / 12),
                         [](const auto& info) { return info.index == 0 ? "SixtyPerSecond" : "TwelvePerSecond"; });

}  // namespace
}  // namespace starlume_test
