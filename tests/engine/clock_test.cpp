#include "engine/clock.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

TEST(LocalTime, FollowsTheClocksUtcTimeAndOffset) {
  testing_support::TestWorld tw;
  tw.clock().SetUtcNow(engine::FromUnixMilliseconds(1'710'072'000'000));  // 2024-03-10 12:00:00 UTC
  EXPECT_EQ(engine::LocalTimeText(engine::Clock::LocalTimeNow()), "2024-03-10 12:00:00");
  tw.clock().SetUtcOffset(std::chrono::hours{-5});
  EXPECT_EQ(engine::LocalTimeText(engine::Clock::LocalTimeNow()), "2024-03-10 07:00:00");
  tw.clock().SetUtcOffset(std::chrono::hours{13});
  EXPECT_EQ(engine::LocalTimeText(engine::Clock::LocalTimeNow()), "2024-03-11 01:00:00");
}

TEST(LocalTime, ParsesADateAndTimeOrATimeOfDayOnTheGivenDay) {
  auto today = *engine::ParseLocalTime("2024-03-10 15:45:30", {});
  struct Case {
    const char* text;
    const char* parsed;  // null: not a time
  };
  for (auto c : {Case{"20:30", "2024-03-10 20:30:00"}, Case{"7:05", "2024-03-10 07:05:00"},
                 Case{" 23:59:59 ", "2024-03-10 23:59:59"}, Case{"2024-12-31 00:00", "2024-12-31 00:00:00"},
                 Case{"2024-02-29T06:07:08", "2024-02-29 06:07:08"}, Case{"24:00", nullptr}, Case{"12:60", nullptr},
                 Case{"12:5", nullptr}, Case{"20", nullptr}, Case{"-1:00", nullptr}, Case{"8:30 PM", nullptr},
                 Case{"2023-02-29 10:00", nullptr}, Case{"", nullptr}, Case{"soon", nullptr}}) {
    auto parsed = engine::ParseLocalTime(c.text, today);
    if (!c.parsed) {
      EXPECT_FALSE(parsed) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(engine::LocalTimeText(*parsed), c.parsed) << c.text;
  }
}

}  // namespace
