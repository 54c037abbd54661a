/*
 * Drives the shell of the admin panel in a test world: the tab host and its pages, the button that
 * shows and hides the panel, the frame-time counter and the expandable section. Tests build either
 * a small host through MakeHost or the whole panel through CreatePanel, then check which objects
 * are active. The fixture's page templates count their Init calls, so Inits tells when a page
 * started. ReportRoot marks the SDK as started, and whether it runs before or after MakeHost
 * decides which start path is tested.
 */
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "sdk/admin_panel/event_page.h"
#include "sdk/admin_panel/panel_widgets.h"
#include "sdk/admin_panel/sdk_pages.h"
#include "tests/sdk/admin_panel/panel_fixture.h"

namespace panel_test {
namespace {

using engine::GameObject;

// Registry keys of the three test templates. The destructor's loop has to name each key the
// constructor registers, or a template would outlive its test.
constexpr const char* kCountingPage = "Test/CountingPage";
constexpr const char* kEventsPage = "Test/EventsPage";
constexpr const char* kStepsPage = "Test/StepsPage";

// The events and steps pages, counting their starts.
class CountingEventsPage : public EventPageElement {
 public:
  // Replaces the base Init without calling it, so only the count changes and none of the base
  // page's own start work runs.
  void Init() override { ++inits; }
  int inits = 0;
};
// Being an InitStepsPageElement is what sets this page apart from CountingPage, and the tests
// below expect it to start at creation for that reason.
class CountingStepsPage : public InitStepsPageElement {
 public:
  void Init() override { ++inits; }
  int inits = 0;
};

// gtest builds a new fixture object for each test, so the templates are registered before each
// test body and taken out after it.
class ShellTest : public PanelTest {
 protected:
  ShellTest() {
    // A template is a function that builds the object under the given parent and returns it. Inits
    // later finds the counter by the component type added here.
    engine::Resources::RegisterTemplate(kCountingPage, [](engine::World& world, GameObject* parent) {
      auto* page = world.CreateGameObject("CountingPage", parent);
      page->AddComponent<CountingPage>();
      return page;
    });
    // The events and steps pages as counting pages of their own kind.
    engine::Resources::RegisterTemplate(kEventsPage, [](engine::World& world, GameObject* parent) {
      auto* page = world.CreateGameObject("EventsPage", parent);
      page->AddComponent<CountingEventsPage>();
      return page;
    });
    engine::Resources::RegisterTemplate(kStepsPage, [](engine::World& world, GameObject* parent) {
      auto* page = world.CreateGameObject("StepsPage", parent);
      page->AddComponent<CountingStepsPage>();
      return page;
    });
  }
  ~ShellTest() override {
    // The registry is static and outlives the fixture. Putting null in place of each function
    // keeps later tests from building these pages.
    for (auto path : {kCountingPage, kEventsPage, kStepsPage}) engine::Resources::RegisterTemplate(path, nullptr);
  }

  // A tab host over pages of these templates, named "A", "B", "C" ... in order.
  TabsController* MakeHost(const std::vector<std::string>& pageTemplates) {
    auto& world = tw.world();
    // The host's containers, button template and configurations are filled in after AddComponent.
    // The batch keeps the host from starting half set up, so all of them must be assigned before
    // EndBatch.
    world.BeginBatch();
    auto* canvas = engine::ui::MakeCanvas(world, "Canvas", 0);
    auto* host = engine::ui::MakeRect(*canvas, "Tabs");
    auto* row = engine::ui::MakeRect(*host, "TabRow");
    row->AddComponent<engine::ui::ToggleGroup>();
    auto* pages = engine::ui::MakeRect(*host, "Pages");
    auto* tabs = host->AddComponent<TabsController>();
    tabs->_tabContainerTransform = row->GetComponent<engine::ui::RectTransform>();
    tabs->_pageContainerTransform = pages->GetComponent<engine::ui::RectTransform>();
    tabs->_tabButtonTemplate = std::string(templates::TabButton);
    // The post-increment below gives the first configuration "A" and the third "C". The names must
    // differ, because tests look pages up with Page(name).
    char name = 'A';
    for (const auto& path : pageTemplates) {
      tabs->_tabPageConfigurations.push_back(
          std::make_shared<TabPageConfiguration>(TabPageConfiguration{path, std::string(1, name++)}));
    }
    // Callers read Pages() right after this returns, without stepping the world, so they rely on
    // the tabs being built by the end of the batch.
    world.EndBatch();
    return tabs;
  }

  // Tries the two special page types first and takes whatever is left for a CountingPage, without
  // a null check. The page therefore has to come from one of the three templates above.
  static int Inits(GameObject* page) {
    if (auto* events = page->GetComponent<CountingEventsPage>()) return events->inits;
    if (auto* steps = page->GetComponent<CountingStepsPage>()) return steps->inits;
    return page->GetComponent<CountingPage>()->inits;
  }
};

TEST_F(ShellTest, ThreeConfigurationsGiveThreeTabsWithTheFirstPageShownAndItsTabOn) {
  StartHub();
  // The same template three times still gives three separate page objects, told apart only by
  // their names.
  auto* tabs = MakeHost({kCountingPage, kCountingPage, kCountingPage});
  ASSERT_EQ(tabs->Pages().size(), 3u);
  auto toggles = tabs->_tabContainerTransform->gameObject().GetComponentsInChildren<engine::ui::Toggle>(true);
  // An assertion and not an expectation, because the lines below index into the list.
  ASSERT_EQ(toggles.size(), 3u);
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_EQ(engine::ui::CaptionOf(toggles[1]->gameObject()), "B");
  EXPECT_TRUE(tabs->Page("A")->activeSelf());
  EXPECT_FALSE(tabs->Page("B")->activeSelf());
  EXPECT_FALSE(tabs->Page("C")->activeSelf());

  // Switching tabs hides the old page and shows the new one.
  ASSERT_TRUE(engine::ui::Tap(toggles[2]->gameObject()));
  EXPECT_FALSE(tabs->Page("A")->activeSelf());
  EXPECT_TRUE(tabs->Page("C")->activeSelf());
  // Tapping the tab that is on keeps it on.
  ASSERT_TRUE(engine::ui::Tap(toggles[2]->gameObject()));
  EXPECT_TRUE(tabs->Page("C")->activeSelf());
}

TEST_F(ShellTest, NoConfigurationGivesNoTab) {
  StartHub();
  auto* tabs = MakeHost({});
  // Two frames pass first, so a tab that was added late would show up too.
  tw.Step(2);
  EXPECT_TRUE(tabs->Pages().empty());
  EXPECT_TRUE(tabs->_tabContainerTransform->gameObject().GetComponentsInChildren<engine::ui::Toggle>(true).empty());
  ReportRoot();
  // With no page to start, the host still has to reach its initialized state once the root has
  // reported.
  EXPECT_TRUE(tabs->Initialized());
}

TEST_F(ShellTest, APageWhoseTemplateIsMissingIsLeftOutWithItsTab) {
  StartHub();
  auto* tabs = MakeHost({"Test/NoSuchPage", kCountingPage});
  ASSERT_EQ(tabs->Pages().size(), 1u);
  // Letters go by configuration, not by surviving page: the missing template used up "A", so the
  // only page left is "B".
  EXPECT_EQ(tabs->Pages()[0].first, "B");
  EXPECT_TRUE(tabs->Page("B")->activeSelf()) << "the first page there is, is shown";
  EXPECT_EQ(tabs->_tabContainerTransform->gameObject().GetComponentsInChildren<engine::ui::Toggle>(true).size(), 1u);
  EXPECT_TRUE(tw.log().Contains("There is no page template Test/NoSuchPage; the tab A is left out."));
}

TEST_F(ShellTest, EventsAndStepsPagesStartAtCreationAndTheOthersOnceWhenTheSdkStarts) {
  StartHub();
  auto* tabs = MakeHost({kCountingPage, kEventsPage, kStepsPage, kCountingPage});
  // No frame has run yet, so the single starts of B and C come from creation itself, while A and D
  // wait for the SDK.
  EXPECT_EQ(Inits(tabs->Page("A")), 0);
  EXPECT_EQ(Inits(tabs->Page("B")), 1);
  EXPECT_EQ(Inits(tabs->Page("C")), 1);
  EXPECT_EQ(Inits(tabs->Page("D")), 0);
  EXPECT_FALSE(tabs->Initialized());
  tw.Step(3);
  EXPECT_EQ(Inits(tabs->Page("D")), 0) << "not before the SDK has started";

  ReportRoot();
  tw.Step(3);
  // All four now stand at 1. A and D went up from 0, and B and C were not started a second time.
  for (const char* name : {"A", "B", "C", "D"}) EXPECT_EQ(Inits(tabs->Page(name)), 1) << name;
  EXPECT_TRUE(tabs->Initialized());
}

TEST_F(ShellTest, PagesOfAHostMadeAfterTheSdkStartedStartAtOnce) {
  StartHub();
  ReportRoot();
  // The reverse order of the test above: the root has reported before the host exists. No step
  // follows, so the starts cannot depend on a later frame, and the events page must still count 1
  // and not 2.
  auto* tabs = MakeHost({kCountingPage, kEventsPage});
  EXPECT_EQ(Inits(tabs->Page("A")), 1);
  EXPECT_EQ(Inits(tabs->Page("B")), 1);
  EXPECT_TRUE(tabs->Initialized());
}

TEST_F(ShellTest, TheToggleButtonFlipsTheHiddenPanel) {
  StartHub();
  CreatePanel();
  auto* controller = AdminPanelController::Instance();
  ASSERT_NE(controller, nullptr);
  auto* parent = controller->AdminPanelParent();
  EXPECT_FALSE(parent->activeSelf()) << "hidden at start";
  // A lower bound, so adding a page to the panel does not break this test.
  EXPECT_GE(Tabs()->Pages().size(), 6u) << "its pages exist while it is hidden";
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "AdminPanelToggleButton"));
  EXPECT_TRUE(parent->activeSelf());
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "AdminPanelToggleButton"));
  EXPECT_FALSE(parent->activeSelf());
}

TEST_F(ShellTest, ASecondPanelRemovesItself) {
  StartHub();
  auto* first = CreatePanel();
  // Held through a Ref because the object is expected to be destroyed; IsAlive can be asked
  // afterwards, while a raw pointer would dangle.
  engine::Ref<GameObject> second(engine::Resources::Instantiate(templates::Canvas));
  ASSERT_TRUE(second.IsAlive());
  // The second panel is still alive right after Instantiate and gone after one step, so code that
  // creates one may see both for a moment.
  tw.Step();
  EXPECT_FALSE(second.IsAlive());
  EXPECT_EQ(AdminPanelController::Instance(), first->GetComponent<AdminPanelController>());
  EXPECT_EQ(tw.world().FindObjectsOfType<AdminPanelController>(true).size(), 1u);
}

TEST_F(ShellTest, ADragOnACanvasOfScaleTwoMovesHalfTheDelta) {
  StartHub();
  CreatePanel();
  AdminPanelController::Instance()->AdminPanelCanvas()->scaleFactor = 2;
  auto* button = tw.world().Find("AdminPanelToggleButton");
  auto* rect = button->GetComponent<engine::ui::RectTransform>();
  // A copy of the position before the drag. The button need not sit at the origin, so the checks
  // compare differences.
  auto before = rect->anchoredPosition;
  // The pointer moves by (80, -60) on screen. Divided by the scale factor of 2, that is (40, -30)
  // in canvas units, which keeps the button under the pointer.
  ASSERT_TRUE(engine::ui::Drag(*button, {100, 100}, {180, 40}));
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x - before.x, 40);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y - before.y, -30);
}

TEST_F(ShellTest, TheCounterReadsASteadyFrameTimeAndItsClickSwitchesItsTextAndDragging) {
  // A world of its own with a fixed step of 0.02 seconds, so the reading is the same on each run.
  testing_support::TestWorld steady(0.02);
  auto& world = steady.world();
  world.BeginBatch();
  auto* canvas = engine::ui::MakeCanvas(world, "Canvas", 0);
  auto* parent = engine::ui::MakeRect(*canvas, "CounterParent");
  auto* text = engine::ui::MakeText(*parent, "Counter", "");
  auto* counter = text->gameObject().AddComponent<FPSCounter>();
  counter->_fpsCounterParentRectTransform = parent->GetComponent<engine::ui::RectTransform>();
  counter->_fpsCounterText = text;
  world.EndBatch();
  // Two hundred steps make four seconds of equal frames. 0.02 seconds is 20.0 ms, and 1 / 0.02
  // gives the 50 fps in the text.
  steady.Step(200);
  EXPECT_EQ(text->text, "20.0 ms (50 fps)");

  counter->OnFpsCounterClicked();
  EXPECT_FALSE(text->enabled());
  EXPECT_FALSE(counter->FpsEnabled());
  engine::ui::PointerEventData drag;
  drag.delta = {10, 10};
  // OnDrag is called directly, so this checks the counter's own refusal and not whether the event
  // would have been routed to it.
  counter->OnDrag(drag);
  EXPECT_FLOAT_EQ(counter->_fpsCounterParentRectTransform->anchoredPosition.x, 0) << "no drag while it is off";

  counter->OnFpsCounterClicked();
  EXPECT_TRUE(text->enabled());
  counter->OnDrag(drag);
  // The same event now moves x from 0 to 10. A total of 20 would mean that the refused drag had
  // been kept and applied later.
  EXPECT_FLOAT_EQ(counter->_fpsCounterParentRectTransform->anchoredPosition.x, 10);
}

TEST_F(ShellTest, AnExpandableSectionStartsClosedAndEachClickFlipsIt) {
  auto& world = tw.world();
  world.BeginBatch();
  auto* canvas = engine::ui::MakeCanvas(world, "Canvas", 0);
  auto* content = engine::ui::MakeRect(*canvas, "Content");
  // The component sits on the canvas and not on the content it hides, so hiding the content does
  // not deactivate the section itself.
  auto* expandable = canvas->AddComponent<ExpandableUI>();
  expandable->_content = content;
  world.EndBatch();
  // Nothing has been clicked or stepped yet, so the section closed its content while starting.
  // That needs _content to be set within the batch.
  EXPECT_FALSE(content->activeSelf());
  expandable->ToggleExpand();
  EXPECT_TRUE(content->activeSelf());
  expandable->ToggleExpand();
  EXPECT_FALSE(content->activeSelf());
}

}  // namespace
}  // namespace panel_test
