/*
 * Checks local time text, parsing and arithmetic, the manual clock, and conversion from Unix
 * milliseconds. The common theme is the clock's limited range, from late 1677 to early 2262: the
 * checked functions return nothing or false beyond it, while FromUnixMilliseconds clamps to its
 * ends.
 */
#include "engine/clock.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/test_world.h"

namespace {

TEST(LocalTime, FollowsTheClocksUtcTimeAndOffset) {
  testing_support::TestWorld tw;
  tw.clock().SetUtcNow(engine::FromUnixMilliseconds(1'710'072'000'000));  // 2024-03-10 12:00:00 UTC
  EXPECT_EQ(engine::LocalTimeText(engine::Clock::LocalTimeNow()), "2024-03-10 12:00:00");
  tw.clock().SetUtcOffset(std::chrono::hours{-5});
  EXPECT_EQ(engine::LocalTimeText(engine::Clock::LocalTimeNow()), "2024-03-10 07:00:00");
  // 12:00 plus 13 hours is 25:00, so the date moves on to the next day.
  tw.clock().SetUtcOffset(std::chrono::hours{13});
  EXPECT_EQ(engine::LocalTimeText(engine::Clock::LocalTimeNow()), "2024-03-11 01:00:00");
}

TEST(LocalTime, ParsesADateAndTimeOrATimeOfDayOnTheGivenDay) {
  // Supplies the day for texts that hold a time alone; its own 15:45:30 must not show up in any
  // result.
  auto today = *engine::ParseLocalTime("2024-03-10 15:45:30", {});
  struct Case {
    const char* text;
    const char* parsed;  // null: not a time
  };
  // Hours may have one digit but minutes need two, and blanks around the text are ignored.
  // 2024-02-29 parses because 2024 is a leap year, and 2023-02-29 does not.
  for (auto c : {Case{"20:30", "2024-03-10 20:30:00"}, Case{"7:05", "2024-03-10 07:05:00"},
                 Case{" 23:59:59 ", "2024-03-10 23:59:59"}, Case{"2024-12-31 00:00", "2024-12-31 00:00:00"},
                 Case{"2024-02-29T06:07:08", "2024-02-29 06:07:08"}, Case{"24:00", nullptr}, Case{"12:60", nullptr},
                 Case{"12:5", nullptr}, Case{"20", nullptr}, Case{"-1:00", nullptr}, Case{"8:30 PM", nullptr},
                 Case{"2023-02-29 10:00", nullptr}, Case{"", nullptr}, Case{"soon", nullptr},
                 // The clock's range: from late 1677 to early 2262.
                 Case{"1678-01-01 00:00", "1678-01-01 00:00:00"}, Case{"2261-12-31 23:59", "2261-12-31 23:59:00"},
                 Case{"9999-12-31 23:59", nullptr}, Case{"2263-01-01 00:00", nullptr},
                 Case{"0000-01-01 00:00", nullptr}, Case{"1600-06-01 12:00", nullptr}}) {
    auto parsed = engine::ParseLocalTime(c.text, today);
    if (!c.parsed) {
      EXPECT_FALSE(parsed) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(engine::LocalTimeText(*parsed), c.parsed) << c.text;
  }
}

TEST(LocalTime, AMovePastTheClocksRangeIsNone) {
  using namespace std::chrono;
  auto start = *engine::ParseLocalTime("2024-03-10 15:45:30", {});
  EXPECT_EQ(engine::LocalTimeText(*engine::LocalTimeAfter(start, hours{24})), "2024-03-11 15:45:30");
  EXPECT_EQ(engine::LocalTimeText(*engine::LocalTimeAfter(start, -hours{24})), "2024-03-09 15:45:30");
  // 2147483647 hours are about 245,000 years, which fits in seconds but not in the clock's range.
  // seconds::min() has no positive counterpart, so code that negates a span before checking it
  // would overflow.
  for (seconds span : {seconds{hours{2147483647}}, -seconds{hours{2147483647}}, seconds::max(), seconds::min()}) {
    EXPECT_FALSE(engine::LocalTimeAfter(start, span)) << span.count();
  }
}

TEST(ManualClock, AStepPastTheClocksRangeOrNotANumberIsRefused) {
  engine::ManualClock clock(engine::FromUnixMilliseconds(1'700'000'000'000));
  ASSERT_TRUE(clock.Advance(1.5));
  // 1e10 seconds are about 317 years, which leads from 2023 past 2262. A step backwards is refused
  // as well.
  for (double step :
       {1e10, 1e300, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(clock.Advance(step)) << step;
  }
  // The refused steps left the clock where the one good step put it: 1.5 seconds, or 1,500 ms,
  // after the start.
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 1.5);
  EXPECT_EQ(engine::ToUnixMilliseconds(clock.UtcNow()), 1'700'000'001'500);
}

TEST(UnixMilliseconds, PastTheClocksRangeIsNoneOrSaturates) {
  using Limits = std::numeric_limits<std::int64_t>;
  EXPECT_EQ(engine::ToUnixMilliseconds(*engine::CheckedFromUnixMilliseconds(1'700'000'000'123)), 1'700'000'000'123);
  // The last value fits easily in 64 bits, but lies about 294,000 years after 1970, so it is the
  // clock's range that rules it out.
  for (auto ms : {Limits::max(), Limits::min(), std::int64_t{9'300'000'000'000'000}}) {
    EXPECT_FALSE(engine::CheckedFromUnixMilliseconds(ms)) << ms;
  }
  EXPECT_EQ(engine::FromUnixMilliseconds(Limits::max()), engine::UtcTime::max());
  EXPECT_EQ(engine::FromUnixMilliseconds(Limits::min()), engine::UtcTime::min());
}

}  // namespace
