#include "engine/clock.h"

#include <ctime>

namespace engine {
namespace {

std::mutex& CurrentMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<IClock>& CurrentClock() {
  static std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

double SystemClock::MonotonicSeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

UtcTime SystemClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::seconds SystemClock::UtcOffset(UtcTime at) const {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  return std::chrono::seconds{local.tm_gmtoff};
}

ManualClock::ManualClock(UtcTime start) : utc_(start) {}

double ManualClock::MonotonicSeconds() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

UtcTime ManualClock::UtcNow() const {
  std::lock_guard lock(mutex_);
  return utc_;
}

std::chrono::seconds ManualClock::UtcOffset(UtcTime) const {
  std::lock_guard lock(mutex_);
  return offset_;
}

void ManualClock::Advance(double seconds) {
  std::lock_guard lock(mutex_);
  monotonic_ += seconds;
  utc_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

void ManualClock::SetUtcNow(UtcTime now) {
  std::lock_guard lock(mutex_);
  utc_ = now;
}

void ManualClock::SetUtcOffset(std::chrono::seconds offset) {
  std::lock_guard lock(mutex_);
  offset_ = offset;
}

std::shared_ptr<IClock> Clock::Current() {
  std::lock_guard lock(CurrentMutex());
  return CurrentClock();
}

void Clock::Set(std::shared_ptr<IClock> clock) {
  std::lock_guard lock(CurrentMutex());
  CurrentClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::int64_t Clock::UtcNowUnixMilliseconds() { return ToUnixMilliseconds(UtcNow()); }

std::tm Clock::LocalNow() {
  auto clock = Current();
  auto now = clock->UtcNow();
  auto local = now + clock->UtcOffset(now);
  std::time_t t = std::chrono::system_clock::to_time_t(local);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

std::int64_t ToUnixMilliseconds(UtcTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

UtcTime FromUnixMilliseconds(std::int64_t milliseconds) {
  return UtcTime{std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds{milliseconds})};
}

}  // namespace engine
