/*
 * Tests what the player sees of a court dialog: text typed out character by character, bubbles and
 * answer buttons popping in and out, and interface elements sliding into place. The display tests
 * build a dialog, attach the display with its rectangles, then step through time and read scales
 * and button states at moments chosen on either side of each expected change. The typing and slide
 * tests use a bare world. Many checks depend on accumulated time, so changing one step shifts the
 * later ones.
 */
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "game/dialog/ui_system.h"
#include "game/save/save_load_system.h"
#include "game/screens/text_typing_system.h"
#include "tests/game/dialog/dialog_fixture.h"
#include "tests/support/test_world.h"

namespace {

using engine::Vector3;

struct TypingCase {
  std::string name;
  std::string text;
  std::vector<std::string> shown;  // at 0, after 0.1 s, after 0.2 s ...
};

// GoogleTest picks this up to print the parameter, so a failure shows the case name and not a dump
// of its contents.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, ShowsOneMoreWholeCharacterEachDelayAndEndsOneDelayAfterTheLast) {
  // Two frames of 0.05 s make one display delay of 0.1 s, hence the Step(2) calls.
  testing_support::TestWorld t(0.05);
  auto* label = t.world().CreateGameObject("Line")->AddComponent<engine::ui::Text>();
  auto* typing = label->gameObject().AddComponent<game::TextTypingSystem>();
  typing->displayDelayTime = 0.1f;
  // The label holds the complete line beforehand, so typing has to cut it back to the first
  // character and not merely append.
  label->text = GetParam().text;
  auto routine = typing->StartCoroutine(typing->StartTyping(GetParam().text));
  EXPECT_EQ(label->text, GetParam().shown.front());
  for (std::size_t i = 1; i < GetParam().shown.size(); ++i) {
    // The flag is checked before each new character, so it must stay true until the last one has
    // been shown.
    EXPECT_TRUE(label->typing()) << "after " << i - 1 << " delays";
    t.Step(2);
    EXPECT_EQ(label->text, GetParam().shown[i]) << "after " << i << " delays";
  }
  EXPECT_FALSE(label->typing());  // done with its last character
  // The flag and the routine end at different times: the typing mark falls with the last
  // character, while the routine lasts one more delay. Code waiting on the routine therefore
  // continues later than code watching the flag.
  EXPECT_TRUE(t.world().IsRoutineRunning(routine));
  t.Step(2);
  EXPECT_FALSE(t.world().IsRoutineRunning(routine));
}

TEST(Typing, ALineStoppedHalfWayIsNoLongerMarkedAsTyping) {
  testing_support::TestWorld t(0.05);
  auto* label = t.world().CreateGameObject("Line")->AddComponent<engine::ui::Text>();
  auto* typing = label->gameObject().AddComponent<game::TextTypingSystem>();
  typing->displayDelayTime = 0.1f;
  typing->StartCoroutine(typing->StartTyping("abcdef"));
  t.Step(2);
  ASSERT_TRUE(label->typing());
  typing->enabled(false);  // its routines stop with it
  t.Step();
  // The routine was cut off before its own last character, so the mark has to be cleared by some
  // other path than normal completion.
  EXPECT_FALSE(label->typing());
}

// The second case mixes characters of two, three and one bytes, each of which must appear whole.
// The x can directly follow \x83 in the literal because it is no hex digit and so ends the escape.
INSTANTIATE_TEST_SUITE_P(Lines, TypingTest,
                         ::testing::Values(TypingCase{"ThreeCharacters", "abc", {"a", "ab", "abc"}},
                                           TypingCase{"MultiByteCharacters",
                                                      "\xC3\xA9\xE2\x98\x83x",
                                                      {"\xC3\xA9", "\xC3\xA9\xE2\x98\x83", "\xC3\xA9\xE2\x98\x83x"}}),
                         [](const auto& info) { return info.param.name; });

TEST(Typing, AnEmptyLineEndsAtOnceAndACutCharacterIsNotSplit) {
  testing_support::TestWorld t;
  auto* label = t.world().CreateGameObject("Line")->AddComponent<engine::ui::Text>();
  auto* typing = label->gameObject().AddComponent<game::TextTypingSystem>();
  label->text = "kept";
  auto routine = typing->StartCoroutine(typing->StartTyping(""));
  // An empty line finishes within the StartCoroutine call and leaves the label's old text alone.
  EXPECT_FALSE(t.world().IsRoutineRunning(routine));
  EXPECT_EQ(label->text, "kept");
  EXPECT_FALSE(label->typing());
  // The lead byte E2 announces three bytes. If the string ends after two, the length is cut to
  // what is there; if the next byte is no continuation byte, only the lead byte counts, so the
  // following x is kept as its own character.
  EXPECT_EQ(game::Utf8CharacterLength("\xE2\x98", 0), 2u);
  EXPECT_EQ(game::Utf8CharacterLength("\xE2x", 0), 1u);
}

// The court dialog with the display's bubbles and answer area.
class DisplayTest : public game_test::DialogTest {
 protected:
  // Adds the display to the dialog's own object and wires it up by hand. All fields are set before
  // the caller steps the world, so the first frame already finds them. Everything starts at scale
  // zero, which makes any pop-in visible as a change to 1.
  void BuildWithDisplay(game::LevelAsset asset) {
    Build(std::move(asset));
    auto* canvas = &dialog->gameObject();
    display = canvas->AddComponent<game::UISystem>();
    firstBubble = engine::ui::MakeRect(*canvas, "FirstBubble")->GetComponent<engine::ui::RectTransform>();
    secondBubble = engine::ui::MakeRect(*canvas, "SecondBubble")->GetComponent<engine::ui::RectTransform>();
    area = engine::ui::MakeRect(*canvas, "AnswerArea")->GetComponent<engine::ui::RectTransform>();
    for (auto* rect : {firstBubble, secondBubble, area}) rect->transform().localScale = Vector3::zero();
    // As the scene holds them: the answers are hidden and cannot be tapped.
    first->interactable(false);
    second->interactable(false);
    display->firstDialogPopUpList = {firstBubble};
    display->secondDialogPopUpList = {secondBubble};
    display->buttonUIList = {area};
    display->dialogButtons = {first, second};
    // A short linear scaling makes the end of each pop easy to place: start time plus 0.2 s.
    display->scaleDuration = 0.2f;
    display->performEasing = engine::Ease::Linear;
    display->dialogSystem = dialog;
  }
  // One axis is enough here, since the tests and the display treat the scale as uniform.
  float Scale(engine::ui::RectTransform* rect) { return rect->transform().localScale.x; }

  game::UISystem* display = nullptr;
  engine::ui::RectTransform* firstBubble = nullptr;
  engine::ui::RectTransform* secondBubble = nullptr;
  engine::ui::RectTransform* area = nullptr;
};

TEST_F(DisplayTest, TheCaseStartPopsInTheBubblesAndTheAnswersThreeSecondsLater) {
  BuildWithDisplay(Case(2));
  // 0.6 s covers the bubbles' 0.2 s scaling but not the answers' 3 s wait. The next step brings
  // the total to 3.6 s, past 3 + 0.2.
  tw.StepSeconds(0.6);
  EXPECT_EQ(Scale(firstBubble), 1);
  EXPECT_EQ(Scale(secondBubble), 1);
  EXPECT_EQ(Scale(area), 0);
  EXPECT_FALSE(first->interactable());
  tw.StepSeconds(3);
  EXPECT_EQ(Scale(area), 1);
  EXPECT_TRUE(first->interactable());
}

TEST_F(DisplayTest, ABubbleWhoseLineIsEmptyKeepsItsScale) {
  auto asset = Case(2);
  asset.DialogsTextSetting[0].FirstCharacterText.clear();
  BuildWithDisplay(asset);
  // One half is neither the hidden nor the shown scale, so any pop in either direction would alter
  // it.
  firstBubble->transform().localScale = Vector3{0.5f, 0.5f, 0.5f};
  tw.StepSeconds(4);
  EXPECT_EQ(Scale(firstBubble), 0.5f);
  Click(1);
  // Looks in between the two stages: the old bubbles have popped out, but the new stage's have not
  // yet popped in.
  tw.StepSeconds(0.5);
  EXPECT_EQ(Scale(firstBubble), 0.5f) << "the old stage's empty line: no pop-out";
  EXPECT_EQ(Scale(secondBubble), 0);
  tw.StepSeconds(1);
  EXPECT_EQ(Scale(firstBubble), 1) << "the new stage has a first line";
}

TEST_F(DisplayTest, AfterAJudgeNowAnswerTheBubblesStayHiddenAndTheAnswersReturnThreeAndAHalfSecondsLater) {
  auto asset = Case(3);
  // Only the first button of the first stage carries the flag, so the test must press that button
  // and not the second.
  asset.DialogButtonSetting[0].CanJudgeNow_FirstButton = true;
  BuildWithDisplay(asset);
  tw.StepSeconds(4);
  ASSERT_EQ(Scale(area), 1);
  first->onClick().Invoke();
  tw.StepSeconds(0.05);  // the decision, and with it the stage change
  tw.StepSeconds(0.5);
  EXPECT_EQ(Scale(area), 0);
  EXPECT_FALSE(first->interactable());
  // Together with the 0.5 s above this makes 3.4 s, just short of the 3.5 s wait. The later 0.35 s
  // brings it to 3.75 s, past the wait and the 0.2 s scaling.
  tw.StepSeconds(2.9);  // 3.4 s after the change
  EXPECT_EQ(Scale(area), 0);
  EXPECT_EQ(Scale(firstBubble), 0);
  tw.StepSeconds(0.35);
  EXPECT_EQ(Scale(area), 1);
  EXPECT_TRUE(first->interactable());
  EXPECT_EQ(Scale(firstBubble), 0);
  EXPECT_EQ(Scale(secondBubble), 0);
}

TEST_F(DisplayTest, TheVerdictHidesEverythingAndTheStartButtonStartsALaterCase) {
  // The save system has to exist before its data is touched, and the level is set before the
  // dialog is built. With level 2 the case does not open by itself, which the zero scale after one
  // second shows.
  CreateSaveSystem();
  game::SLS::Data().Game.Level.Value(2);
  BuildWithDisplay(Case(1));
  auto* panel = engine::ui::MakePanel(dialog->gameObject(), "MenuPanel");
  display->mainMenuPanel = panel;
  display->startButton = engine::ui::MakeButton(*panel, "StartButton", "Start");
  tw.StepSeconds(1);
  EXPECT_EQ(Scale(firstBubble), 0);
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "Start"));
  EXPECT_FALSE(panel->activeSelf());
  // Waits until the answers are in place before clicking. Case(1) has a single stage, so this
  // answer leads to the verdict and no new bubbles follow.
  tw.StepSeconds(3.5);
  Click(1);
  tw.StepSeconds(0.5);
  EXPECT_EQ(Scale(firstBubble), 0);
  EXPECT_EQ(Scale(area), 0);
  EXPECT_FALSE(first->interactable());
}

TEST(UIDisplay, ElementsArePushedAwayFromTheMiddleAndSlideBackAtTheStart) {
  testing_support::TestWorld t;
  auto* cameraObject = t.world().CreateGameObject("Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
  // Positions are fractions of the screen width, so 0.2 and 0.8 fall on either side of the middle
  // whatever the screen size.
  auto width = static_cast<float>(engine::Screen::width());
  auto* left = engine::ui::MakeRect(*canvas, "Left");
  left->transform().position({width * 0.2f, 100, 0});
  auto* right = engine::ui::MakeRect(*canvas, "Right");
  right->transform().position({width * 0.8f, 100, 0});
  // The fields are filled inside the batch because the display shifts its elements as soon as the
  // batch closes; the positions are checked below without a single step.
  t.world().BeginBatch();
  auto* slides = canvas->AddComponent<game::UIDisplaySystem>();
  slides->_positionShift = 300;
  slides->_mainCamera = camera;
  slides->_uiObjectsArr = std::vector<engine::Ref<engine::GameObject>>{left, right};
  t.world().EndBatch();
  // The direction depends on the side: the left element moves 300 further left, the right one 300
  // further right, and the height stays the same.
  EXPECT_FLOAT_EQ(left->transform().position().x, width * 0.2f - 300);
  EXPECT_FLOAT_EQ(right->transform().position().x, width * 0.8f + 300);
  EXPECT_EQ(right->transform().position().y, 100);
  slides->IOnLevelStart();
  // Long enough for the slide to have finished, so both elements must be exactly back where they
  // were placed.
  t.StepSeconds(1.8);
  EXPECT_FLOAT_EQ(left->transform().position().x, width * 0.2f);
  EXPECT_FLOAT_EQ(right->transform().position().x, width * 0.8f);
}

TEST(UIDisplay, AMissingArrayIsAnErrorNamingTheObjects) {
  testing_support::TestWorld t;
  // Without a batch the component starts up during AddComponent, with its array still unset, so
  // the error is in the log before any frame runs.
  t.world().CreateGameObject("Slides")->AddComponent<game::UIDisplaySystem>();
  EXPECT_TRUE(t.log().Contains("'objects'"));
}

}  // namespace
