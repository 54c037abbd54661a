/*
 * Checks how the engine turns numbers and booleans into text and back, how it makes identifiers,
 * and how its seeded random source behaves. The conversion tests share a fixture that holds a
 * comma-decimal locale object for the length of each test, so formatting that followed such a
 * locale would give "0,1" where "0.1" is expected. The identifier and random tests need no
 * fixture.
 */
#include "engine/invariant.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/random.h"
#include "tests/support/comma_locale.h"

namespace {

namespace inv = engine::invariant;

class InvariantTest : public ::testing::Test {
 protected:
  testing_support::CommaDecimalLocale commaDecimal;
};

TEST_F(InvariantTest, FormatsWithoutTheLocale) {
  struct Case {
    double value;
    const char* text;
  };
  for (auto c : {Case{0.1, "0.1"}, Case{1234567.5, "1234567.5"}, Case{-2.0, "-2"}, Case{1e20, "100000000000000000000"},
                 Case{1e-7, "1e-07"}, Case{0.0, "0"}}) {
    EXPECT_EQ(inv::ToString(c.value), c.text);
  }
  EXPECT_EQ(inv::ToString(0.1f), "0.1");
  // This is -(2^53 + 1), which a double cannot hold, so a detour through double would end in 992.
  EXPECT_EQ(inv::ToString(std::int64_t{-9'007'199'254'740'993}), "-9007199254740993");
  EXPECT_EQ(inv::ToFixed(2.5, 2), "2.50");
  EXPECT_EQ(inv::ToString(true), "True");
}

TEST_F(InvariantTest, ParsesWithoutTheLocale) {
  EXPECT_EQ(inv::ParseDouble(" 1.5 "), 1.5);
  EXPECT_EQ(inv::ParseDouble("+2e3"), 2000.0);
  EXPECT_EQ(inv::ParseDouble("1,5"), std::nullopt);
  EXPECT_EQ(inv::ParseDouble("nan"), std::nullopt);
  EXPECT_EQ(inv::ParseInt("-12"), -12);
  // One more than the largest 32-bit int, so it is refused rather than wrapped.
  EXPECT_EQ(inv::ParseInt("2147483648"), std::nullopt);
  EXPECT_EQ(inv::ParseInt("12a"), std::nullopt);
  EXPECT_EQ(inv::ParseInt("+-1"), std::nullopt);
  EXPECT_EQ(inv::ParseInt64("9223372036854775807"), 9223372036854775807LL);
  EXPECT_EQ(inv::ParseFloat("0.25"), 0.25f);
  EXPECT_EQ(inv::ParseBool("TRUE"), true);
  EXPECT_EQ(inv::ParseBool("False"), false);
  EXPECT_EQ(inv::ParseBool("yes"), std::nullopt);
}

TEST(Guid, IsLowerCaseEightFourFourFourTwelve) {
  std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto guid = engine::Guid::NewGuid();
    EXPECT_TRUE(std::regex_match(guid, pattern)) << guid;
    seen.insert(guid);
  }
  // The set drops repeats, so a duplicate identifier would leave fewer than 200.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  engine::Random::InitState(99);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(engine::Random::Range(0, 10));
  engine::Random::InitState(99);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::Range(0, 10), first[i]);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
  }
  // An empty integer range gives its lower bound. The integer checks above exclude the upper
  // bound, while the float check below admits it.
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  float f = engine::Random::Range(1.0f, 2.0f);
  EXPECT_GE(f, 1.0f);
  EXPECT_LE(f, 2.0f);
}

}  // namespace
