/*
 * Builds the features tab and the model views by hand on a bare canvas, without the hub or the
 * panel, and checks what they draw from FakeReadings. The fixture installs the readings and three
 * small templates, and the views create their lines, backgrounds and wedges from these by path. A
 * test changes the readings and then runs or toggles a view, which shows when a value is read
 * again and when the drawn one is kept. Failures are seen through the console, which is redirected
 * for the time of the test.
 */
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "sdk/admin_panel/ml_page.h"
#include "sdk/admin_panel/panel_widgets.h"
#include "tests/sdk/admin_panel/panel_fixture.h"

namespace panel_test {
namespace {

using engine::GameObject;
using namespace engine::ui;

// The constructor registers a template under each of these paths and the destructor takes them
// back, so a new path has to be added in both places.
constexpr const char* kLine = "Test/MLLine";
constexpr const char* kBackground = "Test/MLBackground";
constexpr const char* kWedge = "Test/MLWedge";

// Collects console output in memory. Both overloads append to the same string, so single
// characters and whole pieces keep the order in which they were written.
class Lines : public engine::TextWriter {
 public:
  void Write(char c) override { text += c; }
  void Write(std::string_view t) override { text += t; }
  std::string text;
};

// The features tab and the model views on a plain canvas, with the readings the test sets.
class MLViewsTest : public ::testing::Test {
 protected:
  // The members declared below are initialised before this body runs, so the world and the
  // readings are ready for use here.
  MLViewsTest() {
    PlayerModelReadings::Set(readings);
    engine::Resources::RegisterTemplate(
        kLine, [](engine::World&, GameObject* parent) { return &MakeText(*parent, "Line", "")->gameObject(); });
    engine::Resources::RegisterTemplate(kBackground,
                                        [](engine::World&, GameObject* parent) { return MakePanel(*parent, "Row"); });
    engine::Resources::RegisterTemplate(kWedge,
                                        [](engine::World&, GameObject* parent) { return MakePanel(*parent, "Wedge"); });
    canvas = MakeCanvas(tw.world(), "Canvas", 0);
  }
  // Readings and templates are registered through static calls and would outlive the fixture. Null
  // is set for each so that the next test starts without them.
  ~MLViewsTest() override {
    PlayerModelReadings::Set(nullptr);
    for (auto path : {kLine, kBackground, kWedge}) engine::Resources::RegisterTemplate(path, nullptr);
  }

  // The fields are filled in before the batch ends. No frame is run and nothing is drawn yet: the
  // test calls Run itself.
  MLFeatures* MakeFeatures() {
    auto& world = tw.world();
    world.BeginBatch();
    auto* features = MakeRect(*canvas, "Features")->AddComponent<MLFeatures>();
    features->_container = MakeRect(features->gameObject(), "Lines")->GetComponent<RectTransform>();
    features->_debugEntryLineTemplate = kLine;
    features->_entryBackgroundTemplate = kBackground;
    world.EndBatch();
    return features;
  }

  // Works for any view type that has the fields set below. The view gets one frame before it is
  // returned, so a test can use its toggle straight away.
  template <class View>
  View* MakeView() {
    auto& world = tw.world();
    world.BeginBatch();
    auto* object = MakeRect(*canvas, "View");
    auto* view = object->AddComponent<View>();
    view->_toggle = MakeToggle(*object, "ViewToggle", "Model");
    view->_container = MakeRect(*object, "Wedges")->GetComponent<RectTransform>();
    view->_probabilityText = MakeText(*object, "Probability", "");
    view->_titleText = MakeText(*object, "Title", "");
    view->_wedgeTemplate = kWedge;
    // One colour for each of the two wedges, in drawing order: red for the probability, blue for
    // the remainder.
    view->_wedgeColors = {engine::Color{1, 0, 0, 1}, engine::Color{0, 0, 1, 1}};
    world.EndBatch();
    tw.Step();
    return view;
  }

  testing_support::TestWorld tw;
  std::shared_ptr<FakeReadings> readings = std::make_shared<FakeReadings>();
  GameObject* canvas = nullptr;
};

TEST_F(MLViewsTest, TheFeaturesAreBuiltOnceAndRebuiltOnTheSameBackgroundsAfterADismissal) {
  auto* features = MakeFeatures();
  features->Run();
  ASSERT_EQ(features->FeatureEntries().size(), 3u);
  // The value alone is coloured, and it is printed without needless decimals: 0 stays "0" and 1.5
  // stays "1.5". PlainText gives the same line without the tag.
  EXPECT_EQ(features->FeatureEntries()[0]->text, "    ScoreUpto = <color=#00ff00ff>0</color>");
  EXPECT_EQ(features->FeatureEntries()[0]->PlainText(), "    ScoreUpto = 0");
  EXPECT_EQ(features->FeatureEntries()[2]->text, "    TotalRevenueUpto = <color=#00ff00ff>1.5</color>");
  // A copy of the list, so it still holds the first backgrounds when it is compared after the
  // dismissal.
  auto backgrounds = features->FeatureEntryBackgrounds();
  ASSERT_EQ(backgrounds.size(), 3u);
  // FakeReadings counts its FeatureValue calls. An unchanged count shows that the second Run did
  // not even read the values, let alone redraw them.
  int reads = readings->reads;
  features->Run();
  EXPECT_EQ(readings->reads, reads) << "lines that exist are kept";
  EXPECT_EQ(features->FeatureEntries().size(), 3u);

  features->Dismiss();
  // A frame passes between the dismissal and the count of the children left under the background.
  tw.Step();
  EXPECT_TRUE(features->FeatureEntries().empty());
  EXPECT_EQ(backgrounds[0]->transform().childCount(), 0u);
  // Changes the second feature from 3 to 4 while no lines exist, so the new number can only come
  // from a fresh read.
  readings->values[1] = 4;
  features->Run();
  // Compares pointers: the background objects outlive the dismissal and get the new lines as
  // children.
  EXPECT_EQ(features->FeatureEntryBackgrounds(), backgrounds);
  ASSERT_EQ(features->FeatureEntries().size(), 3u);
  EXPECT_EQ(features->FeatureEntries()[1]->text, "    LevelsAttemptedUpto = <color=#00ff00ff>4</color>");
  EXPECT_EQ(&features->FeatureEntries()[1]->transform().parent()->gameObject(), backgrounds[1]);
}

TEST_F(MLViewsTest, AModelViewDrawsItsWedgesAndRedrawsFromTheCurrentValue) {
  auto* view = MakeView<APHardcoreModel>();
  ASSERT_TRUE(Tap(view->_toggle->gameObject()));
  ASSERT_EQ(view->Wedges().size(), 2u);
  auto* first = view->Wedges()[0]->GetComponent<Image>();
  auto* second = view->Wedges()[1]->GetComponent<Image>();
  // A probability of 0.25 fills the first wedge by a quarter and the second by 1 - 0.25 = 0.75.
  // The second is turned to start where the first ends: 0.25 * 360 = 90 degrees, with a negative
  // sign.
  EXPECT_FLOAT_EQ(first->fillAmount, 0.25f);
  EXPECT_FLOAT_EQ(second->fillAmount, 0.75f);
  EXPECT_EQ(first->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(view->Wedges()[0]->transform().localEulerAngles.z, 0);
  EXPECT_FLOAT_EQ(view->Wedges()[1]->transform().localEulerAngles.z, -90);
  EXPECT_EQ(view->_probabilityText->text, "0.25");
  EXPECT_EQ(view->_titleText->text, "Hardcore Probability");
  // While the view is on, its toggle can't be tapped, so it is turned off from code below. Turning
  // it off makes the toggle usable again.
  EXPECT_FALSE(view->_toggle->interactable());

  view->_toggle->isOn(false);
  tw.Step();
  EXPECT_TRUE(view->Wedges().empty());
  EXPECT_EQ(view->_container->transform().childCount(), 0u);
  EXPECT_TRUE(view->_toggle->interactable());

  // Set while the view is off, so turning it on has to evaluate the model again: 0.5 * 360 puts
  // the second wedge at -180.
  readings->hardcore = 0.5f;
  view->_toggle->isOn(true);
  ASSERT_EQ(view->Wedges().size(), 2u);
  EXPECT_FLOAT_EQ(view->Wedges()[0]->GetComponent<Image>()->fillAmount, 0.5f);
  EXPECT_FLOAT_EQ(view->Wedges()[1]->transform().localEulerAngles.z, -180);
}

TEST_F(MLViewsTest, TheDecisionModelsDrawOneOrNothing) {
  auto* tolerator = MakeView<APAdToleratorModel>();
  // A yes or no answer is drawn as a probability of 1 or 0, so a "no" leaves the first wedge empty
  // and fills the second completely.
  tolerator->_toggle->isOn(true);
  EXPECT_EQ(tolerator->_probabilityText->text, "1");
  EXPECT_EQ(tolerator->_titleText->text, "Is Ad Tolerator ?");
  auto* churner = MakeView<APSerialChurnerModel>();
  churner->_toggle->isOn(true);
  EXPECT_EQ(churner->_probabilityText->text, "0");
  EXPECT_FLOAT_EQ(churner->Wedges().at(1)->GetComponent<Image>()->fillAmount, 1);
  auto* highValue = MakeView<APHighValueModel>();
  highValue->_toggle->isOn(true);
  EXPECT_EQ(highValue->_titleText->text, "High Value Probability");
}

TEST_F(MLViewsTest, AModelThatCannotBeEvaluatedWritesItsLineAndDrawsNothing) {
  auto lines = std::make_shared<Lines>();
  // Redirected before the view is made and put back before the checks, so that the captured text
  // covers all of the work in between.
  engine::Console::SetOut(lines);
  // Only the hardcore reading honours this flag. The other readings still answer, which is why
  // both expected lines name the same model.
  readings->failing = true;
  auto* view = MakeView<APHardcoreModel>();
  view->_toggle->isOn(true);
  tw.Step();

  tw.world().BeginBatch();
  auto* models = MakeRect(*canvas, "Models")->AddComponent<MLModel>();
  models->_modelTabsParent = MakeRect(models->gameObject(), "Views");
  tw.world().EndBatch();
  models->Run();
  engine::Console::SetOut(nullptr);

  EXPECT_TRUE(view->Wedges().empty());
  EXPECT_EQ(view->_probabilityText->text, "");
  EXPECT_EQ(lines->text,
            "[Admin Panel] Error trying to get probability for Hardcore Model: no configuration\n"
            "[Admin Panel] Error trying to get probability for Hardcore Model: no configuration\n");
  EXPECT_TRUE(models->_modelTabsParent->activeSelf()) << "the views are shown all the same";
}

TEST_F(MLViewsTest, WithoutThePlayerModelModuleThereAreNoFeaturesAndNoModelIsDrawn) {
  // Undoes what the constructor set. Null readings stand for a missing module: the features tab
  // stays empty, while a model view writes a line that says so.
  PlayerModelReadings::Set(nullptr);
  auto* features = MakeFeatures();
  features->Run();
  EXPECT_TRUE(features->FeatureEntries().empty());
  auto lines = std::make_shared<Lines>();
  engine::Console::SetOut(lines);
  auto* view = MakeView<APSerialChurnerModel>();
  view->_toggle->isOn(true);
  engine::Console::SetOut(nullptr);
  EXPECT_TRUE(view->Wedges().empty());
  EXPECT_NE(lines->text.find("Serial Churner Model: there is no player-model module"), std::string::npos);
}

TEST_F(MLViewsTest, AToggleColourChangerColoursItsToggleFromItsFirstFrame) {
  tw.world().BeginBatch();
  auto* toggle = MakeToggle(*canvas, "Toggle", "");
  auto* image = toggle->gameObject().AddComponent<Image>();
  auto* changer = toggle->gameObject().AddComponent<ToggleColorChanger>();
  // The changer's own flag is set, not the toggle's. After one frame the toggle has taken it over
  // and the image has the matching colour.
  changer->_isOn = true;
  tw.world().EndBatch();
  tw.Step();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(image->color, *ParseHtmlColor("#292929"));
  // No frame is run after this, so the colour must change within the call.
  toggle->isOn(false);
  EXPECT_EQ(image->color, *ParseHtmlColor("#151515"));
}

TEST(RecordDate, IsUtcInOneInvariantFormAndDashesForUnset) {
  EXPECT_EQ(RecordDate(1769868309000), "2026-01-31 14:05:09");
  // Zero is a real time, the start of 1970 in milliseconds, and must not be taken for unset. Only
  // -1 is tried here as the unset value.
  EXPECT_EQ(RecordDate(0), "1970-01-01 00:00:00");
  EXPECT_EQ(RecordDate(-1), "---");
}

}  // namespace
}  // namespace panel_test
