#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

using Duration = std::chrono::steady_clock::duration;

// The duration at `fraction` of the way through `durations` in order (0.5 the median, 1 the largest),
// in units of which `perSecond` make a second (1e3 for milliseconds).
inline double Percentile(std::vector<Duration> durations, double fraction, double perSecond) {
  if (durations.empty()) return 0;
  auto index =
      std::min(durations.size() - 1, static_cast<std::size_t>(static_cast<double>(durations.size()) * fraction));
  auto at = durations.begin() + static_cast<std::ptrdiff_t>(index);
  std::nth_element(durations.begin(), at, durations.end());
  return std::chrono::duration<double>(*at).count() * perSecond;
}

// The median, 90th percentile and largest of `durations` as the counters "median_<unit>",
// "p90_<unit>" and "max_<unit>".
inline void ReportDurations(benchmark::State& state, const std::vector<Duration>& durations, const std::string& unit,
                            double perSecond) {
  if (durations.empty()) return;
  state.counters["median_" + unit] = Percentile(durations, 0.5, perSecond);
  state.counters["p90_" + unit] = Percentile(durations, 0.9, perSecond);
  state.counters["max_" + unit] = Percentile(durations, 1, perSecond);
}

// `ReportDurations` of `measured`, with the median of `baseline` (measured in the same run) as
// "<baselineName>_median_<unit>", their ratio as "ratio_to_<baselineName>", and the two goals.
inline void ReportAgainstBaseline(benchmark::State& state, const std::vector<Duration>& measured,
                                  const std::vector<Duration>& baseline, const std::string& baselineName,
                                  const std::string& unit, double perSecond, double goalMedian, double goalRatio) {
  ReportDurations(state, measured, unit, perSecond);
  auto measuredMedian = Percentile(measured, 0.5, perSecond);
  auto baselineMedian = Percentile(baseline, 0.5, perSecond);
  state.counters[baselineName + "_median_" + unit] = baselineMedian;
  state.counters["ratio_to_" + baselineName] = baselineMedian > 0 ? measuredMedian / baselineMedian : 0;
  state.counters["goal_median_" + unit] = goalMedian;
  state.counters["goal_ratio"] = goalRatio;
}

}  // namespace bench
