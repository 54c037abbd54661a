/*
 * Drives single UI widgets on a canvas of their own: a segmented progress bar, a growing grid, an
 * in-game rewarded ad button, a pressed-icon helper and some first-frame animations.
 * ComponentsTest builds the widgets and holds the scripted ad module. The tests call StartUI
 * first, then add components and step a frame where a component sets itself up or finishes its
 * work in one. The ad tests raise callbacks through the ad module and read the outcome from the
 * game state and the recorded events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/modules/ui/ui_ingame_rewarded_ad_button.h"
#include "sdk/modules/ui/ui_layout_widgets.h"
#include "sdk/modules/ui/ui_level_progress.h"
#include "sdk/modules/ui/ui_popups.h"
#include "sdk/modules/ui/ui_widget_templates.h"
#include "tests/sdk/ui/screens_fixture.h"

namespace ui_test {
namespace {

using plix::core::GameEventType;
using plix::core::GameState;
using plix::modules::ui::UIButtonIconPosition;
using plix::modules::ui::UIIngameRewardedAdButton;
using plix::modules::ui::UILevelProgressSegmented;
using plix::modules::ui::VerticalGrowingGrid;

// Components made on a canvas of their own, over the UI module and a scripted ad module.
class ComponentsTest : public UiModuleTest {
 protected:
  ComponentsTest() { plix::modules::ui::RegisterWidgetTemplates(); }

  // The canvas is made on first use and kept, so widgets built in one test share it.
  engine::GameObject& Canvas() {
    if (!canvas_) canvas_ = engine::ui::MakeCanvas(tw.world(), "ComponentsCanvas", 10);
    return *canvas_;
  }

  // The bar finds its separator template by path, which needs the registration done in the
  // constructor. The given width goes to the separator container, not to the bar's own rect.
  UILevelProgressSegmented* MakeSegmentedBar(float width) {
    auto* object = engine::ui::MakeRect(Canvas(), "SegmentedProgress");
    auto* bar = object->AddComponent<UILevelProgressSegmented>();
    bar->seperatorTemplate = std::string(plix::modules::ui::SeparatorTemplatePath);
    bar->seperatorContainer = engine::ui::MakeRect(*object, "Separators")->GetComponent<engine::ui::RectTransform>();
    bar->seperatorContainer->sizeDelta = {width, 20};
    bar->progressImage = engine::ui::MakeImage(*object, "Progress");
    bar->nextProgressImage = engine::ui::MakeImage(*object, "NextProgress");
    return bar;
  }

  // The default context is the one for which the tests expect a skipped level; another context
  // still shows an ad but grants nothing. The click is wired here by hand, since adding the
  // component does not connect it to the button in this code.
  UIIngameRewardedAdButton* MakeAdButton(std::string context = "SkipLevel") {
    auto* button = engine::ui::MakeButton(Canvas(), "SkipLevelButton", "Skip");
    auto* component = button->gameObject().AddComponent<UIIngameRewardedAdButton>();
    component->rewardedAdContext = std::move(context);
    engine::ui::OnClick(button, component, &UIIngameRewardedAdButton::OnRewardedAdButtonClicked);
    return component;
  }

  // This initializer runs after the base fixture's constructor and before this one's body, so the
  // ad module is already bound when a test calls StartUI.
  std::shared_ptr<ScriptedAds> ads = Bind<ScriptedAds, plix::core::IAdManager>("ads");

 private:
  engine::GameObject* canvas_ = nullptr;
};

// Reads the x positions in child order. Children already marked for destruction can still hang on
// the container, so they are left out; otherwise a read straight after a second Setup could mix
// old separators with new ones.
std::vector<float> SeparatorPositions(const UILevelProgressSegmented& bar) {
  std::vector<float> xs;
  auto& container = bar.seperatorContainer->transform();
  for (std::size_t i = 0; i < container.childCount(); ++i) {
    auto& child = container.GetChild(i)->gameObject();
    if (!child.IsDestroying()) xs.push_back(child.GetComponent<engine::ui::RectTransform>()->anchoredPosition.x);
  }
  return xs;
}

TEST_F(ComponentsTest, SetupLaysTheSeparatorsAcrossTheContainer) {
  StartUI();
  auto* bar = MakeSegmentedBar(400);
  bar->Setup(1);
  EXPECT_TRUE(SeparatorPositions(*bar).empty());
  bar->SetProgressFG(1);
  // Four segments over a width of 400 are 100 wide each and need three separators, at 100, 200 and
  // 300; the single segment above needed none. Setup must also bring the foreground segment back
  // from 1 to 0.
  bar->Setup(4);
  EXPECT_EQ(SeparatorPositions(*bar), (std::vector<float>{100, 200, 300}));
  EXPECT_EQ(bar->CurrentFGSegment(), 0);
  // The positions are read again after a frame to show that the separators stay where Setup put
  // them.
  tw.Step();
  EXPECT_EQ(SeparatorPositions(*bar), (std::vector<float>{100, 200, 300}));
}

struct FillCase {
  const char* name;
  int segments;
  int segment;
  float fill;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class SegmentFillTest : public ComponentsTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SegmentFillTest, BothBarsFillUpToTheirSegmentInsideThePadding) {
  const auto& c = GetParam();
  StartUI();
  auto* bar = MakeSegmentedBar(400);
  bar->Setup(c.segments);
  bar->SetProgressFG(c.segment);
  bar->SetProgressBG(c.segment);
  EXPECT_NEAR(bar->progressImage->fillAmount, c.fill, 1e-5);
  // The next bar is held to a limit of 1 while the front bar is not: for 3 of 2 segments the front
  // expects 1.168 and this one 1.
  EXPECT_NEAR(bar->nextProgressImage->fillAmount, std::min(1.0f, c.fill), 1e-5);
}

// Three of these fit 0.166 + 0.668 * segment / segments: 0 of 5 gives 0.166, 2 of 4 gives 0.5 and
// 3 of 2 gives 1.168. By the same sum 5 of 5 would be 0.834, but a bar at its last segment is
// expected to be exactly full.
INSTANTIATE_TEST_SUITE_P(Segments, SegmentFillTest,
                         ::testing::Values(FillCase{"FiveAtZero", 5, 0, 0.166f}, FillCase{"FiveAtFive", 5, 5, 1},
                                           FillCase{"FourAtTwo", 4, 2, 0.5f}, FillCase{"TwoPastTheEnd", 2, 3, 1.168f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentsTest, IncrementsAndFillingAllMoveBothBars) {
  StartUI();
  auto* bar = MakeSegmentedBar(400);
  bar->Setup(3);
  bar->IncrementSegmentBG();
  bar->IncrementSegmentBG();
  // The background moves twice and the foreground once, so the two counters must end at 2 and 1
  // independently of each other.
  bar->IncrementSegmentFG();
  EXPECT_EQ(bar->CurrentBGSegment(), 2);
  EXPECT_EQ(bar->CurrentFGSegment(), 1);
  bar->FillAllSegments();
  EXPECT_FLOAT_EQ(bar->progressImage->fillAmount, 1);
  EXPECT_FLOAT_EQ(bar->nextProgressImage->fillAmount, 1);
}

struct GridCase {
  const char* name;
  int children;
  int columns;
  engine::Vector2 spacing;
  float cell;
  float height;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridTest : public ComponentsTest, public ::testing::WithParamInterface<GridCase> {};

// With a spacing of 30, three columns share 600 - 2 * 30 = 540, so a cell is 180 wide and high.
// Seven cells need three rows, and the height is 40 + 3 * 180 + 2 * 10 = 600. With no children the
// cell size is still worked out, but the height is the padding alone.
TEST_P(GridTest, TheGridGrowsToHoldEveryRowOfSquareCells) {
  const auto& c = GetParam();
  StartUI();
  auto* object = engine::ui::MakeRect(Canvas(), "Grid");
  object->GetComponent<engine::ui::RectTransform>()->sizeDelta = {640, 0};
  auto* grid = object->AddComponent<VerticalGrowingGrid>();
  grid->tabColumnCount = c.columns;
  grid->padding = {20, 20, 10, 30};
  grid->spacing = c.spacing;
  for (int i = 0; i < c.children; ++i) engine::ui::MakeRect(*object, "Cell" + std::to_string(i));
  // The constraint, its count, the cell size and the height are not set by the test; the grid has
  // to derive them in this frame from its column count, padding, spacing and children.
  tw.Step();
  EXPECT_EQ(grid->constraint, engine::ui::GridLayoutGroup::Constraint::FixedColumnCount);
  EXPECT_EQ(grid->constraintCount, c.columns);
  EXPECT_FLOAT_EQ(grid->cellSize.x, c.cell);
  EXPECT_FLOAT_EQ(grid->cellSize.y, c.cell);
  EXPECT_FLOAT_EQ(object->GetComponent<engine::ui::RectTransform>()->sizeDelta.y, c.height);
}

// Width 640 less 40 of padding; 40 of vertical padding.
INSTANTIATE_TEST_SUITE_P(Grids, GridTest,
                         ::testing::Values(GridCase{"SevenInThreeColumns", 7, 3, {0, 0}, 200, 40 + 3 * 200},
                                           GridCase{"SevenInThreeWithSpacing", 7, 3, {30, 10}, 180, 40 + 3 * 180 + 20},
                                           GridCase{"SixInThree", 6, 3, {0, 0}, 200, 40 + 2 * 200},
                                           GridCase{"NoChildren", 0, 3, {0, 0}, 200, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentsTest, TheIngameButtonShowsOneAdAndGrantsTheSkipAFrameAfterItClosed) {
  StartUI();
  auto* button = MakeAdButton();
  tw.Step();
  EXPECT_TRUE(Tap("SkipLevelButton"));
  // The second tap also lands on the button, yet no second ad may be shown while the first waits
  // for its dismissal.
  EXPECT_TRUE(Tap("SkipLevelButton"));
  EXPECT_EQ(ads->shown, std::vector<std::string>{"SkipLevel"});
  EXPECT_TRUE(button->WaitingForDismissal());

  // Another screen's ad does not count.
  ads->Play("ExtraCoin", true);
  tw.Step();
  EXPECT_TRUE(button->WaitingForDismissal());
  EXPECT_NE(gameState->GetCurrentState(), GameState::GameOverVictory);

  // Play raises both callbacks at once, but the grant must not happen inside them: state and
  // events are checked before and after the next frame.
  ads->Play("SkipLevel", true);
  EXPECT_NE(gameState->GetCurrentState(), GameState::GameOverVictory);
  EXPECT_TRUE(EventsOf({GameEventType::OnSkipLevelRewardApplied}).empty());
  tw.Step();
  EXPECT_EQ(gameState->GetCurrentState(), GameState::GameOverVictory);
  EXPECT_EQ(EventsOf({GameEventType::OnSkipLevelRewardApplied}).size(), 1u);
  EXPECT_FALSE(button->WaitingForDismissal());
}

TEST_F(ComponentsTest, TheIngameButtonAddsItsHandlersOnceAndTakesThemAlong) {
  StartUI();
  auto* button = MakeAdButton();
  tw.Step();
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(Tap("SkipLevelButton"));
    // An unwatched ad raises only the finished callback, which frees the button for the next round
    // without a reward.
    ads->Play("SkipLevel", false);
    tw.Step();
  }
  EXPECT_EQ(ads->shown.size(), 3u);
  // One rewarded and one finished handler remain after three rounds; adding them on each tap would
  // leave six.
  EXPECT_EQ(ads->HandlerCount(), 2u);
  // Closed without the reward: nothing was granted.
  EXPECT_TRUE(EventsOf({GameEventType::OnSkipLevelRewardApplied}).empty());
  // Destroying the button must remove both handlers, or the ad module would go on calling a
  // component that is gone.
  tw.world().Destroy(&button->gameObject());
  tw.Step();
  EXPECT_EQ(ads->HandlerCount(), 0u);
}

TEST_F(ComponentsTest, TheIngameButtonGrantsNothingForOtherContexts) {
  StartUI();
  MakeAdButton("ExtraCoin");
  tw.Step();
  EXPECT_TRUE(Tap("SkipLevelButton"));
  ads->Play("ExtraCoin", true);
  // The grant comes a frame after the ad closes, so without this step the checks below would pass
  // even if one were on its way.
  tw.Step();
  EXPECT_NE(gameState->GetCurrentState(), GameState::GameOverVictory);
  EXPECT_TRUE(EventsOf({GameEventType::OnSkipLevelRewardApplied}).empty());
}

TEST_F(ComponentsTest, TheIconMovesWhileTheButtonIsHeld) {
  StartUI();
  auto* button = engine::ui::MakeButton(Canvas(), "IconButton", "Press");
  auto* press = button->gameObject().AddComponent<UIButtonIconPosition>();
  press->iconImage = engine::ui::MakeImage(button->gameObject(), "Icon");
  press->anchoredPositionNormal = {0, 4};
  press->anchoredPositionPressed = {0, -8};
  tw.Step();
  // The test sets only the image, so the transform must have been looked up during the first
  // frame.
  ASSERT_NE(press->iconTransform, nullptr);
  press->OnPointerDown({});
  EXPECT_EQ(press->iconTransform->anchoredPosition, (engine::Vector2{0, -8}));
  EXPECT_TRUE(press->ButtonPressed());
  press->OnPointerUp({});
  EXPECT_EQ(press->iconTransform->anchoredPosition, (engine::Vector2{0, 4}));
  // A release without a press moves nothing.
  press->iconTransform->anchoredPosition = {5, 5};
  // The icon was put at {5, 5}, which is neither the normal nor the pressed position, so a move to
  // either would show.
  press->OnPointerUp({});
  EXPECT_EQ(press->iconTransform->anchoredPosition, (engine::Vector2{5, 5}));
}

TEST_F(ComponentsTest, TheRateUsAnimationsAndTheTapMarkerSetThemselvesUpOnTheirFirstFrame) {
  StartUI();
  auto* popup = engine::ui::MakeRect(Canvas(), "Feedback");
  auto* animations = popup->AddComponent<plix::modules::ui::UIRateUsFeeedbackPopupAnimations>();
  animations->iconTransform = engine::ui::MakeRect(*popup, "Icon")->GetComponent<engine::ui::RectTransform>();
  animations->okButtonTransform = engine::ui::MakeRect(*popup, "Ok")->GetComponent<engine::ui::RectTransform>();
  // Both scales start at zero so that the later check for one can pass only if the first frame
  // changed them.
  animations->iconTransform->transform().localScale = {0, 0, 0};
  animations->okButtonTransform->transform().localScale = {0, 0, 0};
  auto* marker = engine::ui::MakeText(Canvas(), "TapToPlay", "Tap to play")
                     ->gameObject()
                     .AddComponent<plix::modules::ui::UITapToPlayAnimation>();
  // The position is set before the first frame because that is when the marker takes its start
  // position.
  marker->transform().localPosition = {3, 4, 0};
  tw.Step();
  EXPECT_EQ(animations->iconTransform->transform().localScale, engine::Vector3::one());
  EXPECT_EQ(animations->okButtonTransform->transform().localScale, engine::Vector3::one());
  EXPECT_EQ(marker->startPos, (engine::Vector3{3, 4, 0}));
  EXPECT_EQ(marker->rectT, marker->gameObject().GetComponent<engine::ui::RectTransform>());
}

}  // namespace
}  // namespace ui_test
