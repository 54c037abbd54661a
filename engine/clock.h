#pragma once

#include <chrono>
#include <memory>
#include <mutex>

namespace engine {

using UtcTime = std::chrono::system_clock::time_point;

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

  void Advance(double seconds);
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
};

std::int64_t ToUnixMilliseconds(UtcTime time);
UtcTime FromUnixMilliseconds(std::int64_t milliseconds);

}  // namespace engine
