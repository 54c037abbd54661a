// The text front end's work in one frame of the court game's case scene mid-dialog (both litigants have
// spoken, the answers wait for the player's tap): `BM_IdleTextFrame` in frames where nothing on screen
// changed, `BM_TextFrameAfterAChange` in frames after the coin label changed. Only the front end's part
// of the frame is timed; the world's own frame runs untimed before it. Goal: an idle frame under 100 us
// (0.6% of a 60 fps frame).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/text_front_end.h"
#include "bench/court_case_world.h"
#include "bench/durations.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kIdleGoalMicroseconds = 100;

std::unique_ptr<bench::CourtWorld>& Holder() {
  static std::unique_ptr<bench::CourtWorld> court;
  return court;
}

bench::CourtWorld& Court() {
  if (!Holder()) {
    Holder() = std::make_unique<bench::CourtWorld>("text-front-end");
    Holder()->OpenCase();
  }
  return *Holder();
}

// A front end that reads nothing (a pipe nobody writes) and prints into /dev/null.
struct Terminal {
  Terminal() {
    if (pipe(fds) != 0) fds[0] = fds[1] = -1;
    output = std::fopen("/dev/null", "w");
  }
  ~Terminal() {
    if (output) std::fclose(output);
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2]{};
  std::FILE* output = nullptr;
};

template <class Change>
std::vector<bench::Duration> Measure(benchmark::State& state, bench::CourtWorld& court, Change change) {
  Terminal terminal;
  app::TextFrontEnd front(terminal.fds[0], terminal.output, 120, 45);
  // The screen as it is drawn first, and still long enough to be drawn whole.
  for (int i = 0; i < 30; ++i) {
    court.Frame();
    front.Frame(court.world());
  }
  std::vector<bench::Duration> frames;
  for (auto _ : state) {
    change();
    court.Frame();
    auto start = SteadyClock::now();
    front.Frame(court.world());
    auto end = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    frames.push_back(end - start);
  }
  if (!court.InCase()) state.SkipWithError("the case left its dialog while it was measured");
  return frames;
}

void BM_IdleTextFrame(benchmark::State& state) {
  auto& court = Court();
  if (!court.error().empty()) {
    state.SkipWithError(court.error().c_str());
    return;
  }
  auto frames = Measure(state, court, [] {});
  bench::ReportDurations(state, frames, "us", 1e6);
  state.counters["goal_median_us"] = kIdleGoalMicroseconds;
}

void BM_TextFrameAfterAChange(benchmark::State& state) {
  auto& court = Court();
  if (!court.error().empty()) {
    state.SkipWithError(court.error().c_str());
    return;
  }
  auto* label = court.world().Find("FirstAnswerButton");
  auto* caption = label ? engine::ui::CaptionTextOf(*label) : nullptr;
  if (!caption) {
    state.SkipWithError("the first answer has no caption");
    return;
  }
  auto text = caption->text;
  int n = 0;
  auto frames = Measure(state, court, [&] { caption->text = text + (++n % 2 ? "!" : ""); });
  caption->text = text;
  bench::ReportDurations(state, frames, "us", 1e6);
}

BENCHMARK(BM_IdleTextFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFrameAfterAChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Holder().reset();
  return 0;
}
