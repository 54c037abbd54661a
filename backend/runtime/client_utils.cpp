/*
 * Formats times and time spans with fixed English names and digits. Dates and times of day go
 * through one UTC calendar conversion, while spans are split by integer arithmetic.
 */
#include "backend/runtime/client_utils.h"

#include <fmt/format.h>

#include <ctime>

namespace backend::runtime {
namespace {

std::tm UtcCalendar(engine::UtcTime time) {
  // Floor rounds down before 1970 as well: half a second before the epoch becomes 23:59:59, not
  // 00:00:00.
  auto seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm calendar{};
  // Fills the caller's struct, where gmtime would use storage shared between threads.
  gmtime_r(&seconds, &calendar);
  return calendar;
}

// Indexed by tm_wday and tm_mon, which both start at 0, for Sunday and January.
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string LongDateText(engine::UtcTime time) {
  auto calendar = UtcCalendar(time);
  return fmt::format("{}, {:02} {} {:04}", kDays[calendar.tm_wday], calendar.tm_mday, kMonths[calendar.tm_mon],
                     calendar.tm_year + 1900);
}

std::string LongTimeText(engine::UtcTime time) {
  auto calendar = UtcCalendar(time);
  return fmt::format("{:02}:{:02}:{:02}", calendar.tm_hour, calendar.tm_min, calendar.tm_sec);
}

std::string TimeSpanText(std::chrono::system_clock::duration span) {
  using namespace std::chrono;
  // In ticks of 100 ns, the span's own unit.
  auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(span).count();
  bool negative = ticks < 0;
  // Negated as unsigned, because the lowest 64-bit value has no positive signed counterpart.
  auto magnitude = negative ? -static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
  constexpr std::uint64_t kPerSecond = 10'000'000;
  auto fraction = magnitude % kPerSecond;
  auto seconds = magnitude / kPerSecond;
  auto days = seconds / 86400;
  seconds %= 86400;
  std::string text = negative ? "-" : "";
  // For 90061.5 seconds, one day is taken off and 3661 seconds remain, giving
  // "1.01:01:01.5000000".
  if (days > 0) text += fmt::format("{}.", days);
  text += fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
  if (fraction > 0) text += fmt::format(".{:07}", fraction);
  return text;
}

}  // namespace backend::runtime
