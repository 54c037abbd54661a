/*
 * Stores moments rather than running totals: starting, stopping, pausing and reachability changes
 * each write a time, and the durations are worked out from those times on request. PauseAt and
 * ContinueAt drop a repeated call, so that IsPaused can compare the last entries and ActiveIn can
 * pair pauses with continues by position. GetDuration merges the four lists in time order, and the
 * active and inactive durations build on its online and offline results.
 */
#include "sdk/ml/time_detail.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "sdk/data/record_services.h"

namespace plix::ml {
namespace {

using engine::SaturatingAdd;
using engine::SaturatingSub;

std::int64_t Now() { return data::ServerNow(); }

// The -1 for an empty list sorts before real times, so callers can compare the result without a
// separate empty case.
std::int64_t LastOf(const std::vector<std::int64_t>& times) { return times.empty() ? -1 : times.back(); }

// Two times closer than the debounce, compared as the single-precision difference.
bool WithinDebounce(std::int64_t time, std::int64_t earlier) {
  // The sign is dropped, so an earlier time can match too. With a last time of 1000, 1099 is
  // within the debounce and 1100 is not.
  return std::fabs(static_cast<float>(SaturatingSub(time, earlier))) < 100.0f;
}

}  // namespace

bool TimeDetail::TimeFrame::Intersect(const TimeFrame& other) const {
  // Both tests are strict, so frames that only touch do not meet: 1000–4000 meets 3000–5000, but
  // not 4000–5000.
  return (other.Start < Start && Start < other.End) || (Start < other.Start && other.Start < End);
}

void TimeDetail::CheckRanges(std::string_view key) {
  StoredTimes times(key);
  times.Check("_startedAt", _startedAt);
  times.Check("_finishedAt", _finishedAt);
  times.Check("_pausedAt", _pausedAt);
  times.Check("_continuedAt", _continuedAt);
  times.Check("_onlineAt", _onlineAt);
  times.Check("_offlineAt", _offlineAt);
}

bool TimeDetail::IsStarted() const { return _startedAt > 0; }

bool TimeDetail::IsStopped() const { return _finishedAt > 0 && _finishedAt >= _startedAt; }

// A finish time older than the start does not end the timeline: start 5000 with finish 3000 still
// runs, while equal times count as stopped.
bool TimeDetail::IsRunning() const { return _startedAt > 0 && (_finishedAt <= 0 || _finishedAt < _startedAt); }

void TimeDetail::Start() { StartAt(Now()); }

void TimeDetail::StartAt(std::int64_t startedAt) {
  _startedAt = startedAt;
  UpdateOnlineStatus();
}

void TimeDetail::Stop() { StopAt(Now()); }

void TimeDetail::StopAt(std::int64_t finishedAt) { _finishedAt = finishedAt; }

void TimeDetail::Pause() { PauseAt(Now()); }

void TimeDetail::Continue() { ContinueAt(Now()); }

void TimeDetail::PauseAt(std::int64_t time) {
  auto lastPause = LastOf(_pausedAt);
  auto lastContinue = LastOf(_continuedAt);
  // Already paused: the earlier pause time stands and the new one is dropped.
  if (lastPause != -1 && lastPause >= lastContinue) return;
  if (WithinDebounce(time, lastContinue)) {
    // Taking the continue back joins the two pauses into one. With a pause at 2000 and a continue
    // at 5000, a pause at 5060 leaves the timeline paused since 2000.
    if (!_continuedAt.empty()) _continuedAt.pop_back();
    return;
  }
  _pausedAt.push_back(time);
}

void TimeDetail::ContinueAt(std::int64_t time) {
  auto lastPause = LastOf(_pausedAt);
  if (!_continuedAt.empty() && _continuedAt.back() != -1 && _continuedAt.back() >= lastPause) return;
  if (WithinDebounce(time, lastPause)) {
    if (!_pausedAt.empty()) _pausedAt.pop_back();
    return;
  }
  _continuedAt.push_back(time);
}

bool TimeDetail::IsPaused() const {
  if (!IsRunning()) {
    engine::Log::Info("[MLVerbose] session is not running so it is not paused.");
    return false;
  }
  if (_pausedAt.empty()) {
    engine::Log::Info("[MLVerbose] There are no pause entries");
    return false;
  }
  // Without a continue, the start is the latest moment of activity. Equal times count as not
  // paused.
  auto lastActive = _continuedAt.empty() ? _startedAt : _continuedAt.back();
  bool paused = lastActive < _pausedAt.back();
  engine::Log::Info(fmt::format("[MLVerbose] last pause: {} | last active: {} | paused: {} ",
                                engine::invariant::ToString(_pausedAt.back()), engine::invariant::ToString(lastActive),
                                engine::invariant::ToString(paused)));
  return paused;
}

void TimeDetail::UpdateOnlineStatus() {
  auto lastOnline = LastOf(_onlineAt);
  auto lastOffline = LastOf(_offlineAt);
  if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable) {
    // Only a change is added, so repeated calls in the same state leave the lists as they are.
    if (lastOnline == -1 || lastOnline < lastOffline) _onlineAt.push_back(Now());
  } else if (lastOffline == -1 || lastOffline < lastOnline) {
    _offlineAt.push_back(Now());
  }
}

std::int64_t TimeDetail::GetTotalDuration() const {
  if (_startedAt == -1) return 0;
  if (_finishedAt != -1) return SaturatingSub(_finishedAt, _startedAt);
  return SaturatingSub(Now(), _startedAt);
}

// Walks the transitions from the start to the end and adds up the stretches whose state matches.
// Start 1000, pause 4000, continue 6000 and finish 10000, all online, give 3000 + 4000 = 7000. The
// timeline counts as online until the first offline entry.
std::int64_t TimeDetail::GetDuration(bool forOnlineStatus) const {
  if (GetTotalDuration() == 0) return 0;
  // The four lists are walked in place: `next` holds the position of each list's first unused time.
  const std::array<const std::vector<std::int64_t>*, 4> steps{&_pausedAt, &_continuedAt, &_onlineAt, &_offlineAt};
  std::array<std::size_t, 4> next{};
  std::int64_t end = _finishedAt == -1 ? Now() : _finishedAt;
  std::int64_t previous = _startedAt;
  bool active = true;
  bool online = true;
  std::int64_t sum = 0;
  for (int round = 0; round < 999; ++round) {
    std::array<std::int64_t, 4> candidates{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // A used-up list offers `end` in its place, which closes the last stretch.
      candidates[i] = next[i] < steps[i]->size() ? (*steps[i])[next[i]] : end;
    }
    auto step = GetNextStep(candidates);
    // The stretch before the step belongs to the state that held until then, so it is added before
    // the switch changes that state.
    if (active && online == forOnlineStatus) sum = SaturatingAdd(sum, SaturatingSub(step.result, previous));
    // Every candidate is the largest time: nothing comes after it.
    if (step.index < 0) break;
    switch (step.stepType()) {
      case SmallestTimeEntry::StepType::PAUSE: active = false; break;
      case SmallestTimeEntry::StepType::CONTINUE: active = true; break;
      case SmallestTimeEntry::StepType::TO_ONLINE: online = true; break;
      case SmallestTimeEntry::StepType::TO_OFFLINE: online = false; break;
    }
    auto index = static_cast<std::size_t>(step.index);
    if (next[index] < steps[index]->size()) ++next[index];
    previous = step.result;
    if (step.result >= end) break;
  }
  return sum;
}

std::int64_t TimeDetail::GetActiveDuration() const { return SaturatingAdd(GetOnlineDuration(), GetOfflineDuration()); }

std::int64_t TimeDetail::GetInactiveDuration() const {
  // In the example at GetDuration, 9000 - 7000 - 0 leaves the 2000 spent paused.
  return SaturatingSub(SaturatingSub(GetTotalDuration(), GetOnlineDuration()), GetOfflineDuration());
}

TimeDetail::SmallestTimeEntry TimeDetail::GetNextStep(const std::array<std::int64_t, 4>& values) {
  SmallestTimeEntry smallest{-1, std::numeric_limits<std::int64_t>::max()};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The strict comparison lets the lowest position win a tie, so a pause goes before a continue
    // at the same time.
    if (values[i] < smallest.result) smallest = {static_cast<int>(i), values[i]};
  }
  return smallest;
}

bool TimeDetail::ActiveIn(std::int64_t startFrom, int duration) const {
  // A timeline that never started was active in no window.
  if (!IsStarted()) return false;
  if (_finishedAt > 0 && _finishedAt < startFrom) return false;
  TimeFrame window(startFrom, SaturatingAdd(startFrom, duration));
  if (window.End < _startedAt) return false;
  auto recordEnd = _finishedAt > 0 ? _finishedAt : engine::Clock::UtcNowUnixMilliseconds();
  // Active stretch i ends at pause i, or at the record's end when there is no such pause. Stretch
  // 0 begins at the start, and the later ones begin at continue i - 1.
  auto pauseOr = [&](std::size_t i) { return i < _pausedAt.size() ? _pausedAt[i] : recordEnd; };
  if (TimeFrame(_startedAt, pauseOr(0)).Intersect(window)) return true;
  for (std::size_t i = 0; i < _continuedAt.size(); ++i) {
    if (TimeFrame(_continuedAt[i], pauseOr(i + 1)).Intersect(window)) return true;
  }
  return false;
}

}  // namespace plix::ml
