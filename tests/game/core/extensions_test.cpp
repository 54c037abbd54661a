#include "game/core/extensions_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/gizmos.h"
#include "engine/json.h"
#include "engine/ui/elements.h"
#include "game/core/core_serialized_dictionary.h"
#include "game/core/easings_helper.h"
#include "game/core/pool.h"
#include "tests/support/test_world.h"
#include "tests/support/texture_pixels.h"

namespace {

using game::ExtensionsMethods;
using testing_support::CoordinateTexture;
using testing_support::PixelOrigins;
using testing_support::TestWorld;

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
  const int draws = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " without " << c.exclusion);
    auto counts = Draw(draws, [&] { return ExtensionsMethods::RandomRangeWithout(c.min, c.max, c.exclusion); });
    std::vector<int> seen;
    for (auto [value, count] : counts) {
      seen.push_back(value);
      EXPECT_NEAR(count, draws / static_cast<double>(c.values.size()), draws * 0.02) << value;
    }
    EXPECT_EQ(seen, c.values);
  }
}

TEST(ExtensionsMethods, RandomPicksFromLists) {
  TestWorld t;
  EXPECT_EQ(ExtensionsMethods::GetRandom(std::vector<std::string>{}), "");
  EXPECT_EQ(ExtensionsMethods::GetRandom(std::vector<int>{7}), 7);
  EXPECT_EQ(ExtensionsMethods::GetRandomIndex(std::vector<int>{}), -1);
  EXPECT_EQ(ExtensionsMethods::GetRandomIndexWithout(std::vector<int>{}, 0), -1);
  std::vector<int> three{10, 20, 30};
  auto indexes = Draw(3000, [&] { return ExtensionsMethods::GetRandomIndexWithout(three, 1); });
  EXPECT_EQ(indexes.size(), 2u);
  EXPECT_EQ(indexes.count(1), 0u);
  auto picks = Draw(3000, [&] { return ExtensionsMethods::GetRandom(three); });
  EXPECT_EQ(picks.size(), 3u);
}

TEST(ExtensionsMethods, RandomBoolAndSignClampTheirProbability) {
  TestWorld t;
  auto trues = [](float p) { return Draw(10000, [p] { return ExtensionsMethods::RandomBool(p) ? 1 : 0; })[1]; };
  EXPECT_EQ(trues(-2), 0);
  EXPECT_EQ(trues(0), 0);
  EXPECT_EQ(trues(1), 10000);
  EXPECT_EQ(trues(3), 10000);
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
  std::sort(once.begin(), once.end());
  EXPECT_EQ(once, original);
}

TEST(ExtensionsMethods, DeclOfNumPicksTheSlavicPluralForm) {
  struct Case {
    int number;
    const char* title;
  };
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
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<int>{}), "[  ]");
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<float>{1.5f, 2}), "[ 1.5, 2 ]");
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<bool>{true}), "[ True ]");
  EXPECT_EQ(ExtensionsMethods::Print(std::vector<std::string>{"a", "b"}), "[ a, b ]");

  EXPECT_EQ(ExtensionsMethods::Remove("level_level_1", "level_"), "level_1");
  EXPECT_EQ(ExtensionsMethods::Remove("abc", "x"), "abc");

  EXPECT_EQ(ExtensionsMethods::UppercaseWords("the judge  rules"), "The Judge  Rules");
  EXPECT_EQ(ExtensionsMethods::UppercaseWords("судья и ёж"), "Судья И Ёж");
  EXPECT_EQ(ExtensionsMethods::UppercaseWords("école 1st"), "École 1st");
  EXPECT_EQ(ExtensionsMethods::UppercaseWords(""), "");
}

TEST(ExtensionsMethods, InSecondsCountsFromTheStartOfTheCalendar) {
  using namespace std::chrono;
  EXPECT_EQ(ExtensionsMethods::InSeconds(engine::UtcTime{}), 62'135'596'800);
  EXPECT_EQ(ExtensionsMethods::InSeconds(engine::UtcTime{milliseconds{1'999}}), 62'135'596'801);
  EXPECT_EQ(ExtensionsMethods::InSeconds(engine::UtcTime{milliseconds{-1}}), 62'135'596'799);
}

TEST(ExtensionsMethods, ObjectHelpers) {
  TestWorld t;
  auto* root = t.world().CreateGameObject("Root");
  auto* middle = t.world().CreateGameObject("Middle", root);
  auto* leaf = t.world().CreateGameObject("Leaf");
  leaf->transform().localPosition = {3, 4, 5};
  leaf->transform().localEulerAngles = {0, 90, 0};
  ExtensionsMethods::SetToParent(leaf->transform(), &middle->transform());
  EXPECT_EQ(leaf->transform().parent(), &middle->transform());
  EXPECT_EQ(leaf->transform().localPosition, engine::Vector3{});
  EXPECT_EQ(leaf->transform().localEulerAngles, engine::Vector3{});
  EXPECT_EQ(ExtensionsMethods::GetParentsCount(leaf->transform()), 2);
  EXPECT_EQ(ExtensionsMethods::GetParentsCount(root->transform()), 0);

  ExtensionsMethods::SetInactive(middle);
  EXPECT_FALSE(leaf->activeInHierarchy());
  ExtensionsMethods::SetActive(middle);
  EXPECT_TRUE(leaf->activeInHierarchy());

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
  EXPECT_EQ(ExtensionsMethods::RoundToInt(v), (Vector3Int{2, -2, 4}));
  EXPECT_EQ(ExtensionsMethods::FloorToInt(v), (Vector3Int{2, -3, 3}));
  EXPECT_EQ(ExtensionsMethods::CeilToInt(v), (Vector3Int{3, -2, 4}));
  EXPECT_EQ(ExtensionsMethods::Abs(v), (engine::Vector3{2.5f, 2.5f, 3.5f}));
  EXPECT_EQ(ExtensionsMethods::FloorToInt(engine::Vector2{-0.5f, 1.9f}), (engine::Vector2Int{-1, 1}));
  EXPECT_EQ(ExtensionsMethods::Abs(engine::Vector2{-1, 2}), (engine::Vector2{1, 2}));
}

TEST(ExtensionsMethods, GetRectTransformIsTheLayoutRectangleOfTheComponentsObject) {
  TestWorld t;
  auto* panel = t.world().CreateGameObject("Panel");
  auto* rect = panel->AddComponent<engine::ui::RectTransform>();
  EXPECT_EQ(ExtensionsMethods::GetRectTransform(*panel->AddComponent<engine::ui::Image>()), rect);
  auto* plain = t.world().CreateGameObject("Plain");
  EXPECT_EQ(ExtensionsMethods::GetRectTransform(*plain->AddComponent<engine::ui::Image>()), nullptr);
}

TEST(ExtensionsMethods, InsetsMoveOneEdgeOfTheRectangleAndKeepTheOthers) {
  using engine::Vector2;
  using Rect = engine::ui::RectTransform;
  struct Case {
    const char* what;
    Vector2 pivot;
    std::function<Rect&(Rect&)> inset;
    Vector2 offsetMin, offsetMax, sizeDelta, anchoredPosition;
  };
  // Every case starts from a 100 by 50 rectangle whose corners sit at (-40, -5) and (60, 45).
  const Case cases[] = {
      {"left",
       {0.5f, 0.5f},
       [](Rect& r) -> Rect& { return ExtensionsMethods::SetLeft(r, 5); },
       {5, -5},
       {60, 45},
       {55, 50},
       {32.5f, 20}},
      {"right",
       {0.5f, 0.5f},
       [](Rect& r) -> Rect& { return ExtensionsMethods::SetRight(r, 20); },
       {-40, -5},
       {-20, 45},
       {20, 50},
       {-30, 20}},
      {"top",
       {0.5f, 0.5f},
       [](Rect& r) -> Rect& { return ExtensionsMethods::SetTop(r, -15); },
       {-40, -5},
       {60, 15},
       {100, 20},
       {10, 5}},
      {"bottom",
       {0.5f, 0.5f},
       [](Rect& r) -> Rect& { return ExtensionsMethods::SetBottom(r, 10); },
       {-40, 10},
       {60, 45},
       {100, 35},
       {10, 27.5f}},
      {"left, pivot at the lower left",
       {0, 0},
       [](Rect& r) -> Rect& { return ExtensionsMethods::SetLeft(r, 0); },
       {0, -5},
       {60, 45},
       {60, 50},
       {0, -5}},
      {"top, pivot at the upper right",
       {1, 1},
       [](Rect& r) -> Rect& { return ExtensionsMethods::SetTop(r, 0); },
       {-40, -5},
       {60, 0},
       {100, 5},
       {60, 0}},
      {"all four, chained",
       {0.5f, 0.5f},
       [](Rect& r) -> Rect& {
         return ExtensionsMethods::SetBottom(
             ExtensionsMethods::SetTop(ExtensionsMethods::SetRight(ExtensionsMethods::SetLeft(r, 1), 2), 3), 4);
       },
       {1, 4},
       {-2, -3},
       {-3, -7},
       {-0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    TestWorld t;
    auto* rect = t.world().CreateGameObject("Panel")->AddComponent<Rect>();
    rect->pivot = c.pivot;
    rect->sizeDelta = {100, 50};
    rect->anchoredPosition = {-40 + 100 * c.pivot.x, -5 + 50 * c.pivot.y};
    EXPECT_EQ(&c.inset(*rect), rect) << c.what;
    EXPECT_EQ(rect->offsetMin(), c.offsetMin) << c.what;
    EXPECT_EQ(rect->offsetMax(), c.offsetMax) << c.what;
    EXPECT_EQ(rect->sizeDelta, c.sizeDelta) << c.what;
    EXPECT_EQ(rect->anchoredPosition, c.anchoredPosition) << c.what;
  }
}

TEST(ExtensionsMethods, CreateReadableTextureCopiesTheSpritesPixels) {
  TestWorld t;
  auto texture = std::make_shared<engine::Texture>(CoordinateTexture(3, 2));
  texture->rgba[6] = 200;
  engine::Sprite sprite{texture, {0, 0}, 32};
  auto copy = ExtensionsMethods::CreateReadableTexture(sprite);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), texture.get());
  EXPECT_EQ(copy->width, 3);
  EXPECT_EQ(copy->height, 2);
  EXPECT_EQ(copy->rgba, texture->rgba) << "bytes as stored, no colour-space change";
  copy->rgba[0] = 99;
  EXPECT_EQ(texture->rgba[0], 0) << "the copy is its own";

  struct Bad {
    const char* what;
    engine::Sprite sprite;
    const char* error;
  };
  const Bad bad[] = {
      {"no texture", engine::Sprite{}, "CreateReadableTexture: the sprite has no texture"},
      {"pixels short of the size",
       engine::Sprite{std::make_shared<engine::Texture>(engine::Texture{"cut", 2, 2, {1, 2, 3, 4}})},
       "CreateReadableTexture: the texture's pixels do not fill its 2 by 2"},
  };
  for (const auto& b : bad) {
    t.log().Clear();
    EXPECT_EQ(ExtensionsMethods::CreateReadableTexture(b.sprite), nullptr) << b.what;
    EXPECT_TRUE(t.log().Has(b.error)) << b.what;
  }
}

TEST(ExtensionsMethods, MyResizeCutsTheCentreToTheTargetAspectAndScalesByNearestPoint) {
  using Origin = std::pair<int, int>;
  struct Case {
    const char* what;
    int width, height, newWidth, newHeight;
    std::vector<Origin> origins;
  };
  const Case cases[] = {
      {"same aspect, halved", 6, 4, 3, 2, {{1, 1}, {3, 1}, {5, 1}, {1, 3}, {3, 3}, {5, 3}}},
      {"narrower: full height, centre columns", 6, 4, 2, 2, {{2, 1}, {4, 1}, {2, 3}, {4, 3}}},
      {"wider: full width, centre rows", 4, 6, 2, 2, {{1, 2}, {3, 2}, {1, 4}, {3, 4}}},
      {"odd remainder: the extra column stays on the right", 5, 4, 2, 2, {{1, 1}, {3, 1}, {1, 3}, {3, 3}}},
      {"odd remainder: the extra row stays at the bottom", 2, 3, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"same size", 2, 2, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"doubled", 2, 1, 4, 2, {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}}},
      {"a third of the width", 3, 3, 1, 3, {{1, 0}, {1, 1}, {1, 2}}},
      {"thinner than a pixel keeps one column", 10, 1, 1, 3, {{4, 0}, {4, 0}, {4, 0}}},
  };
  TestWorld t;
  for (const auto& c : cases) {
    auto resized = ExtensionsMethods::MyResize(CoordinateTexture(c.width, c.height), c.newWidth, c.newHeight);
    ASSERT_NE(resized, nullptr) << c.what;
    EXPECT_EQ(resized->width, c.newWidth) << c.what;
    EXPECT_EQ(resized->height, c.newHeight) << c.what;
    EXPECT_EQ(PixelOrigins(*resized), c.origins) << c.what;
  }
  EXPECT_TRUE(t.log().lines().empty());

  EXPECT_EQ(ExtensionsMethods::MyResize(CoordinateTexture(2, 2), 0, 2), nullptr);
  EXPECT_TRUE(t.log().Has("MyResize: a texture has 1 to 8192 pixels a side, not 0 by 2"));
  EXPECT_EQ(ExtensionsMethods::MyResize(engine::Texture{}, 2, 2), nullptr);
  EXPECT_TRUE(t.log().Has("MyResize: the texture's pixels do not fill its 0 by 0"));
  for (auto [newWidth, newHeight] : {std::pair{1, 1}, std::pair{1, 8192}, std::pair{8192, 1}}) {
    EXPECT_EQ(ExtensionsMethods::MyResize(engine::Texture{"claims", INT_MAX, INT_MAX, {}}, newWidth, newHeight),
              nullptr);
  }
  EXPECT_TRUE(t.log().Has("MyResize: the texture's pixels do not fill its 2147483647 by 2147483647"));
}

TEST(ExtensionsMethods, DrawLineDrawsCeilOfTheWidthLinesAndNeedsACameraForMoreThanOne) {
  struct Case {
    float width;
    bool camera;
    std::size_t lines;
    bool error;
  };
  const Case cases[] = {
      {0, true, 0, false},    {-3, true, 0, false}, {0.5f, true, 1, false}, {1, true, 1, false},
      {1.5f, true, 2, false}, {3, true, 3, false},  {4.2f, true, 5, false}, {0, false, 0, false},
      {1, false, 1, false},   {2, false, 0, true},  {7.5f, false, 0, true},
  };
  for (const auto& c : cases) {
    TestWorld t;
    engine::Camera* camera = nullptr;
    if (c.camera) camera = t.world().CreateGameObject("SceneCamera")->AddComponent<engine::Camera>();
    engine::Gizmos::Pass pass(camera);
    ExtensionsMethods::DrawLine({-1, 0, 10}, {1, 0, 10}, c.width);
    EXPECT_EQ(pass.lines().size(), c.lines) << c.width << (c.camera ? " with" : " without") << " a camera";
    EXPECT_EQ(t.log().Has("Camera.current is null"), c.error) << c.width;
  }
}

TEST(ExtensionsMethods, DrawLineSpreadsItsLinesAcrossTheWidthInScreenPixels) {
  struct Case {
    const char* what;
    bool orthographic;
    float width;
    float pixel;  // world units per screen pixel 10 units in front of the camera
  };
  const float tan30 = std::tan(30.0f * 3.14159265f / 180.0f);
  const Case cases[] = {
      {"perspective, 3 lines", false, 3, 2 * 10 * tan30 / 1000},
      {"perspective, 6 lines", false, 5.5f, 2 * 10 * tan30 / 1000},
      {"orthographic", true, 4, 2 * 5.0f / 1000},
  };
  for (const auto& c : cases) {
    TestWorld t;
    engine::Device::Update([](engine::DeviceFacts& facts) {
      facts.screenWidth = 500;
      facts.screenHeight = 1000;
    });
    auto* camera = t.world().CreateGameObject("SceneCamera")->AddComponent<engine::Camera>();
    camera->orthographic = c.orthographic;
    engine::Gizmos::Pass pass(camera);
    ExtensionsMethods::DrawLine({-1, 0, 10}, {1, 0, 10}, c.width);
    const auto& lines = pass.lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(std::ceil(c.width))) << c.what;
    float spread = 0.99f * c.width * c.pixel;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      float y = -spread / 2 + spread * static_cast<float>(i) / static_cast<float>(lines.size() - 1);
      EXPECT_NEAR(lines[i].from.x, -1, 1e-5f) << c.what << " line " << i;
      EXPECT_NEAR(lines[i].to.x, 1, 1e-5f) << c.what << " line " << i;
      EXPECT_NEAR(lines[i].from.y, y, 1e-5f) << c.what << " line " << i;
      EXPECT_NEAR(lines[i].to.y, y, 1e-5f) << c.what << " line " << i;
      EXPECT_NEAR(lines[i].from.z, 10, 1e-5f) << c.what << " line " << i;
    }
  }
}

TEST(Pool, ReusesStoredObjectsAndInitialisesOnlyNewOnes) {
  int made = 0;
  int initialised = 0;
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

  game::Pool<int*> bare;
  EXPECT_EQ(bare.Create(), nullptr);
}

TEST(EasingsHelper, EaseValues) {
  using game::EaseType;
  using game::EasingsHelper;
  EXPECT_FLOAT_EQ(EasingsHelper::EaseValue(0.3f, EaseType::easeNone), 0.3f);
  EXPECT_FLOAT_EQ(EasingsHelper::EaseValue(0.5f, EaseType::easeInOutSine), 0.5f);
  EXPECT_NEAR(EasingsHelper::EaseValue(1, EaseType::easeInOutSine), 1, 1e-6);
  EXPECT_FLOAT_EQ(EasingsHelper::EaseValue(0.5f, EaseType::easeOutBounce), 0.765625f);
  EXPECT_NEAR(EasingsHelper::EaseValue(1, EaseType::easeOutBounce), 1, 1e-6);
  EXPECT_NEAR(EasingsHelper::EaseValue(1, EaseType::easeOutElastic), 1.000488f, 1e-6);
  EXPECT_NEAR(EasingsHelper::EaseValue(0, EaseType::easeOutElastic), 0, 1e-6);
}

TEST(CoreSerializedDictionary, StoresItsPairsAsTwoListsAndReadsThemBack) {
  using Dictionary = game::CoreSerializedDictionary<std::string, int>;
  Dictionary dictionary;
  dictionary["b"] = 2;
  dictionary["a"] = 1;
  EXPECT_EQ(engine::json::Serialize(dictionary), R"({"keyData":["a","b"],"valueData":[1,2]})");

  auto read = engine::json::Deserialize<Dictionary>(R"({"keyData":["x","y","x","z"],"valueData":[1,2,3]})");
  ASSERT_TRUE(read.ok());
  using Plain = std::map<std::string, int>;
  EXPECT_EQ(static_cast<const Plain&>(*read), (Plain{{"x", 3}, {"y", 2}}));
  EXPECT_FALSE(engine::json::Deserialize<Dictionary>(R"({"keyData":[1]})").ok());
}

}  // namespace
