// The platform bridge's TrackAnalyticsEvent on the main thread, logged in to the local Kelto over
// HTTPS, with the preferences in SQLite in a temporary folder as court keeps them. Goal: one event
// built, stored and queued in under 50 us median.
//
// The bridge stores an event before the call returns on the main thread; each sample is the call and
// the frame after it together.
//
// Calls come in rounds of kRound; between rounds, outside the samples, frames run until the local
// Kelto accepted the round and the bridge deleted its stored events. The accepted batches are handled
// there, which keeps that work out of the samples (apart from the rare batch the session loop happens
// to send within a round). What many pending events cost is measured by offline_bench.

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

constexpr int kRound = 50;
constexpr double kGoalMicroseconds = 50;

// A round goes in one batch.
bench::BenchBridge& Setup() {
  static bench::BenchBridge setup("bridge", kRound);
  return setup;
}

void BM_TrackAnalyticsEventStoredAndQueued(benchmark::State& state) {
  auto& setup = Setup();
  if (!setup.error().empty()) {
    state.SkipWithError(setup.error().c_str());
    return;
  }
  std::vector<bench::Duration> samples;
  std::vector<bench::Duration> calls;
  std::vector<bench::Duration> frames;
  int inRound = 0;
  int level = 0;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    DereRazuredu::TrackAnalyticsEvent(
        "Level_Finish", plix::platform::AnalyticsParameters{
                            {"level_id", std::to_string(++level)}, {"status", "won"}, {"duration", "61.5"}});
    auto called = SteadyClock::now();
    setup.Frame();
    auto stored = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(stored - start).count());
    samples.push_back(stored - start);
    calls.push_back(called - start);
    frames.push_back(stored - called);
    if (++inRound < kRound) continue;
    inRound = 0;
    if (!setup.Drain()) {
      state.SkipWithError(bench::NotWithinDeadline("the local Kelto did not accept a round").c_str());
      return;
    }
  }
  bench::ReportDurations(state, samples, "us", 1e6);
  // Where the time goes.
  state.counters["call_median_us"] = bench::Percentile(calls, 0.5, 1e6);
  state.counters["store_frame_median_us"] = bench::Percentile(frames, 0.5, 1e6);
  state.counters["goal_median_us"] = kGoalMicroseconds;
}
BENCHMARK(BM_TrackAnalyticsEventStoredAndQueued)
    ->Iterations(20 * kRound)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
