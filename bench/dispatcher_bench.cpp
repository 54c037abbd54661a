// The web3 SDK's main-thread dispatcher against the publisher SDK's main-thread runner, in the same run:
// eight threads hand over small actions at once, then the main thread runs frames until every action has
// run. Goal: the dispatcher costs at most 1.5 times what the runner costs per action.
//
// Each iteration times one round on each, in turns, with the same worker threads, so both meet the same
// machine. The counters give the cost per action of each and their ratio.

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/durations.h"
#include "engine/clock.h"
#include "engine/world.h"
#include "sdk/platform/plix_main_thread_runner.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using starlume::core::MainThreadDispatcher;

constexpr int kThreads = 8;
constexpr int kActionsPerThread = 500;
constexpr int kActions = kThreads * kActionsPerThread;
constexpr double kGoalRatio = 1.5;

// Eight threads that, at each round, hand over their actions through `handOver`.
class Workers {
 public:
  using HandOver = std::function<void(std::function<void()>)>;

  explicit Workers(int* ran) : ran_(ran) {
    for (int t = 0; t < kThreads; ++t) {
      threads_.emplace_back([this] {
        while (true) {
          start_.arrive_and_wait();
          if (stop_.load()) return;
          for (int i = 0; i < kActionsPerThread; ++i) handOver_([ran = ran_] { ++*ran; });
          done_.arrive_and_wait();
        }
      });
    }
  }
  ~Workers() {
    stop_.store(true);
    start_.arrive_and_wait();
  }

  // Lets the threads hand over their actions and waits until they have.
  void Round(HandOver handOver) {
    handOver_ = std::move(handOver);
    start_.arrive_and_wait();
    done_.arrive_and_wait();
  }

 private:
  int* ran_;
  HandOver handOver_;
  std::atomic<bool> stop_{false};
  std::barrier<> start_{kThreads + 1};
  std::barrier<> done_{kThreads + 1};
  std::vector<std::jthread> threads_;
};

void BM_HandOverAndDrainFromEightThreads(benchmark::State& state) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::World world(clock);
  world.CreateGameObject("Dispatcher")->AddComponent<MainThreadDispatcher>();
  auto* runner = world.CreateGameObject("Runner")->AddComponent<plix::platform::PlixMainThreadRunner>();
  auto frame = [&] {
    clock->Advance(1.0 / 60);
    world.Step();
  };
  frame();

  int ran = 0;
  Workers workers(&ran);
  // Hand-over from the threads, then frames until all of a round's actions have run.
  auto round = [&](const Workers::HandOver& handOver) {
    ran = 0;
    auto start = SteadyClock::now();
    workers.Round(handOver);
    while (ran < kActions) frame();
    return SteadyClock::now() - start;
  };
  auto toDispatcher = [](std::function<void()> action) {
    MainThreadDispatcher::AddMainThreadCallback(std::move(action), 0, false);
  };
  auto toRunner = [runner](std::function<void()> action) {
    runner->AddMainThreadCallback(std::move(action), 0, false);
  };

  std::vector<bench::Duration> dispatcher;
  std::vector<bench::Duration> plixRunner;
  bool dispatcherFirst = true;
  for (auto _ : state) {
    if (dispatcherFirst) {
      dispatcher.push_back(round(toDispatcher));
      plixRunner.push_back(round(toRunner));
    } else {
      plixRunner.push_back(round(toRunner));
      dispatcher.push_back(round(toDispatcher));
    }
    dispatcherFirst = !dispatcherFirst;
    state.SetIterationTime(std::chrono::duration<double>(dispatcher.back()).count());
  }
  double perAction = 1e9 / kActions;
  double dispatcherNs = bench::Percentile(dispatcher, 0.5, perAction);
  double runnerNs = bench::Percentile(plixRunner, 0.5, perAction);
  state.counters["dispatcher_ns_per_action"] = dispatcherNs;
  state.counters["runner_ns_per_action"] = runnerNs;
  state.counters["ratio"] = runnerNs > 0 ? dispatcherNs / runnerNs : 0;
  state.counters["goal_ratio"] = kGoalRatio;
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_HandOverAndDrainFromEightThreads)
    ->Iterations(400)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
