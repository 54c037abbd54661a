// The platform bridge's TrackAnalyticsEvent on the main thread while the service cannot be reached,
// so that every tracked event stays pending, with the preferences in SQLite as court keeps them.
// Goal: with 10 000 events pending, a call (and the frame after it) costs at most 1.5 times what it
// costs with none pending, both measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_bridge.h"
#include "bench/durations.h"
#include "sdk/platform/dere_razuredu.h"

namespace {

using plix::platform::DereRazuredu;
using SteadyClock = std::chrono::steady_clock;

constexpr int kPending = 10000;
constexpr int kSamples = 500;
constexpr double kGoalRatio = 1.5;

// One tracked event and the frame after it; the time both took.
bench::Duration TrackAndFrame(bench::BenchBridge& bridge, int level) {
  auto start = SteadyClock::now();
  DereRazuredu::TrackAnalyticsEvent("Level_Finish", plix::platform::AnalyticsParameters{
                                                        {"level_id", std::to_string(level)},
                                                        {"status", "won"},
                                                        {"duration", "61.5"},
                                                    });
  bridge.Frame();
  return SteadyClock::now() - start;
}

void BM_TrackWhileOfflineWithManyPending(benchmark::State& state) {
  for (auto _ : state) {
    bench::BenchBridge bridge("offline", bench::BenchBridge::Unreachable{});
    int level = 0;
    if (!bridge.error().empty()) {
      state.SkipWithError(bridge.error().c_str());
      return;
    }
    std::vector<bench::Duration> none;
    for (int i = 0; i < kSamples; ++i) none.push_back(TrackAndFrame(bridge, ++level));
    for (int i = kSamples; i < kPending; ++i) TrackAndFrame(bridge, ++level);
    std::vector<bench::Duration> many;
    for (int i = 0; i < kSamples; ++i) many.push_back(TrackAndFrame(bridge, ++level));
    double noneMedian = bench::Percentile(none, 0.5, 1e6);
    double manyMedian = bench::Percentile(many, 0.5, 1e6);
    state.SetIterationTime(bench::Percentile(many, 0.5, 1));
    state.counters["none_pending_median_us"] = noneMedian;
    state.counters["pending_10000_median_us"] = manyMedian;
    state.counters["ratio"] = manyMedian / noneMedian;
    state.counters["goal_ratio"] = kGoalRatio;
    state.counters["pending"] = static_cast<double>(DereRazuredu::PendingAnalyticsEvents().size());
  }
}
BENCHMARK(BM_TrackWhileOfflineWithManyPending)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
