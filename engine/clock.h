#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using UtcTime = std::chrono::system_clock::time_point;
// A wall-clock reading in the device's time zone, for schedules by time of day.
using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

// The one source of time: frame time (monotonic seconds), UTC wall time and the local time zone's
// offset. Frames, routines, wall-clock stamps and local schedules all read it, so a test or a
// scripted run that injects a manual clock never sleeps and is deterministic. Safe from any thread.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual double MonotonicSeconds() const = 0;
  virtual UtcTime UtcNow() const = 0;
  // Local time minus UTC at the given instant.
  virtual std::chrono::seconds UtcOffset(UtcTime at) const = 0;
};

class SystemClock final : public IClock {
 public:
  double MonotonicSeconds() const override;
  UtcTime UtcNow() const override;
  std::chrono::seconds UtcOffset(UtcTime at) const override;
};

// A clock that moves only when told: `Advance` moves monotonic and UTC time together.
class ManualClock final : public IClock {
 public:
  explicit ManualClock(UtcTime start = UtcTime{std::chrono::milliseconds{1'700'000'000'000}});

  double MonotonicSeconds() const override;
  UtcTime UtcNow() const override;
  std::chrono::seconds UtcOffset(UtcTime at) const override;

  // Moves both times on; a step that is negative, not a number or that would carry UTC time past what
  // the clock represents is refused (false) and changes nothing.
  bool Advance(double seconds);
  void SetUtcNow(UtcTime now);
  void SetUtcOffset(std::chrono::seconds offset);

 private:
  mutable std::mutex mutex_;
  double monotonic_ = 0;
  UtcTime utc_;
  std::chrono::seconds offset_{0};
};

// Process-wide access to the current clock (the running world installs its own).
class Clock {
 public:
  static std::shared_ptr<IClock> Current();
  static void Set(std::shared_ptr<IClock> clock);
  static UtcTime UtcNow() { return Current()->UtcNow(); }
  static std::int64_t UtcNowUnixMilliseconds();
  // Local calendar time now, from the clock's UTC time and offset.
  static std::tm LocalNow();
  static LocalTime LocalTimeNow();
};

// "yyyy-MM-dd HH:mm:ss", whole seconds.
std::string LocalTimeText(LocalTime time);
// The invariant culture's general date-time form of a UTC time, whole seconds: "11/14/2023 22:13:20".
std::string InvariantUtcText(UtcTime time);
// A date and time "yyyy-MM-dd HH:mm[:ss]" (or with 'T' between them), or a bare time of day
// "H:mm[:ss]" meaning that time on the day of `today`; none for anything else, and for a date past
// what the clock represents (about the years 1678 to 2261).
std::optional<LocalTime> ParseLocalTime(std::string_view text, LocalTime today);
// `from` moved by `span`; none when that is past what the clock represents.
std::optional<LocalTime> LocalTimeAfter(LocalTime from, std::chrono::seconds span);

std::int64_t ToUnixMilliseconds(UtcTime time);
// The instant; one past what the clock represents saturates at the clock's first or last instant.
UtcTime FromUnixMilliseconds(std::int64_t milliseconds);
// The instant; none when it is past what the clock represents.
std::optional<UtcTime> CheckedFromUnixMilliseconds(std::int64_t milliseconds);

}  // namespace engine
