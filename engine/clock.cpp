/*
 * Supplies the current time from a replaceable process-wide clock, and converts times to and from
 * text and Unix milliseconds. The static `Clock` calls take a shared reference to the installed
 * clock under a lock and then read it outside that lock. Local time is the UTC instant shifted by
 * the clock's own offset, so a manual clock controls the time zone too. Parsing and conversion
 * check ranges before building a time point, because the clock's tick count would overflow for
 * distant dates.
 */
#include "engine/clock.h"

#include <ctime>
#include <vector>

#include <fmt/format.h>

#include "engine/invariant.h"

namespace engine {
namespace {

// Digits only: no sign, no spaces.
std::optional<int> Digits(std::string_view text, std::size_t minLength, std::size_t maxLength) {
  // The callers in this file ask for at most four digits, so the number always fits an int.
  if (text.size() < minLength || text.size() > maxLength) return std::nullopt;
  if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return invariant::ParseInt(text);
}

// Keeps empty pieces and returns at least one part: "12::30" gives three, and the empty middle one
// is then refused by `Digits`. The parts are views into the caller's text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<std::chrono::seconds> TimeOfDay(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  auto hours = Digits(parts[0], 1, 2);
  auto minutes = Digits(parts[1], 2, 2);
  // Left-out seconds count as zero, while a part that is present must have exactly two digits.
  auto seconds = parts.size() == 3 ? Digits(parts[2], 2, 2) : std::optional<int>(0);
  if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
  return std::chrono::hours{*hours} + std::chrono::minutes{*minutes} + std::chrono::seconds{*seconds};
}

std::optional<std::chrono::local_days> Date(std::string_view text) {
  auto parts = Split(text, '-');
  if (parts.size() != 3) return std::nullopt;
  auto year = Digits(parts[0], 4, 4);
  auto month = Digits(parts[1], 1, 2);
  auto day = Digits(parts[2], 1, 2);
  if (!year || !month || !day) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                   std::chrono::day{static_cast<unsigned>(*day)}};
  // Refuses days the calendar lacks, such as 2023-02-30, which the digit checks let through.
  if (!date.ok()) return std::nullopt;
  return std::chrono::local_days{date};
}

// Never destroyed: the backend clients' worker threads may still read the time while the process ends.
std::mutex& CurrentMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<IClock>& CurrentClock() {
  // Starts with the system clock, so reading the time works before any `Set`. Callers must hold
  // `CurrentMutex` while they use the reference.
  static auto* clock = new std::shared_ptr<IClock>(std::make_shared<SystemClock>());
  return *clock;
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
  // Fills in the offset in force at that instant, daylight saving included, so the result can
  // differ between two values of `at`.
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

bool ManualClock::Advance(double seconds) {
  using Ticks = std::chrono::system_clock::duration;
  std::lock_guard lock(mutex_);
  // Checked in ticks as a double first: the conversion itself overflows past the clock's range.
  double ticks = seconds * static_cast<double>(Ticks::period::den) / static_cast<double>(Ticks::period::num);
  // Written as negated comparisons so that NaN, for which both are false, is refused too. 2^63 is
  // the first value too large for a signed 64-bit count.
  if (!(ticks >= 0) || !(ticks < 0x1p63)) return false;
  Ticks::rep utc = 0;
  // Checked before either member is written, so a refused step leaves both times as they were.
  if (__builtin_add_overflow(utc_.time_since_epoch().count(), static_cast<Ticks::rep>(ticks), &utc)) return false;
  monotonic_ += seconds;
  utc_ = UtcTime{Ticks{utc}};
  return true;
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
  // Returns a copy of the shared pointer, which keeps the clock alive for the caller even if `Set`
  // replaces it meanwhile.
  return CurrentClock();
}

void Clock::Set(std::shared_ptr<IClock> clock) {
  std::lock_guard lock(CurrentMutex());
  // A null pointer brings back the system clock, so `Current` never returns null.
  CurrentClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::int64_t Clock::UtcNowUnixMilliseconds() { return ToUnixMilliseconds(UtcNow()); }

std::tm Clock::LocalNow() {
  // Taken once, so that the time and its offset come from the same clock even when another thread
  // calls `Set` in between.
  auto clock = Current();
  auto now = clock->UtcNow();
  auto local = now + clock->UtcOffset(now);
  std::time_t t = std::chrono::system_clock::to_time_t(local);
  std::tm tm{};
  // The offset is already added, so the UTC breakdown is used; a local one would apply a time zone
  // twice. 22:13:20 UTC with an offset of 3600 seconds reads 23:13:20.
  gmtime_r(&t, &tm);
  return tm;
}

LocalTime Clock::LocalTimeNow() {
  auto clock = Current();
  auto now = clock->UtcNow();
  return LocalTime{(now + clock->UtcOffset(now)).time_since_epoch()};
}

std::string LocalTimeText(LocalTime time) {
  using namespace std::chrono;
  // Floors instead of truncating, so times before 1970 work: one second before the epoch gives
  // 1969-12-31 and 23:59:59, not a negative time of day.
  auto day = floor<days>(time);
  year_month_day date{day};
  hh_mm_ss clock{floor<seconds>(time - day)};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count());
}

std::optional<LocalTime> LocalTimeAfter(LocalTime from, std::chrono::seconds span) {
  using namespace std::chrono;
  // In whole seconds, where the clock's whole range fits with room to spare.
  auto first = ceil<seconds>(LocalTime::min()).time_since_epoch().count();
  auto last = floor<seconds>(LocalTime::max()).time_since_epoch().count();
  // Only the check drops the fraction. From 10.5 s with a span of 5 s it tests 15, and the value
  // returned is 15.5 s.
  auto start = floor<seconds>(from).time_since_epoch().count();
  std::int64_t end = 0;
  // The last whole second may not hold a fraction more.
  if (__builtin_add_overflow(start, span.count(), &end) || end < first || end >= last) return std::nullopt;
  return from + span;
}

std::string InvariantUtcText(UtcTime time) {
  auto seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // The month counts from 0 and the year from 1900, so 10 and 123 print as 11 and 2023.
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900,
                     utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::optional<LocalTime> ParseLocalTime(std::string_view text, LocalTime today) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  auto split = text.find_first_of(" T");
  // The day of `today` stands only when the text has no separator; otherwise the parsed date
  // replaces it, and a failed parse leaves it empty for the check below.
  std::optional<std::chrono::local_days> day = std::chrono::floor<std::chrono::days>(today);
  if (split != std::string_view::npos) {
    day = Date(text.substr(0, split));
    text.remove_prefix(split + 1);
  }
  auto timeOfDay = TimeOfDay(text);
  if (!day || !timeOfDay) return std::nullopt;
  // Added up in seconds and range-checked by `LocalTimeAfter`, since a valid date such as
  // 9999-01-01 lies past what the clock's ticks can hold.
  return LocalTimeAfter(LocalTime{}, std::chrono::floor<std::chrono::seconds>(*day).time_since_epoch() + *timeOfDay);
}

std::int64_t ToUnixMilliseconds(UtcTime time) {
  // The cast truncates toward zero, so a part of a millisecond is dropped.
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::optional<UtcTime> CheckedFromUnixMilliseconds(std::int64_t milliseconds) {
  using namespace std::chrono;
  // The first bound rounds up and the last rounds down, so both are whole milliseconds inside the
  // clock's range and the conversion below cannot overflow.
  constexpr auto kFirst = ceil<std::chrono::milliseconds>(UtcTime::min()).time_since_epoch().count();
  constexpr auto kLast = floor<std::chrono::milliseconds>(UtcTime::max()).time_since_epoch().count();
  if (milliseconds < kFirst || milliseconds > kLast) return std::nullopt;
  return UtcTime{duration_cast<system_clock::duration>(std::chrono::milliseconds{milliseconds})};
}

UtcTime FromUnixMilliseconds(std::int64_t milliseconds) {
  if (auto time = CheckedFromUnixMilliseconds(milliseconds)) return *time;
  // The check fails only out of range, so the sign alone tells which end was passed.
  return milliseconds < 0 ? UtcTime::min() : UtcTime::max();
}

}  // namespace engine
