/*
 * Checks the helpers of PlixExtensions and PlixCollectionExtensions, mostly by running a table of
 * inputs against the exact text or value expected. The number tests share a fixture that keeps a
 * locale object alive while they run, and their expected texts use invariant separators
 * throughout. The scene tests each build a TestWorld of their own, arrange a small tree in it,
 * call one helper and read the tree back. Where a helper defers its work, the test has to step the
 * world before the result shows.
 */
#include "sdk/core/plix_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/ui/elements.h"
#include "sdk/core/plix_collection_extensions.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_world.h"

namespace plix_test {
namespace {

using plix::core::PlixCollectionExtensions;
using plix::core::PlixExtensions;
using namespace std::chrono_literals;

// The member is built before each test body and destroyed after it, so the formatting and parsing
// below run entirely under that locale. The expected texts still have a point for decimals and a
// comma for thousands, so a helper that took its separators from the locale in force would fail
// here.
class ExtensionsTest : public ::testing::Test {
 protected:
  testing_support::CommaDecimalLocale commaDecimal;
};

TEST_F(ExtensionsTest, FixedPointTextOfDoubles) {
  struct Case {
    double number;
    const char* text;
  };
  // The text holds at most 15 significant digits and never an exponent. 0.1 + 0.2 is stored as
  // 0.30000000000000004 and comes out as 0.3, while 123456789012345678 keeps 123456789012346 and
  // is filled up with three zeros. Negative zero loses its sign.
  for (auto c :
       {Case{0.5, "0.5"}, Case{1, "1"}, Case{100, "100"}, Case{0.125, "0.125"}, Case{-2.5, "-2.5"}, Case{0, "0"},
        Case{-0.0, "0"}, Case{1e-8, "0.00000001"}, Case{0.1 + 0.2, "0.3"}, Case{1e20, "100000000000000000000"},
        Case{123456789012345678.0, "123456789012346000"}, Case{1234567.25, "1234567.25"},
        Case{2.0 / 3.0, "0.666666666666667"}, Case{std::numeric_limits<double>::quiet_NaN(), "NaN"},
        Case{-std::numeric_limits<double>::infinity(), "-Infinity"}}) {
    EXPECT_EQ(PlixExtensions::ToInvariantFixedPointString(c.number), c.text) << c.text;
  }
  // The smallest double is about 4.94e-324, so its first digit other than zero stands at decimal
  // place 324. That gives 323 zeros followed by 15 significant digits.
  EXPECT_EQ(PlixExtensions::ToInvariantFixedPointString(std::numeric_limits<double>::denorm_min()),
            "0." + std::string(323, '0') + "494065645841247");
}

TEST_F(ExtensionsTest, FixedPointTextOfFloatsKeepsSevenDigits) {
  struct Case {
    float number;
    const char* text;
  };
  // 16777217 has no float of its own and is stored as 16777216. Cut to seven digits, that is
  // 1677722 with one zero to fill the last place, hence 16777220.
  for (auto c : {Case{0.1f, "0.1"}, Case{0.25f, "0.25"}, Case{1e-8f, "0.00000001"}, Case{16777217.0f, "16777220"},
                 Case{3.14159265f, "3.141593"}, Case{-100.0f, "-100"}}) {
    EXPECT_EQ(PlixExtensions::ToInvariantFixedPointString(c.number), c.text) << c.text;
  }
}

TEST_F(ExtensionsTest, TheNumberTextsFollowTheDecimalPattern) {
  const auto& pattern = PlixExtensions::formatDecimalPart;
  // Two characters for "0." and 339 optional places make 341.
  EXPECT_EQ(pattern.size(), 341u);
  EXPECT_EQ(pattern, "0." + std::string(339, '#'));

  // One integer digit below one, and never more decimals than the pattern has places.
  struct Case {
    const char* what;
    std::string text;
    std::size_t decimals;
  };
  // Counts the characters after the point, and gives 0 for a text without one. For "0.5" the size
  // is 3 and the point is at 1, so the result is 3 - 1 - 1 = 1.
  auto DecimalsOf = [](const std::string& text) {
    auto point = text.find('.');
    return point == std::string::npos ? 0 : text.size() - point - 1;
  };
  // The smallest float is about 1.401298e-45, which is 44 zeros and seven digits, or 51 decimals.
  // The smallest double needs 323 + 15 = 338, one fewer than the 339 places of the pattern.
  for (const auto& c :
       {Case{"a half", PlixExtensions::ToInvariantFixedPointString(0.5), 1},
        Case{"a float half", PlixExtensions::ToInvariantFixedPointString(-0.5f), 1},
        Case{"the smallest float", PlixExtensions::ToInvariantFixedPointString(1e-45f), 51},
        Case{"the smallest double",
             PlixExtensions::ToInvariantFixedPointString(std::numeric_limits<double>::denorm_min()), 338}}) {
    EXPECT_EQ(DecimalsOf(c.text), c.decimals) << c.what;
    EXPECT_LE(DecimalsOf(c.text), pattern.size() - 2) << c.what;
    // The sign has to go first, or the integer part of "-0.5" would read "-0" and not match.
    auto magnitude = c.text.substr(c.text.front() == '-' ? 1 : 0);
    EXPECT_EQ(magnitude.substr(0, magnitude.find('.')), "0") << c.what;
  }
}

TEST_F(ExtensionsTest, ParsesInvariantNumbersAndLogsTheRest) {
  // The capture must exist before the first parse, since the test also asserts that good input
  // logs nothing.
  testing_support::LogCapture log;
  EXPECT_EQ(PlixExtensions::FromInvariantStringToDouble("2.5"), 2.5);
  EXPECT_EQ(PlixExtensions::FromInvariantStringToDouble("-1e3"), -1000.0);
  EXPECT_TRUE(log.lines().empty());
  // A comma is not taken as a decimal separator, nor is the text cut to 2. The whole input is
  // refused, the result is 0 and one error is logged, so only the log tells a refused text from a
  // real zero.
  EXPECT_EQ(PlixExtensions::FromInvariantStringToDouble("2,5"), 0.0);
  ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test. The
  // exception text that follows may differ between platforms and is left open.
  EXPECT_EQ(
      log.texts(engine::LogLevel::Error)[0].rfind("FromInvariantStringToDouble Error. String: 2,5, Exception ", 0), 0u);
}

TEST_F(ExtensionsTest, PercentagesHaveTwoDecimalsAndInvariantSeparators) {
  struct Case {
    float ratio;
    const char* text;
  };
  // The ratio is multiplied by 100 and rounded to two decimals, with commas between thousands:
  // 12.3456 gives 1,234.56.
  for (auto c : {Case{0.125f, "12.50 %"}, Case{1, "100.00 %"}, Case{0, "0.00 %"}, Case{-0.5f, "-50.00 %"},
                 Case{12.3456f, "1,234.56 %"}}) {
    EXPECT_EQ(PlixExtensions::ToPercentage(c.ratio), c.text);
  }
}

TEST(Extensions, TimeSpansStartAtTheirLargestUnitAboveZero) {
  struct Case {
    std::chrono::milliseconds span;
    const char* text;
  };
  // Leading units that are zero are left out, but every unit below the first one shown stays, even
  // at zero: 90000 s is 86400 + 3600, so it reads 1 d 1 h 0 m 0 s. Part seconds are cut off, which
  // turns 1999 ms into 1 s.
  for (auto c : {Case{3661s, "1 h 1 m 1 s"}, Case{59s, "59 s"}, Case{90000s, "1 d 1 h 0 m 0 s"}, Case{90s, "1 m 30 s"},
                 Case{0s, "0 s"}, Case{1999ms, "1 s"}, Case{3600s, "1 h 0 m 0 s"}}) {
    EXPECT_EQ(PlixExtensions::GetFormettedTimeSpan(c.span), c.text);
  }
}

TEST(Extensions, TimerTextRoundsTheSecondsUp) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Rounding up comes before the split into units. 59.01 becomes 60 and so reads 1 m 0 s, not 60
  // s.
  for (auto c : {Case{0.2f, "1 s"}, Case{0, "0 s"}, Case{59.01f, "1 m 0 s"}, Case{3599.5f, "1 h 0 m 0 s"}}) {
    EXPECT_EQ(PlixExtensions::GetTimerText(c.seconds), c.text);
  }
}

TEST(Extensions, TextHelpers) {
  EXPECT_EQ(PlixExtensions::ToAlphanumericUnderscore("a-b c_1"), "abc_1");
  EXPECT_EQ(PlixExtensions::ToAlphanumericUnderscore("Get X3 Diamonds!"), "GetX3Diamonds");
  // Characters outside the ASCII letters, digits and underscore are dropped, not replaced, so
  // different inputs can give the same result and some give an empty one.
  EXPECT_EQ(PlixExtensions::ToAlphanumericUnderscore("çay"), "ay");
  EXPECT_EQ(PlixExtensions::ToAlphanumericUnderscore("-- !"), "");

  EXPECT_TRUE(PlixExtensions::IsValidBundleIndentifierElement("com"));
  EXPECT_TRUE(PlixExtensions::IsValidBundleIndentifierElement("my-app_2"));
  EXPECT_FALSE(PlixExtensions::IsValidBundleIndentifierElement(std::nullopt));
  EXPECT_FALSE(PlixExtensions::IsValidBundleIndentifierElement(""));
  EXPECT_FALSE(PlixExtensions::IsValidBundleIndentifierElement("my app"));
  EXPECT_FALSE(PlixExtensions::IsValidBundleIndentifierElement("app\t"));
}

TEST(Extensions, ToDateTimeCountsMillisecondsFromTheUnixEpoch) {
  EXPECT_EQ(PlixExtensions::ToDateTime(0), engine::UtcTime{});
  // The odd 123 at the end shows that the milliseconds survive the round trip.
  EXPECT_EQ(engine::ToUnixMilliseconds(PlixExtensions::ToDateTime(1700000000123)), 1700000000123);
}

TEST(Extensions, SceneTreeHelpers) {
  testing_support::TestWorld tw;
  auto& world = tw.world();
  auto* group = world.CreateGameObject("Group");
  for (float x : {1.0f, 3.0f, 8.0f}) world.CreateGameObject("Child", group)->transform().localPosition = {x, 2, 0};
  group->transform().localPosition = {10, 0, 0};
  // The centre is the mean of the children's world positions: (1 + 3 + 8) / 3 = 4, plus 10 for the
  // group, gives 14. The midpoint of the extremes would have given 14.5.
  EXPECT_EQ(PlixExtensions::GetGroupCenterPosition(group->transform()), (engine::Vector3{14, 2, 0}));
  // Without children there is no mean and the result is not a number, so callers have to check for
  // an empty group themselves.
  EXPECT_TRUE(std::isnan(PlixExtensions::GetGroupCenterPosition(world.CreateGameObject("Empty")->transform()).x));

  // Each axis is limited on its own: 5 drops to 1, -5 rises to 0, and on the third axis the lower
  // bound 1 beats the upper bound 0.
  EXPECT_EQ(PlixExtensions::Clip(engine::Vector3{5, -5, 0.5f}, {0, 0, 1}, {1, 1, 0}), (engine::Vector3{1, 0, 1}))
      << "the lower bound wins where the bounds cross";

  auto* destination = world.CreateGameObject("Destination");
  destination->transform().localPosition = {-5, 0, 0};
  PlixExtensions::TransferAllChildren(group->transform(), destination->transform());
  EXPECT_EQ(group->transform().childCount(), 0u);
  ASSERT_EQ(destination->transform().childCount(), 3u);
  // The last child stood at 10 + 8 = 18 in the world and still does under its new parent at -5.
  // Had the move kept local positions, it would now be at 3.
  EXPECT_EQ(destination->transform().GetChild(2)->position(), (engine::Vector3{18, 2, 0}));

  PlixExtensions::DestroyAllChildren(destination->transform());
  EXPECT_EQ(destination->transform().childCount(), 3u) << "destroyed at the end of the frame";
  tw.Step();
  EXPECT_EQ(destination->transform().childCount(), 0u);
}

TEST(Extensions, DestroyAllChildrenImmediateTakesTheDirectChildrenAtOnce) {
  // Records the names of destroyed objects in the order they go. The list pointer must be set
  // before the object is destroyed, because OnDestroy writes through it without a check.
  struct Watch : engine::Component {
    std::vector<std::string>* gone = nullptr;
    void OnDestroy() override { gone->push_back(gameObject().name()); }
  };
  testing_support::TestWorld tw;
  std::vector<std::string> gone;
  auto* parent = tw.world().CreateGameObject("Parent");
  for (const char* name : {"A", "B"}) tw.world().CreateGameObject(name, parent)->AddComponent<Watch>()->gone = &gone;
  auto* b = &parent->transform().GetChild(1)->gameObject();
  tw.world().CreateGameObject("Grandchild", b)->AddComponent<Watch>()->gone = &gone;
  auto* keeper = tw.world().CreateGameObject("Keeper");

  PlixExtensions::DestroyAllChildrenImmediate(parent->transform());
  EXPECT_EQ(parent->transform().childCount(), 0u);
  // Only A and B are direct children, but destroying B takes its own child along, after B itself
  // has been told.
  EXPECT_EQ(gone, (std::vector<std::string>{"A", "B", "Grandchild"}));
  EXPECT_EQ(tw.world().Find("Grandchild"), nullptr);
  tw.Step();
  // A further frame must not report an object a second time.
  EXPECT_EQ(gone.size(), 3u);
  EXPECT_EQ(tw.world().Find("Keeper"), keeper);
  EXPECT_EQ(tw.world().Find("Parent"), parent);
}

TEST(Extensions, ToTextureFillsEveryPixelWithTheColour) {
  testing_support::TestWorld tw;
  struct Case {
    const char* what;
    engine::Color color;
    int width;
    int height;
  };
  for (const auto& c : {Case{"one red pixel", {1, 0, 0, 1}, 1, 1}, Case{"a wide clear strip", {0, 0, 0, 0}, 16, 2},
                        Case{"a tall half-white bar", {1, 1, 1, 0.2f}, 3, 40}}) {
    auto texture = PlixExtensions::ToTexture(c.color, c.width, c.height);
    ASSERT_NE(texture, nullptr) << c.what;
    EXPECT_EQ(texture->width, c.width) << c.what;
    EXPECT_EQ(texture->height, c.height) << c.what;
    // Four bytes per pixel, so the 3 by 40 bar has 480. This is an ASSERT because the loops below
    // read the pixels.
    ASSERT_EQ(texture->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4)) << c.what;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        auto pixel = texture->GetPixel(x, y);
        // A channel stored in one byte moves in steps of 1/255, so rounding can be off by half a
        // step at most.
        EXPECT_NEAR(pixel.r, c.color.r, 0.5 / 255) << c.what;
        EXPECT_NEAR(pixel.a, c.color.a, 0.5 / 255) << c.what;
      }
    }
  }
  EXPECT_EQ(PlixExtensions::ToTexture({}, 0, 4), nullptr);
  EXPECT_TRUE(tw.log().Contains("ToTexture: a texture has 1 to 8192 pixels a side, not 0 by 4"));
}

TEST(Extensions, HasParameterMatchesTheNameAndTheType) {
  using Type = engine::AnimatorControllerParameterType;
  testing_support::TestWorld tw;
  auto* animator = tw.world().CreateGameObject("Judge")->AddComponent<engine::Animator>();
  EXPECT_FALSE(PlixExtensions::HasParameter(*animator, "Talking", Type::Trigger)) << "no controller";
  animator->runtimeAnimatorController = std::make_shared<engine::RuntimeAnimatorController>(
      "Judge", std::vector<engine::AnimatorControllerParameter>{
                   {"Talking", Type::Trigger}, {"Speed", Type::Float}, {"Angry", Type::Bool}, {"Mood", Type::Int}});
  struct Case {
    const char* name;
    Type type;
    bool has;
  };
  // Names are compared with their case, and a known name with another type does not count.
  for (auto c :
       {Case{"Talking", Type::Trigger, true}, Case{"Talking", Type::Bool, false}, Case{"Speed", Type::Float, true},
        Case{"Angry", Type::Bool, true}, Case{"Mood", Type::Int, true}, Case{"Mood", Type::Float, false},
        Case{"talking", Type::Trigger, false}, Case{"Walking", Type::Trigger, false}}) {
    EXPECT_EQ(PlixExtensions::HasParameter(*animator, c.name, c.type), c.has) << c.name;
  }
}

TEST(Extensions, IsPointerOverUIObjectWhenAUIElementIsUnderThePointer) {
  testing_support::TestWorld tw;
  auto* canvas = tw.world().CreateGameObject("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto* button = tw.world().CreateGameObject("Button", canvas);
  button->AddComponent<engine::ui::RectTransform>()->sizeDelta = {200, 80};
  auto* image = button->AddComponent<engine::ui::Image>();
  button->transform().localPosition = {540, 300, 0};
  struct Case {
    const char* what;
    engine::Vector2 pointer;
    bool over;
  };
  // The button is 200 by 80 around (540, 300), so it spans x from 440 to 640 and y from 260 to
  // 340. The corner (440, 260) still belongs to it, and x = 439 is the first whole position
  // outside.
  for (auto c : {Case{"on the button", {540, 300}, true}, Case{"at its corner", {440, 260}, true},
                 Case{"just beside it", {439, 300}, false}, Case{"far away", {0, 1900}, false}}) {
    tw.world().MovePointer(c.pointer);
    EXPECT_EQ(PlixExtensions::IsPointerOverUIObject(), c.over) << c.what;
  }
  tw.world().MovePointer({540, 300});
  image->raycastTarget = false;
  EXPECT_FALSE(PlixExtensions::IsPointerOverUIObject()) << "a graphic that takes no rays";
}

TEST(Extensions, GetAllChildrenFindsTheComponentsOfDirectChildren) {
  struct Marker : engine::Component {};
  testing_support::TestWorld tw;
  auto* parent = tw.world().CreateGameObject("Parent");
  auto* a = tw.world().CreateGameObject("A", parent)->AddComponent<Marker>();
  tw.world().CreateGameObject("Plain", parent);
  auto* b = tw.world().CreateGameObject("B", parent)->AddComponent<Marker>();
  tw.world().CreateGameObject("Grandchild", &b->gameObject())->AddComponent<Marker>();
  // The plain child is skipped and the grandchild's marker is not looked for, while the results
  // keep the order of the children.
  EXPECT_EQ(PlixExtensions::GetAllChildren<Marker>(parent->transform()), (std::vector<Marker*>{a, b}));
}

TEST(Extensions, GetRandomDrawsEveryElementAndRefusesAnEmptyList) {
  testing_support::TestWorld tw;
  std::vector<int> list{4, 5, 6};
  std::set<int> seen;
  // With even draws, the chance that 200 of them miss one of three elements is about 3 *
  // (2/3)^200, far too small to make the test flaky.
  for (int i = 0; i < 200; ++i) seen.insert(PlixExtensions::GetRandom(list));
  EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
  EXPECT_THROW(PlixExtensions::GetRandom(std::vector<int>{}), std::out_of_range);
}

TEST(CollectionExtensions, ListHelpers) {
  std::vector<std::string> list{"a", "b", "c"};
  auto copy = PlixCollectionExtensions::Clone(list);
  copy.push_back("d");
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(PlixCollectionExtensions::Contains(list, std::string("b")));
  EXPECT_FALSE(PlixCollectionExtensions::Contains(list, std::string("z")));
  // Given a list, Contains asks for every element in any order, and an empty list is therefore
  // contained.
  EXPECT_TRUE(PlixCollectionExtensions::Contains(list, std::vector<std::string>{"c", "a"}));
  EXPECT_FALSE(PlixCollectionExtensions::Contains(list, std::vector<std::string>{"a", "z"}));
  EXPECT_TRUE(PlixCollectionExtensions::Contains(list, std::vector<std::string>{}));
  EXPECT_EQ(PlixCollectionExtensions::IndexOf(std::vector<int>{7, 8, 7}, 7), 0);
  EXPECT_EQ(PlixCollectionExtensions::IndexOf(std::vector<int>{7, 8, 7}, 9), -1);
}

TEST(CollectionExtensions, ShuffleKeepsTheElementsAndReachesOtherOrders) {
  std::vector<int> original{1, 2, 3, 4, 5, 6};
  std::set<std::vector<int>> orders;
  // Six elements have 720 orders, so 50 fair shuffles give far more than the 10 different ones
  // asked for below. Each round starts from a new copy, so the orders do not build on one another.
  for (int i = 0; i < 50; ++i) {
    auto list = original;
    PlixCollectionExtensions::Shuffle(list);
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), original.begin()));
    orders.insert(list);
  }
  EXPECT_GT(orders.size(), 10u);
  std::vector<int> one{9};
  PlixCollectionExtensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{9});
}

}  // namespace
}  // namespace plix_test
