#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sdk/ml/ml_data_detail.h"

namespace plix::ml {

// A record's timeline: when it started and finished, when it was paused and continued, and when the
// device went online or offline while it ran. Times are Unix milliseconds, -1 while unset; "now" is the
// backend's corrected server time, except in `ActiveIn`, which reads the device clock. No operation
// saves the detail: the container that calls it saves the record.
class TimeDetail final : public DetailFields<TimeDetail> {
 public:
  static constexpr std::string_view DefaultDetailTag = "plix-time-detail";

  // The smallest of four candidate times and its position.
  struct SmallestTimeEntry {
    enum class StepType { PAUSE, CONTINUE, TO_ONLINE, TO_OFFLINE };

    int index = -1;
    std::int64_t result = 0;
    StepType stepType() const { return static_cast<StepType>(index); }
  };

  struct TimeFrame {
    TimeFrame(std::int64_t start, std::int64_t end) : Start(start), End(end) {}
    // The other frame starts within this one, or this one starts within the other; a frame that
    // starts exactly where the other starts does not count.
    bool Intersect(const TimeFrame& other) const;

    std::int64_t Start;
    std::int64_t End;
  };

  TimeDetail() : DetailFields(DefaultDetailTag) {}

  void CheckRanges(std::string_view key) override;

  std::int64_t StartedAt() const { return _startedAt; }
  std::int64_t FinishedAt() const { return _finishedAt; }
  const std::vector<std::int64_t>& PausedAt() const { return _pausedAt; }
  const std::vector<std::int64_t>& ContinuedAt() const { return _continuedAt; }
  const std::vector<std::int64_t>& OnlineAt() const { return _onlineAt; }
  const std::vector<std::int64_t>& OfflineAt() const { return _offlineAt; }

  bool IsStarted() const;
  bool IsStopped() const;
  bool IsRunning() const;
  void Start();
  void StartAt(std::int64_t startedAt);
  void Stop();
  void StopAt(std::int64_t finishedAt);
  void Pause();
  void Continue();
  // A pause within 100 ms of the last continue takes that continue back instead.
  void PauseAt(std::int64_t time);
  // A continue within 100 ms of the last pause takes that pause back instead.
  void ContinueAt(std::int64_t time);
  bool IsPaused() const;
  // Records the device's reachability when it differs from the latest one recorded.
  void UpdateOnlineStatus();

  std::int64_t GetTotalDuration() const;
  // Active time while online (true) or offline (false).
  std::int64_t GetDuration(bool forOnlineStatus) const;
  std::int64_t GetOnlineDuration() const { return GetDuration(true); }
  std::int64_t GetOfflineDuration() const { return GetDuration(false); }
  std::int64_t GetActiveDuration() const;
  // The paused time: total minus online minus offline.
  std::int64_t GetInactiveDuration() const;
  static SmallestTimeEntry GetNextStep(const std::array<std::int64_t, 4>& values);
  // Whether the timeline was active at some point of the window [startFrom, startFrom + duration].
  bool ActiveIn(std::int64_t startFrom, int duration) const;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("_startedAt", &TimeDetail::_startedAt), Field("_finishedAt", &TimeDetail::_finishedAt),
                           Field("_pausedAt", &TimeDetail::_pausedAt), Field("_continuedAt", &TimeDetail::_continuedAt),
                           Field("_onlineAt", &TimeDetail::_onlineAt), Field("_offlineAt", &TimeDetail::_offlineAt));
  }

  std::int64_t _startedAt = -1;
  std::int64_t _finishedAt = -1;
  std::vector<std::int64_t> _pausedAt;
  std::vector<std::int64_t> _continuedAt;
  std::vector<std::int64_t> _onlineAt;
  std::vector<std::int64_t> _offlineAt;
};

}  // namespace plix::ml
