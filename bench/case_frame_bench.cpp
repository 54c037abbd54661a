// One headless frame of the court game's case scene mid-dialog, beside one frame of a world that holds
// only the publisher SDK's hub, in the same run and the same world: the hub's frames are measured first,
// then the game's scenes open in that world and its case frames are measured. Goal: a case frame under
// 200 us (1.2% of a 60 fps frame).
//
// The world runs as `court` runs it, against the in-process local services with the preferences in
// SQLite in a temporary folder, with the remote value "enable_meta" off, so that the judge room opens
// the first case at once. Both sets of frames step a fixed 1/60 s; between the warm-up frames a short
// real pause lets the backend clients' threads answer (the login, the remote values). The case is
// measured once both litigants have spoken and the answers wait for the player's tap: the frames that
// follow stay in the dialog however many there are.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/court_case_world.h"
#include "bench/durations.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kGoalMicroseconds = 200;

using bench::CourtWorld;

// Made by the first benchmark that runs, ended before the process ends.
std::unique_ptr<CourtWorld>& Holder() {
  static std::unique_ptr<CourtWorld> court;
  return court;
}

CourtWorld& Court() {
  if (!Holder()) Holder() = std::make_unique<CourtWorld>("case-frame");
  return *Holder();
}

// The hub-only frames, kept for the case frames' ratio.
std::vector<bench::Duration>& HubFrames() {
  static std::vector<bench::Duration> frames;
  return frames;
}

template <class Each>
std::vector<bench::Duration> Measure(benchmark::State& state, CourtWorld& court, Each each) {
  std::vector<bench::Duration> frames;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    court.Frame();
    auto end = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    frames.push_back(end - start);
    each();
  }
  return frames;
}

void BM_FrameOfTheSdkHubAlone(benchmark::State& state) {
  auto& court = Court();
  if (!court.error().empty()) {
    state.SkipWithError(court.error().c_str());
    return;
  }
  HubFrames() = Measure(state, court, [] {});
  bench::ReportDurations(state, HubFrames(), "us", 1e6);
}

void BM_FrameOfTheCaseSceneMidDialog(benchmark::State& state) {
  auto& court = Court();
  court.OpenCase();
  if (!court.error().empty()) {
    state.SkipWithError(court.error().c_str());
    return;
  }
  bool stayed = true;
  auto frames = Measure(state, court, [&] { stayed = stayed && court.InCase(); });
  if (!stayed) state.SkipWithError("the case left its dialog while it was measured");
  bench::ReportDurations(state, frames, "us", 1e6);
  state.counters["hub_median_us"] = bench::Percentile(HubFrames(), 0.5, 1e6);
  state.counters["goal_median_us"] = kGoalMicroseconds;
}

BENCHMARK(BM_FrameOfTheSdkHubAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfTheCaseSceneMidDialog)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Holder().reset();
  return 0;
}
