#include "sdk/platform/plix_main_thread_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "sdk/platform/dere_razuredu.h"
#include "tests/support/test_world.h"

namespace {

using plix::platform::PlixMainThreadRunner;

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() { runner = tw.world().CreateGameObject("Plix")->AddComponent<PlixMainThreadRunner>(); }
  testing_support::TestWorld tw{0.1};
  PlixMainThreadRunner* runner;
};

TEST_F(RunnerTest, RunsAnActionInALaterFrameOnTheMainThread) {
  auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::uint64_t queuedIn = 0;
  std::uint64_t ranIn = 0;
  tw.Step();
  std::thread worker([&] {
    queuedIn = tw.world().time().frameCount;
    runner->AddMainThreadCallback([&] {
      ranOn = std::this_thread::get_id();
      ranIn = tw.world().time().frameCount;
    }, 0, false);
  });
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
  runner->AddMainThreadCallback(nullptr, 0, false);
  tw.Step(6);  // 0.5 s of unscaled time, 0.25 s of scaled time once taken in
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(scaled, 0);
  tw.Step(5);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(unscaled, 1);
}

TEST_F(RunnerTest, AnActionThatThrowsIsLoggedAndTheOthersStillRun) {
  int ran = 0;
  runner->AddMainThreadCallback([] { throw std::runtime_error("boom"); }, 0, false);
  runner->AddMainThreadCallback([&ran] { ++ran; }, 0, false);
  tw.Step(2);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(tw.log().Has("PlixMainThreadRunner: a queued action failed: boom"));
}

TEST_F(RunnerTest, AnActionQueuedByAnActionWaitsForTheNextFrame) {
  std::vector<std::uint64_t> frames;
  runner->AddMainThreadCallback([&] {
    frames.push_back(tw.world().time().frameCount);
    runner->AddMainThreadCallback([&] { frames.push_back(tw.world().time().frameCount); }, 0, false);
  }, 0, false);
  tw.Step(4);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST(LocalBridge, QueuesOnTheSceneRunnerOnceInitialisedAndNotBefore) {
  testing_support::TestWorld tw;
  plix::platform::DereRazuredu::Reset();
  int ran = 0;
  plix::platform::DereRazuredu::RunFromMainThread([&ran] { ++ran; });
  EXPECT_TRUE(tw.log().Has("DereRazuredu.RunFromMainThread called before Initialize; the action is dropped."));

  auto* runner = tw.world().CreateGameObject("Plix")->AddComponent<PlixMainThreadRunner>();
  plix::platform::DereRazuredu::Initialize({"2.0.0", 1, 2}, {}, nullptr);
  EXPECT_EQ(tw.world().FindObjectOfType<PlixMainThreadRunner>(), runner) << "no second runner";
  plix::platform::DereRazuredu::RunFromMainThread([&ran] { ++ran; });
  tw.Step(2);
  EXPECT_EQ(ran, 1);
  plix::platform::DereRazuredu::Reset();
}

}  // namespace
