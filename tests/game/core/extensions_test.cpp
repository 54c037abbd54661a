/*
 * Pins down the small helpers of the game core: random picks, text and number formatting,
 * transform utilities, vector rounding, an object pool, easing curves and a dictionary that
 * serializes as two lists. Random helpers are sampled many times and judged by the counts, while
 * the rest are compared with exact results. Tests that need random numbers, a clock, a log or
 * scene objects create a TestWorld first; the purely computational ones do without.
 */
#include "game/core/extensions_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/json.h"
#include "game/core/core_serialized_dictionary.h"
#include "game/core/easings_helper.h"
#include "game/core/pool.h"
#include "tests/support/test_world.h"

namespace {

using game::ExtensionsMethods;
using testing_support::TestWorld;

// Tallies how often each value was picked. A value that never came up has no entry, and the map
// keeps its keys ascending, so callers can compare the keys with a sorted list directly.
std::map<int, int> Draw(int draws, const std::function<int()>& pick) {
  std::map<int, int> counts;
  for (int i = 0; i < draws; ++i) ++counts[pick()];
  return counts;
}

TEST(ExtensionsMethods, RandomRangeWithoutIsUniformOverTheRangeWithoutTheExclusion) {
  struct Case {
    int min, max, exclusion;
    std::vector<int> values;
  };
  const Case cases[] = {
      {0, 5, 2, {0, 1, 3, 4}},
      {0, 5, 4, {0, 1, 2, 3}},
      {0, 5, 0, {1, 2, 3, 4}},
      {0, 5, 5, {0, 1, 2, 3, 4}},  // the upper bound is not in the range
      {0, 5, -1, {0, 1, 2, 3, 4}},
      {2, 3, 2, {2}},  // nothing else left
      {3, 3, 3, {3}},  // an empty range
  };
  TestWorld t;
  // The tolerance is 2% of all draws, that is 400 either way. With four possible values about 5000
  // hits are expected for each, with five about 4000, so a value drawn twice as often as its
  // neighbours fails.
  const int draws = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " without " << c.exclusion);
    auto counts = Draw(draws, [&] { return ExtensionsMethods::RandomRangeWithout(c.min, c.max, c.exclusion); });
    std::vector<int> seen;
    for (auto [value, count] : counts) {
      seen.push_back(value);
      EXPECT_NEAR(count, draws / static_cast<double>(c.values.size()), draws * 0.02) << value;
    }
    // Compares the full set of values, so it catches both an excluded value that slipped in and an
    // allowed value that never appeared.
    EXPECT_EQ(seen, c.values);
  }
}

TEST(ExtensionsMethods, RandomPicksFromLists) {
  TestWorld t;
  // An empty list has nothing to pick: the element version returns a default value, and the index
  // versions return -1.
  EXPECT_EQ(ExtensionsMethods::GetRandom(std::vector<std::string>{}), "");
  EXPECT_EQ(ExtensionsMethods::GetRandom(std::vector<int>{7}), 7);
  EXPECT_EQ(ExtensionsMethods::GetRandomIndex(std::vector<int>{}), -1);
  EXPECT_EQ(ExtensionsMethods::GetRandomIndexWithout(std::vector<int>{}, 0), -1);
  std::vector<int> three{10, 20, 30};
  auto indexes = Draw(3000, [&] { return ExtensionsMethods::GetRandomIndexWithout(three, 1); });
  // Leaving out index 1 of three leaves 0 and 2, and both must turn up within the 3000 draws.
  EXPECT_EQ(indexes.size(), 2u);
  EXPECT_EQ(indexes.count(1), 0u);
  auto picks = Draw(3000, [&] { return ExtensionsMethods::GetRandom(three); });
  EXPECT_EQ(picks.size(), 3u);
}

TEST(ExtensionsMethods, RandomBoolAndSignClampTheirProbability) {
  TestWorld t;
  // The [1] on the returned map yields 0 when true never occurred, because operator[] inserts a
  // zero count for a missing key.
  auto trues = [](float p) { return Draw(10000, [p] { return ExtensionsMethods::RandomBool(p) ? 1 : 0; })[1]; };
  EXPECT_EQ(trues(-2), 0);
  EXPECT_EQ(trues(0), 0);
  EXPECT_EQ(trues(1), 10000);
  EXPECT_EQ(trues(3), 10000);
  // 10000 draws at 0.25 give 2500 on average with a standard deviation of about 43, so a margin of
  // 200 makes a chance failure very unlikely.
  EXPECT_NEAR(trues(0.25f), 2500, 200);
  auto signs = Draw(1000, [] { return ExtensionsMethods::RandomSign(1); });
  EXPECT_EQ(signs, (std::map<int, int>{{1, 1000}}));
}

TEST(ExtensionsMethods, ShuffleReordersInPlaceKeepingEveryElement) {
  TestWorld t;
  std::vector<int> original(20);
  for (int i = 0; i < 20; ++i) original[static_cast<std::size_t>(i)] = i;
  auto once = original;
  auto twice = original;
  ExtensionsMethods::Shuffle(once);
  ExtensionsMethods::Shuffle(twice);
  EXPECT_NE(once, original);
  EXPECT_EQ(once, twice) << "seeded from the clock, which stands still in a test";
  // Sorting back to 0..19 proves that no element was lost or doubled; the checks above only show
  // that the order changed.
  std::sort(once.begin(), once.end());
  EXPECT_EQ(once, original);
}

TEST(ExtensionsMethods, DeclOfNumPicksTheSlavicPluralForm) {
  struct Case {
    int number;
    const char* title;
  };
  // The last digit chooses the form, except that numbers ending in 11 to 14 take the third one: 21
  // and 101 use the first, 22 the second, but 11 and 111 the third. The sign is ignored for the
  // choice, so -1 goes with 1 and -12 with 12, while the minus still appears in the text.
  const Case cases[] = {{1, "монета"},  {21, "монета"}, {101, "монета"}, {2, "монеты"},  {3, "монеты"}, {4, "монеты"},
                        {22, "монеты"}, {0, "монет"},   {5, "монет"},    {11, "монет"},  {12, "монет"}, {14, "монет"},
                        {19, "монет"},  {25, "монет"},  {111, "монет"},  {-1, "монета"}, {-12, "монет"}};
  for (auto [number, title] : cases) {
    EXPECT_EQ(ExtensionsMethods::DeclOfNum(number, "монета", "монеты", "монет", "{0} {1}"),
              std::to_string(number) + " " + title);
  }
}

TEST(ExtensionsMethods, DeclOfNumKeepsABadFormatAndLogsIt) {
  TestWorld t;
  // The unclosed brace makes the whole format unusable, so it comes back untouched: even the valid
  // {0} is not filled in.
  EXPECT_EQ(ExtensionsMethods::DeclOfNum(1, "a", "b", "c", "{0} {"), "{0} {");
  EXPECT_TRUE(t.log().Contains("DeclOfNum: bad format"));
}

TEST(ExtensionsMethods, FormatedDateTimeShowsTheLargestUnitsNeeded) {
  using namespace std::chrono;
  struct Case {
    milliseconds span;
    const char* spliter;
    const char* text;
  };
  // Minutes and seconds are shown even when zero; hours and days appear only when the span reaches
  // them. Minutes are padded to two digits once hours precede them, seconds always are, but hours
  // stay unpadded even after days, hence 1:2:03:04. Milliseconds are cut off, not rounded, so
  // 59.999 s stays 0:59.
  const Case cases[] = {
      {days{1} + hours{2} + minutes{3} + seconds{4}, ":", "1:2:03:04"},
      {minutes{5} + seconds{7}, ":", "5:07"},
      {hours{2} + seconds{9}, ":", "2:00:09"},
      {seconds{59} + milliseconds{999}, ":", "0:59"},
      {milliseconds{0}, " - ", "0 - 00"},
      {days{12} + minutes{40}, "|", "12|0|40|00"},
  };
  for (const auto& [span, spliter, text] : cases) {
    EXPECT_EQ(ExtensionsMethods::FormatedDateTime(span, spliter), text);
  }
}

TEST(ExtensionsMethods, TextHelpers) {
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<int>{1, 2, 3}), "[ 1, 2, 3 ]");
  // The opening and closing brackets each bring their own space, so an empty list prints two
  // spaces between them.
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<int>{}), "[  ]");
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<float>{1.5f, 2}), "[ 1.5, 2 ]");
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<bool>{true}), "[ True ]");
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<std::string>{"a", "b"}), "[ a, b ]");

  // Only the first occurrence is removed; the second "level_" stays.
  EXPECT_EQ(ExtensionsMethods::Remove("level_level_1", "level_"), "level_1");
  EXPECT_EQ(ExtensionsMethods::Remove("abc", "x"), "abc");

  // Runs of spaces must survive unchanged, so the text cannot simply be split into words and
  // joined with single spaces.
  EXPECT_EQ(ExtensionsMethods::UppercaseWords("the judge  rules"), "The Judge  Rules");
  // These first letters take two bytes each in UTF-8, so changing the first byte alone would not
  // produce the capital letter.
  EXPECT_EQ(ExtensionsMethods::UppercaseWords("судья и ёж"), "Судья И Ёж");
  EXPECT_EQ(ExtensionsMethods::UppercaseWords("école 1st"), "École 1st");
  EXPECT_EQ(ExtensionsMethods::UppercaseWords(""), "");
}

TEST(ExtensionsMethods, InSecondsCountsFromTheStartOfTheCalendar) {
  using namespace std::chrono;
  // A default UtcTime is the start of 1970, which lies 719162 days after 1 January of year 1:
  // 719162 * 86400 = 62135596800 seconds.
  EXPECT_EQ(ExtensionsMethods::InSeconds(engine::UtcTime{}), 62'135'596'800);
  EXPECT_EQ(ExtensionsMethods::InSeconds(engine::UtcTime{milliseconds{1'999}}), 62'135'596'801);
  // Partial seconds round down, also before 1970: -1 ms belongs to the previous second, where
  // truncation toward zero would give ...800.
  EXPECT_EQ(ExtensionsMethods::InSeconds(engine::UtcTime{milliseconds{-1}}), 62'135'596'799);
}

TEST(ExtensionsMethods, ObjectHelpers) {
  TestWorld t;
  auto* root = t.world().CreateGameObject("Root");
  auto* middle = t.world().CreateGameObject("Middle", root);
  auto* leaf = t.world().CreateGameObject("Leaf");
  // Non-zero local values are set first so that the zeros checked after SetToParent show a real
  // reset.
  leaf->transform().localPosition = {3, 4, 5};
  leaf->transform().localEulerAngles = {0, 90, 0};
  ExtensionsMethods::SetToParent(leaf->transform(), &middle->transform());
  EXPECT_EQ(leaf->transform().parent(), &middle->transform());
  EXPECT_EQ(leaf->transform().localPosition, engine::Vector3{});
  EXPECT_EQ(leaf->transform().localEulerAngles, engine::Vector3{});
  // Counts ancestors, not the object itself: Leaf has Middle and Root above it, and Root has none.
  EXPECT_EQ(ExtensionsMethods::GetParentsCount(leaf->transform()), 2);
  EXPECT_EQ(ExtensionsMethods::GetParentsCount(root->transform()), 0);

  ExtensionsMethods::SetInactive(middle);
  EXPECT_FALSE(leaf->activeInHierarchy());
  ExtensionsMethods::SetActive(middle);
  EXPECT_TRUE(leaf->activeInHierarchy());

  // Root now has two direct children, so clearing it must handle more than one; Leaf has to vanish
  // too because it sits below Middle. The step lets the destructions take effect before the count
  // is read.
  t.world().CreateGameObject("Second", root);
  ExtensionsMethods::DestroyAllChild(root->transform());
  t.Step();
  EXPECT_EQ(root->transform().childCount(), 0u);
  EXPECT_EQ(t.world().Find("Leaf"), nullptr);

  EXPECT_EQ(ExtensionsMethods::WithAlpha({1, 0.5f, 0, 1}, 0.25f), (engine::Color{1, 0.5f, 0, 0.25f}));
}

TEST(ExtensionsMethods, VectorsRoundComponentWise) {
  using engine::Vector3Int;
  engine::Vector3 v{2.5f, -2.5f, 3.5f};
  // Halves round to the even neighbour: 2.5 gives 2, -2.5 gives -2 and 3.5 gives 4. Rounding
  // halves away from zero would give 3, -3 and 4.
  EXPECT_EQ(ExtensionsMethods::RoundToInt(v), (Vector3Int{2, -2, 4}));
  EXPECT_EQ(ExtensionsMethods::FloorToInt(v), (Vector3Int{2, -3, 3}));
  EXPECT_EQ(ExtensionsMethods::CeilToInt(v), (Vector3Int{3, -2, 4}));
  EXPECT_EQ(ExtensionsMethods::Abs(v), (engine::Vector3{2.5f, 2.5f, 3.5f}));
  EXPECT_EQ(ExtensionsMethods::FloorToInt(engine::Vector2{-0.5f, 1.9f}), (engine::Vector2Int{-1, 1}));
  EXPECT_EQ(ExtensionsMethods::Abs(engine::Vector2{-1, 2}), (engine::Vector2{1, 2}));
}

TEST(Pool, ReusesStoredObjectsAndInitialisesOnlyNewOnes) {
  int made = 0;
  int initialised = 0;
  // Each new vector carries its serial number and every reset appends a 0, so the contents tell
  // which object came out and how often it was reset. The 4 creates nothing in advance, since the
  // size is exactly 2 after two stores.
  game::Pool<std::vector<int>> pool(
      4, [&] { return std::vector<int>{++made}; }, [](std::vector<int>& v) { v.push_back(0); },
      [&](std::vector<int>&) { ++initialised; });
  auto a = pool.Create();
  auto b = pool.Create();
  EXPECT_EQ(initialised, 2);
  pool.Store(a);
  pool.Store(b);
  EXPECT_EQ(pool.GetSize(), 2u);
  EXPECT_EQ(pool.Create(), (std::vector<int>{2, 0}));  // the last stored comes out first, reset
  EXPECT_EQ(pool.GetSize(), 1u);
  EXPECT_EQ(initialised, 2);

  // With no factory given, Create falls back to a default value, which for a pointer is null.
  game::Pool<int*> bare;
  EXPECT_EQ(bare.Create(), nullptr);
}

TEST(EasingsHelper, EaseValues) {
  using game::EaseType;
  using game::EasingsHelper;
  EXPECT_FLOAT_EQ(EasingsHelper::EaseValue(0.3f, EaseType::easeNone), 0.3f);
  EXPECT_FLOAT_EQ(EasingsHelper::EaseValue(0.5f, EaseType::easeInOutSine), 0.5f);
  EXPECT_NEAR(EasingsHelper::EaseValue(1, EaseType::easeInOutSine), 1, 1e-6);
  // The usual bounce formula in its second segment: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 =
  // 0.015625 + 0.75.
  EXPECT_FLOAT_EQ(EasingsHelper::EaseValue(0.5f, EaseType::easeOutBounce), 0.765625f);
  EXPECT_NEAR(EasingsHelper::EaseValue(1, EaseType::easeOutBounce), 1, 1e-6);
  // The elastic curve does not land exactly on 1: its decaying sine still adds 2^-10 * 0.5, about
  // 0.000488, and the result is not clamped. Code that needs the exact end value has to set it
  // itself.
  EXPECT_NEAR(EasingsHelper::EaseValue(1, EaseType::easeOutElastic), 1.000488f, 1e-6);
  EXPECT_NEAR(EasingsHelper::EaseValue(0, EaseType::easeOutElastic), 0, 1e-6);
}

TEST(CoreSerializedDictionary, StoresItsPairsAsTwoListsAndReadsThemBack) {
  using Dictionary = game::CoreSerializedDictionary<std::string, int>;
  Dictionary dictionary;
  dictionary["b"] = 2;
  dictionary["a"] = 1;
  // Pairs are written in key order, not insertion order, and both lists share that order so that
  // position links a key to its value.
  EXPECT_EQ(engine::json::Serialize(dictionary), R"({"keyData":["a","b"],"valueData":[1,2]})");

  // Pairs are matched by position. The repeated x ends up with the later value, 3, and z has no
  // value at the fourth position, so it is dropped without failing the read.
  auto read = engine::json::Deserialize<Dictionary>(R"({"keyData":["x","y","x","z"],"valueData":[1,2,3]})");
  ASSERT_TRUE(read.ok());
  using Plain = std::map<std::string, int>;
  EXPECT_EQ(static_cast<const Plain&>(*read), (Plain{{"x", 3}, {"y", 2}}));
  EXPECT_FALSE(engine::json::Deserialize<Dictionary>(R"({"keyData":[1]})").ok());
}

}  // namespace
