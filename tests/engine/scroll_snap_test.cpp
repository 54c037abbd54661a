/*
 * Builds a paged view with one toggle per page in a small test world, then reads back the current
 * page, which pages are active, which toggles are on and which page changes were announced. Each
 * fixture case calls Build first, because the view and its listener do not exist before that.
 * Calls made before the first Step act on a view that has not started yet, and later ones on a
 * running view.
 */
#include "engine/ui/scroll_snap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/builder.h"
#include "engine/ui/elements.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine::ui;

// A view of three pages with an indicator toggle for each.
class ScrollSnapTest : public ::testing::Test {
 protected:
  void Build(int startingScreen) {
    auto* canvas = MakeCanvas(t.world(), "Canvas", 0);
    auto* view = MakeRect(*canvas, "View");
    snap = view->AddComponent<HorizontalScrollSnap>();
    snap->StartingScreen = startingScreen;
    auto* ticks = MakeRect(*canvas, "Ticks");
    group = ticks->AddComponent<ToggleGroup>();
    snap->Pagination = ticks;
    for (int i = 0; i < 3; ++i) {
      indicators.push_back(MakeToggle(*ticks, "Tick", ""));
      indicators.back()->group(group);
      snap->AddChild(*MakeRect(*view, "Page"));
    }
    snap->OnSelectionPageChangedEvent().AddListener([this](int page) { changes.push_back(page); });
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (int i = 0; i < snap->ChildCount(); ++i) shown.push_back(snap->Page(i)->activeSelf());
    return shown;
  }
  std::vector<bool> IndicatorsOn() const {
    std::vector<bool> on;
    for (auto* toggle : indicators) on.push_back(toggle->isOn());
    return on;
  }

  testing_support::TestWorld t;
  HorizontalScrollSnap* snap = nullptr;
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> indicators;
  std::vector<int> changes;
};

TEST_F(ScrollSnapTest, StartsOnItsStartingPageWithOnlyThatPageInView) {
  Build(1);
  EXPECT_EQ(snap->CurrentPage(), 1);
  t.Step();
  EXPECT_EQ(snap->CurrentPage(), 1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(IndicatorsOn(), (std::vector<bool>{false, true, false}));
}

TEST_F(ScrollSnapTest, GoingToAPageBeforeTheFirstFrameMakesItTheStartingPage) {
  Build(0);
  snap->GoToScreen(2);
  EXPECT_EQ(snap->StartingScreen, 2);
  t.Step();
  EXPECT_EQ(snap->CurrentPage(), 2);
  EXPECT_EQ(changes, (std::vector<int>{2}));
}

TEST_F(ScrollSnapTest, PagesAreClampedAndOnlyChangesAreAnnounced) {
  // Page 7 does not exist among three, so the view starts on the last, 2. Starting is not
  // announced; -4 goes to 0 and is announced, and asking for 0 again changes nothing, which leaves
  // a single entry.
  Build(7);
  t.Step();
  EXPECT_EQ(snap->CurrentPage(), 2);
  snap->GoToScreen(-4);
  EXPECT_EQ(snap->CurrentPage(), 0);
  snap->GoToScreen(0);
  EXPECT_EQ(changes, (std::vector<int>{0}));
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(IndicatorsOn(), (std::vector<bool>{true, false, false}));
}

// With no pages there is no last index to clamp to, so the request for 3 must still end on 0, and
// Page(0) gives null.
TEST(ScrollSnap, AViewWithoutPagesIsOnPageZero) {
  testing_support::TestWorld t;
  auto* snap = t.world().CreateGameObject("View")->AddComponent<HorizontalScrollSnap>();
  snap->GoToScreen(3);
  t.Step();
  EXPECT_EQ(snap->CurrentPage(), 0);
  EXPECT_EQ(snap->Page(0), nullptr);
}

}  // namespace
