/*
 * Checks the front end that shows a world's UI as lines of text with numbered controls and turns
 * typed lines into taps and field input. Render is tested alone on a snapshot; the other front end
 * tests run Frame, where drawing and taking a number also depend on frame time. The usual order is
 * to change the world, step it, then call Frame, and a tap that Frame reads reaches its button in
 * the next step. Printed text piles up in one stream, so tests compare its growth, count the rules
 * drawn or search from the end. The effects and animator triggers reported by SceneHappenings are
 * checked too.
 */
#include "app/text_front_end.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <functional>
#include <map>

#include "engine/animator.h"
#include "engine/particle_system.h"
#include "engine/ui/builder.h"
#include "engine/ui/elements.h"
#include "engine/ui/query.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine::ui;

// The front end's terminal: a pipe for what is typed, a memory stream for what is printed.
struct Terminal {
  // The stream keeps pointers to `buffer` and `size` and updates them as it is flushed or closed,
  // so a Terminal must stay where it was built.
  Terminal() {
    output = open_memstream(&buffer, &size);
    if (pipe(fds) != 0) ADD_FAILURE() << "no pipe";
  }
  ~Terminal() {
    // Closing comes before freeing, because fclose may still write to the buffer. The memory
    // belongs to the caller of open_memstream, so it has to be freed here.
    std::fclose(output);
    std::free(buffer);
    close(fds[0]);
    close(fds[1]);
  }
  std::string Printed() {
    // `buffer` and `size` are brought up to date by the flush; without it the string could lack
    // the latest output. The result holds everything printed since the start.
    std::fflush(output);
    return std::string(buffer, size);
  }
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* output = nullptr;
  // fds[0] is the read end given to the front end, and fds[1] is the end the tests write typed
  // lines to.
  int fds[2]{};
};

class TextFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* canvas = t.world().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    // The markup is there to be dropped: the screen has to read "Welcome, judge".
    t.world().CreateGameObject("Title", canvas)->AddComponent<Text>()->text = "Welcome, <b>judge</b>";
    auto* start = t.world().CreateGameObject("StartButton", canvas);
    start->AddComponent<Button>()->onClick().AddListener([this] { ++taps; });
    t.world().CreateGameObject("Caption", start)->AddComponent<Text>()->text = "Start";
    // This field has no caption, so its object name is what the screen shows, followed by [text].
    field = t.world().CreateGameObject("EmailInput", canvas)->AddComponent<InputField>();
    front = std::make_unique<app::TextFrontEnd>(terminal.fds[0], terminal.output);
  }
  // The front end was given the terminal's descriptor and stream, so it goes before they are
  // closed.
  void TearDown() override { front.reset(); }
  std::string Printed() { return terminal.Printed(); }

  testing_support::TestWorld t;
  InputField* field = nullptr;
  int taps = 0;
  Terminal terminal;
  std::unique_ptr<app::TextFrontEnd> front;
};

TEST_F(TextFrontEndTest, DrawsTextsAndNumbersTheControls) {
  front->Frame(t.world());
  EXPECT_EQ(Printed(),
            "------------------------------------------------------------\n"
            "  Welcome, judge\n"
            "  1) Start\n"
            "  2) EmailInput [text]\n"
            "choose> ");
  auto drawnOnce = Printed().size();
  front->Frame(t.world());
  EXPECT_EQ(Printed().size(), drawnOnce);  // an unchanged screen is not drawn again
}

TEST_F(TextFrontEndTest, TypedChoicesTapAndFillFields) {
  front->Frame(t.world());
  t.StepSeconds(app::TextFrontEnd::kStillSeconds);  // the player has read the choices
  // Four lines in one go: 1 taps Start, 9 matches nothing, 2 picks the email field, and the line
  // after it becomes the field's text instead of being read as a choice.
  std::string typed = "1\n9\n2\njudge@court.example\n";
  ASSERT_EQ(write(terminal.fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  front->Frame(t.world());
  EXPECT_EQ(taps, 0) << "what is typed is input of the next frame";
  EXPECT_EQ(field->text(), "");
  // The step delivers what Frame has read, so the tap and the field's text show up only now.
  t.Step();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(field->text(), "judge@court.example");
  EXPECT_NE(Printed().find("no such choice"), std::string::npos);
  front->HandleLine(t.world(), "q");
  EXPECT_TRUE(t.world().quitRequested());
}

// The same number is refused 0.25 s after the choices came up and taken at 0.30 s. The final count
// of 1 also shows that the refused line was not kept and played later.
TEST_F(TextFrontEndTest, ANumberTypedJustAfterTheChoicesChangedIsMeantForTheScreenBeforeAndIsNotTaken) {
  auto type = [this](const std::string& line) {
    ASSERT_EQ(write(terminal.fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    front->Frame(t.world());
  };
  front->Frame(t.world());  // the choices come up
  t.StepSeconds(0.25);
  type("1\n");
  EXPECT_EQ(taps, 0);
  EXPECT_NE(Printed().find("the choices have just changed: choose again\nchoose> "), std::string::npos);
  t.StepSeconds(0.05);
  type("1\n");
  t.Step();
  EXPECT_EQ(taps, 1);
}

}  // namespace

namespace {

using namespace engine::ui;
using engine::GameObject;
using engine::Vector3;

// A case scene's screen in small: two speech bubbles with their speakers, two answers (the second
// paid), and the coin counter on the canvas drawn above.
struct CaseScreen {
  explicit CaseScreen(engine::World& world) {
    auto* dialog = MakeCanvas(world, "DialogCanvas", 0);
    auto* menu = MakeCanvas(world, "MenuCanvas", 10);  // drawn above the dialog
    // The coins are created before the dialog's texts but read after them, since canvases are read
    // by their sorting order, 0 before 10, and not by creation.
    coins = MakeText(*menu, "CoinText", "120 coins");
    firstBubble = MakePanel(*dialog, "FirstBubble");
    MakeText(*firstBubble, "Speaker", "Plaintiff");
    firstLine = MakeText(*firstBubble, "Text", "He ate my pie!");
    secondBubble = MakePanel(*dialog, "SecondBubble");
    MakeText(*secondBubble, "Speaker", "Defendant");
    secondLine = MakeText(*secondBubble, "Text", "It was my pie.");
    area = MakeRect(*dialog, "AnswerArea");
    first = MakeButton(*area, "FirstAnswerButton", "Hear more");
    second = MakeButton(*area, "SecondAnswerButton", "Fine the baker");
    // The badge is a child of the button, so its text is read as part of the choice: "Fine the
    // baker (50)".
    badge = MakePanel(second->gameObject(), "SecondAnswerButtonPrice");
    MakeText(*badge, "Text", "50");
  }
  GameObject* badge;
  GameObject* firstBubble;
  GameObject* secondBubble;
  GameObject* area;
  Text* firstLine;
  Text* secondLine;
  Text* coins;
  Button* first;
  Button* second;
};

struct ScreenCase {
  const char* name;
  // Changes the freshly built screen, in which both bubbles and both answers show, into the state
  // to be read.
  std::function<void(CaseScreen&)> state;
  const char* reads;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class CaseScreenTest : public ::testing::TestWithParam<ScreenCase> {};

// Render works on a snapshot alone, so no frame is stepped and no waiting for still texts comes
// into play.
TEST_P(CaseScreenTest, ReadsAsAPersonShouldReadIt) {
  testing_support::TestWorld t;
  CaseScreen screen(t.world());
  GetParam().state(screen);
  EXPECT_EQ(app::TextFrontEnd::Render(engine::ui::Snapshot(t.world())), GetParam().reads);
}

// A zero scale hides an object with its children, just as an inactive object is not read. A screen
// left without a control to tap ends in "(nothing to tap)".
const ScreenCase kScreens[] = {
    {"BothLitigantsSpeakAndTheAnswersAreStillHidden",
     [](CaseScreen& s) { s.area->transform().localScale = Vector3::zero(); },
     "------------------------------------------------------------\n"
     "  Plaintiff\n"
     "  He ate my pie!\n"
     "  Defendant\n"
     "  It was my pie.\n"
     "  120 coins\n"
     "  (nothing to tap)\n"},
    {"APoppedOutBubbleIsNotRead",
     [](CaseScreen& s) {
       s.firstBubble->transform().localScale = Vector3::zero();
       s.area->transform().localScale = Vector3::zero();
     },
     "------------------------------------------------------------\n"
     "  Defendant\n"
     "  It was my pie.\n"
     "  120 coins\n"
     "  (nothing to tap)\n"},
    {"TheAnswersComeUpNumberedWhileALineIsStillTyping", [](CaseScreen& s) { s.secondLine->text = "It was"; },
     "------------------------------------------------------------\n"
     "  Plaintiff\n"
     "  He ate my pie!\n"
     "  Defendant\n"
     "  It was\n"
     "  1) Hear more\n"
     "  2) Fine the baker (50)\n"
     "  120 coins\n"},
    {"AnswersNotYetTappableReadAsTexts",
     [](CaseScreen& s) {
       // A button that cannot be tapped loses its number and its price is no longer joined to the
       // caption, so 50 gets a line of its own.
       s.first->interactable(false);
       s.second->interactable(false);
     },
     "------------------------------------------------------------\n"
     "  Plaintiff\n"
     "  He ate my pie!\n"
     "  Defendant\n"
     "  It was my pie.\n"
     "  Hear more\n"
     "  Fine the baker\n"
     "  50\n"
     "  120 coins\n"
     "  (nothing to tap)\n"},
    {"AnUnpaidAnswerHasNoPrice",
     [](CaseScreen& s) {
       s.second->gameObject().transform().Find("SecondAnswerButtonPrice")->gameObject().SetActive(false);
     },
     "------------------------------------------------------------\n"
     "  Plaintiff\n"
     "  He ate my pie!\n"
     "  Defendant\n"
     "  It was my pie.\n"
     "  1) Hear more\n"
     "  2) Fine the baker\n"
     "  120 coins\n"},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(TextFrontEnd, CaseScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the screens drawn so far.
std::size_t Draws(const std::string& printed) {
  std::size_t n = 0;
  // The rule is 60 dashes, but only its last five are followed by a line break, so it matches once
  // per screen.
  for (auto at = printed.find("-----\n"); at != std::string::npos; at = printed.find("-----\n", at + 1)) ++n;
  return n;
}

TEST(TextFrontEnd, ATypingLabelIsDrawnOnceItIsStillAndAChangeOfTheControlsAtOnce) {
  testing_support::TestWorld w(0.05);
  CaseScreen screen(w.world());
  screen.area->transform().localScale = Vector3::zero();
  Terminal terminal;
  auto Printed = [&terminal] { return terminal.Printed(); };
  app::TextFrontEnd local(terminal.fds[0], terminal.output);
  // The step comes first so that Frame sees the clock 0.05 s later, together with the text set
  // before the call.
  auto frame = [&] {
    w.Step();
    local.Frame(w.world());
  };
  local.Frame(w.world());
  ASSERT_EQ(Draws(Printed()), 0u);  // nothing to tap yet: it waits for the texts to be still
  const std::string line = "It was my pie, and I baked it.";
  // These 12 frames last 0.6 s, longer than the pause that counts as still, but each one changes
  // the text and so starts the wait again.
  for (std::size_t n = 1; n <= 12; ++n) {
    screen.secondLine->text = line.substr(0, n);
    frame();
  }
  EXPECT_EQ(Draws(Printed()), 0u);
  // The answers come up mid-typing: drawn at once, with the line as far as it has come.
  screen.area->transform().localScale = Vector3::one();
  screen.secondLine->text = line.substr(0, 13);
  frame();
  EXPECT_EQ(Draws(Printed()), 1u);
  EXPECT_NE(Printed().find("  It was my pie\n  1) Hear more\n"), std::string::npos) << Printed();
  for (std::size_t n = 14; n <= line.size(); ++n) {
    screen.secondLine->text = line.substr(0, n);
    frame();
  }
  EXPECT_EQ(Draws(Printed()), 1u);
  // Still for 0.3 s of frame time: 0.25 s is not enough.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(Draws(Printed()), 1u);
  // The sixth unchanged frame brings the wait to 0.3 s, and the finished line is drawn.
  frame();
  EXPECT_EQ(Draws(Printed()), 2u);
  EXPECT_NE(Printed().rfind("  It was my pie, and I baked it.\n  1) Hear more\n"), std::string::npos) << Printed();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(Draws(Printed()), 2u);

  // A tap that changes nothing brings the prompt back after the same pause, without a new screen.
  auto before = Printed().size();
  // The button has no listener, so the tap leaves the screen as it was. Five frames print nothing
  // and the sixth prints the prompt alone.
  local.HandleLine(w.world(), "1");
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(Printed().size(), before);
  frame();
  EXPECT_EQ(Printed().substr(before), "choose> ");
  EXPECT_EQ(Draws(Printed()), 2u);
}

}  // namespace

namespace {

using namespace engine::ui;

// A screen of buttons that come and go, each counting its taps.
struct Buttons {
  explicit Buttons(engine::World& world) : canvas(MakeCanvas(world, "Canvas", 0)) {}
  Button* Add(const std::string& caption) {
    auto* button = MakeButton(*canvas, caption + "Button", caption);
    // The listener keeps `this`, so a Buttons object must not be copied or moved once buttons are
    // added. An entry in `taps` appears with the first tap, which lets an empty map stand for no
    // taps at all.
    button->onClick().AddListener([this, caption] { ++taps[caption]; });
    return button;
  }
  // Shows the buttons with these captions and hides the others.
  void Show(const std::vector<std::string>& captions) {
    // The argument true includes inactive children; without it a button once hidden could not be
    // found and shown again.
    for (auto* button : canvas->GetComponentsInChildren<Button>(true)) {
      auto& object = button->gameObject();
      bool shown =
          std::any_of(captions.begin(), captions.end(), [&](auto& c) { return object.name() == c + "Button"; });
      object.SetActive(shown);
    }
  }
  GameObject* canvas;
  std::map<std::string, int> taps;
};

// One screen of a numbering case: the seconds since the screen before, the buttons shown (in reading
// order), and the number each should read with.
struct NumberedScreen {
  double after;
  std::vector<std::string> shown;
  // Runs parallel to `shown`: numbers[i] belongs to shown[i], so both need the same length.
  std::vector<int> numbers;
};

struct NumberingCase {
  const char* name;
  // The buttons are created in this order, which is what makes it the reading order on screen.
  std::vector<std::string> buttons;  // in reading order
  std::vector<NumberedScreen> screens;
};

void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class NumberingTest : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(NumberingTest, NumbersStayWithTheirControls) {
  testing_support::TestWorld w(0.05);
  Buttons buttons(w.world());
  for (const auto& caption : GetParam().buttons) buttons.Add(caption);
  Terminal terminal;
  app::TextFrontEnd front(terminal.fds[0], terminal.output);
  for (std::size_t s = 0; s < GetParam().screens.size(); ++s) {
    const auto& screen = GetParam().screens[s];
    // The step below adds another 0.05 s, so an `after` of 1.0 puts 1.05 s between two calls of
    // Frame. The front end does not see the time in between.
    if (screen.after > 0) w.StepSeconds(screen.after);
    buttons.Show(screen.shown);
    w.Step();
    front.Frame(w.world());
    for (std::size_t i = 0; i < screen.shown.size(); ++i) {
      auto* object = w.world().Find(screen.shown[i] + "Button");
      EXPECT_EQ(front.NumberOf(*object), screen.numbers[i]) << "screen " << s << ", " << screen.shown[i];
    }
  }
}

// A control keeps its number while shown and takes it back on return if it is still free. A new
// control takes the lowest number not held within the last second: in the last case Decline gets 1
// once Accept has been gone that long, so the returning Accept must take 3.
const NumberingCase kNumberings[] = {
    {"AFreshScreenReadsFromOne", {"Accept", "Decline"}, {{0, {"Accept", "Decline"}, {1, 2}}}},
    {"AControlKeepsItsNumberWhenAnotherComesUpBeforeIt",
     {"Next", "Accept", "Decline"},
     {{0, {"Accept", "Decline"}, {1, 2}}, {0.1, {"Next", "Accept", "Decline"}, {3, 1, 2}}}},
    {"AControlKeepsItsNumberWhenOneBeforeItGoes",
     {"Skins", "NoThanks", "Claim"},
     {{0, {"Skins", "NoThanks", "Claim"}, {1, 2, 3}}, {0.1, {"NoThanks", "Claim"}, {2, 3}}}},
    {"ANewControlTakesNoNumberHeldInTheLastSecond",
     {"Start", "LearnMore", "Close"},
     {{0, {"Start"}, {1}}, {0.1, {"LearnMore"}, {2}}, {0.5, {"LearnMore", "Close"}, {2, 3}}}},
    {"ANumberFreeForASecondIsTakenAgain",
     {"Start", "LearnMore", "Close"},
     {{0, {"Start"}, {1}}, {0.1, {"LearnMore"}, {2}}, {1.0, {"LearnMore", "Close"}, {2, 1}}}},
    {"AControlBackOnScreenTakesItsNumberBack",
     {"Accept", "Decline", "Back"},
     {{0, {"Accept", "Decline"}, {1, 2}}, {0.1, {"Decline"}, {2}}, {2.0, {"Accept", "Decline"}, {1, 2}}}},
    {"AControlUncoveredTakesItsNumberBackBeforeANewOneTakesAny",
     {"Next", "Starlume"},
     {{0, {"Starlume"}, {1}}, {0.1, {}, {}}, {1.5, {"Next", "Starlume"}, {2, 1}}}},
    {"AControlBackAfterItsNumberWasTakenTakesAFreeOne",
     {"Accept", "Decline", "Back"},
     {{0, {"Accept"}, {1}},
      {0.1, {"Back"}, {2}},
      {1.0, {"Back", "Decline"}, {2, 1}},
      {0.1, {"Accept", "Back"}, {3, 2}}}},
};

INSTANTIATE_TEST_SUITE_P(TextFrontEnd, NumberingTest, ::testing::ValuesIn(kNumberings),
                         [](const auto& info) { return std::string(info.param.name); });

class TypedNumberTest : public ::testing::Test {
 protected:
  TypedNumberTest() : buttons(w.world()), front(terminal.fds[0], terminal.output) {
    // The three buttons are active from the start, so a test calls Show before anything else to
    // pick the ones on screen.
    for (const auto* caption : {"Start", "LearnMore", "Skins"}) buttons.Add(caption);
  }
  void Show(const std::vector<std::string>& captions) {
    buttons.Show(captions);
    w.Step();
    front.Frame(w.world());
  }
  // Types the line; a tap it makes is input of the next frame, which is stepped too.
  void Type(const std::string& line) {
    auto typed = line + "\n";
    ASSERT_EQ(write(terminal.fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // Together with the step at the end, typing a line takes 0.1 s of frame time, which counts
    // towards how long a choice has been on screen.
    w.Step();
    front.Frame(w.world());
    w.Step();
  }
  // Members are built in the order declared here: the buttons need the world and the front end
  // needs the terminal. They are destroyed in reverse, so the front end goes before its terminal.
  testing_support::TestWorld w{0.05};
  Buttons buttons;
  Terminal terminal;
  app::TextFrontEnd front;
};

// Start held 1 until just now, so LearnMore reads as 2 and a typed 1 can reach nobody. A number
// that lost its control and one that was not given out, like 7, get different messages.
TEST_F(TypedNumberTest, ANumberWhoseControlWentAwayIsRefusedAndReachesNoOtherControl) {
  Show({"Start"});
  w.StepSeconds(1);
  // An overlay takes the screen just as the player types the number read before it.
  Show({"LearnMore"});
  // Waits until the new choices can be taken, so that the refusal of 1 is due to the missing
  // control and not to a screen that has just changed.
  w.StepSeconds(app::TextFrontEnd::kStillSeconds);
  Type("1");
  EXPECT_TRUE(buttons.taps.empty());
  EXPECT_NE(terminal.Printed().rfind("that choice has gone: choose again\nchoose> "), std::string::npos);
  Type("7");
  EXPECT_NE(terminal.Printed().rfind("no such choice\nchoose> "), std::string::npos);
  Type("2");
  EXPECT_EQ(buttons.taps["LearnMore"], 1);
}

TEST_F(TypedNumberTest, ANumberWhoseControlStaysIsTakenWhileOthersComeUp) {
  Show({"Start"});
  w.StepSeconds(1);
  Show({"Start", "Skins"});
  Type("1");  // Skins has just come up, Start has not moved
  EXPECT_EQ(buttons.taps["Start"], 1);
  // Skins has been up for about 0.15 s by now, less than the 0.3 s pause, so its number is still
  // refused. The wait belongs to the single control and not to the whole screen.
  Type("2");
  EXPECT_EQ(buttons.taps["Skins"], 0);
  EXPECT_NE(terminal.Printed().rfind("the choices have just changed: choose again\nchoose> "), std::string::npos);
}

TEST_F(TypedNumberTest, AControlThatCannotBeTappedSinceItWasDrawnIsRefused) {
  Show({"Start"});
  w.StepSeconds(1);
  // No Frame runs after this, so the terminal still shows 1) Start. The front end has to check the
  // control as it is now, not as it was drawn.
  w.world().Find("StartButton")->GetComponent<Button>()->interactable(false);
  front.HandleLine(w.world(), "1");
  EXPECT_TRUE(buttons.taps.empty());
  EXPECT_NE(terminal.Printed().rfind("that choice has gone: choose again\nchoose> "), std::string::npos);
}

}  // namespace

namespace {

using namespace engine::ui;

struct LinesCase {
  const char* name;
  std::function<void(GameObject& canvas)> build;
  // Counts the whole line with its margin: at 24 columns two spaces and "show you ads that suit",
  // 22 letters and blanks, just fit.
  int width;
  const char* reads;  // after the rule
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class LinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LinesTest, ReadAtWordBreaksAndMarkWhatIsStillComing) {
  testing_support::TestWorld t;
  auto* canvas = MakeCanvas(t.world(), "Canvas", 0);
  GetParam().build(*canvas);
  auto printed = app::TextFrontEnd::Render(Snapshot(t.world()), GetParam().width);
  // Cuts off the first line, the rule, which is the same in the other tests.
  EXPECT_EQ(printed.substr(printed.find('\n') + 1), GetParam().reads);
}

// At 12 columns the margin leaves 10, so the long id is cut after "0x3b7c4f2a". At 15 columns the
// accented line fits exactly with its 13 letters, though it takes 18 bytes; a count of bytes would
// break it too early.
const LinesCase kLines[] = {
    {"ATextWrapsBetweenWords",
     [](GameObject& c) { MakeText(c, "Consent", "We use your data to show you ads that suit you"); }, 24,
     "  We use your data to\n"
     "  show you ads that suit\n"
     "  you\n"
     "  (nothing to tap)\n"},
    {"ACaptionWrapsUnderItsFirstWord", [](GameObject& c) { MakeButton(c, "Answer", "Check the street camera first"); },
     24,
     "  1) Check the street\n"
     "     camera first\n"},
    {"AWordLongerThanTheLineIsCut", [](GameObject& c) { MakeText(c, "Id", "0x3b7c4f2a9d1e8b6c5a4f"); }, 12,
     "  0x3b7c4f2a\n"
     "  9d1e8b6c5a\n"
     "  4f\n"
     "  (nothing to tap)\n"},
    {"ALetterOfSeveralBytesTakesOneColumn",
     [](GameObject& c) { MakeText(c, "Line", "\u00abJ\u00fcrgen\u00bb d\u00e9j\u00e0 vu"); }, 15,
     "  \u00abJ\u00fcrgen\u00bb d\u00e9j\u00e0\n"
     "  vu\n"
     "  (nothing to tap)\n"},
    {"TheLinesOfATextKeepTheirBreaks", [](GameObject& c) { MakeText(c, "Question", "Second\nChance?"); }, 80,
     "  Second\n"
     "  Chance?\n"
     "  (nothing to tap)\n"},
    {"ALineStillBeingTypedIsMarkedUnfinished",
     [](GameObject& c) {
       auto* line = MakeText(c, "Line", "They have been shouti");
       // The typing state, not the text itself, adds the ellipsis, so a line that merely stops in
       // mid-word is not marked.
       line->BeginTyping();
     },
     80,
     "  They have been shouti\u2026\n"
     "  (nothing to tap)\n"},
    {"AnIconInARowReadsAsItsPictureAndTheOneColouredApartIsMarked",
     [](GameObject& c) {
       auto* row = MakeRect(c, "LevelIconRow");
       // The layout group is what makes the children read as one line instead of one line per
       // icon.
       row->AddComponent<HorizontalLayoutGroup>();
       for (int n = 1; n <= 4; ++n) {
         auto* icon = MakeImage(*row, "LevelIcon" + std::to_string(n), "LevelCircle");
         MakeText(icon->gameObject(), "Number", n == 3 ? "" : std::to_string(n));
         // The third icon has an empty number, so its picture is read instead: the last part of
         // the sprite path, split at its capitals, gives "Boss Mayor".
         if (n == 3) icon->sprite = "Game/Sprites/BossMayor";
         // One icon coloured unlike the others in its row is put in brackets, here [2].
         if (n == 2) icon->color = {1, 0.8f, 0.2f, 1};
       }
     },
     80,
     "  1 [2] (Boss Mayor) 4\n"
     "  (nothing to tap)\n"},
    {"ARowOfTextsOnPlainPicturesMarksNone",
     [](GameObject& c) {
       auto* row = MakeRect(c, "Counters");
       row->AddComponent<HorizontalLayoutGroup>();
       // These panels look alike and have texts of their own, so neither brackets nor picture
       // names are added.
       for (const char* count : {"Sent 3", "Failed 0"}) MakeText(*MakePanel(*row, count), "Text", count);
     },
     80,
     "  Sent 3 Failed 0\n"
     "  (nothing to tap)\n"},
    {"AControlWhoseCaptionIsStillTypedReadsAsATextUntilItIsDone",
     [](GameObject& c) {
       // While its caption is being typed the button counts as a text and takes no number, so the
       // second button becomes 1.
       CaptionTextOf(MakeButton(c, "FirstButton", "H")->gameObject())->BeginTyping();
       MakeButton(c, "SecondButton", "Hell");
     },
     80,
     "  H\u2026\n"
     "  1) Hell\n"},
};

INSTANTIATE_TEST_SUITE_P(TextFrontEnd, LinesTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFrontEnd, ALineIsDrawnTheMomentItHasBeenTypedOut) {
  testing_support::TestWorld w(0.05);
  CaseScreen screen(w.world());
  Terminal terminal;
  app::TextFrontEnd front(terminal.fds[0], terminal.output);
  front.Frame(w.world());
  ASSERT_EQ(Draws(terminal.Printed()), 1u);
  // The defendant's line types itself out while the plaintiff's next line starts at once.
  screen.secondLine->BeginTyping();
  const std::string line = "It was my pie.";
  // The 14 frames take 0.7 s, but the text changes in each of them and the line is still marked as
  // typing, so no new screen is drawn.
  for (std::size_t n = 1; n <= line.size(); ++n) {
    screen.secondLine->text = line.substr(0, n);
    w.Step();
    front.Frame(w.world());
  }
  EXPECT_EQ(Draws(terminal.Printed()), 1u);
  // One line ends in the same frame as another begins. Waiting for still texts would hold the
  // finished line back as long as the other types, so the end of typing has to bring a drawing by
  // itself.
  screen.secondLine->EndTyping();
  screen.firstLine->BeginTyping();
  screen.firstLine->text = "A";
  w.Step();
  front.Frame(w.world());
  EXPECT_EQ(Draws(terminal.Printed()), 2u);
  auto printed = terminal.Printed();
  EXPECT_NE(printed.rfind("  A\u2026\n  Defendant\n  It was my pie.\n"), std::string::npos) << printed;
}

}  // namespace

namespace {

using namespace engine::ui;

// A page with its tab buttons above a scroll view of 20 entries, in a terminal of 15 rows.
TEST(TextFrontEnd, AScrollViewShowsWhatFitsWithControlsToScrollAndTheTabsStay) {
  testing_support::TestWorld w(0.05);
  auto* canvas = MakeCanvas(w.world(), "AdminPanelCanvas", 0);
  auto* tabs = MakeRect(*canvas, "Tabs");
  MakeButton(*tabs, "LogTab", "Log");
  MakeButton(*tabs, "EventsTab", "Events");
  auto* viewport = MakeRect(*canvas, "EventViewport");
  auto* scroll = viewport->AddComponent<ScrollRect>();
  auto* content = MakeRect(*viewport, "EventList");
  scroll->content = content->GetComponent<RectTransform>();
  for (int n = 1; n <= 20; ++n) MakeText(*content, "Entry", "event " + std::to_string(n));
  Terminal terminal;
  // Of the 15 rows the rule, the two tabs, the two scroll lines and the prompt take 6, which
  // leaves 9 entries a page. The first page has no line for scrolling up but still shows 9.
  app::TextFrontEnd front(terminal.fds[0], terminal.output, 80, 15);
  auto frame = [&] {
    w.Step();
    front.Frame(w.world());
  };
  frame();
  auto printed = terminal.Printed();
  EXPECT_EQ(printed,
            std::string(60, '-') +
                "\n"
                "  1) Log\n"
                "  2) Events\n"
                "  event 1\n  event 2\n  event 3\n  event 4\n  event 5\n  event 6\n  event 7\n  event 8\n  event 9\n"
                "  3) [scroll down: 11 more lines]\n"
                "choose> ");
  // The scroll control has just come up, and a number typed at once would be refused as too new.
  w.StepSeconds(1);
  front.HandleLine(w.world(), "3");
  frame();
  auto second = terminal.Printed().substr(printed.size());
  // Scrolling up reads before the entries but is numbered 4, because scrolling down keeps the 3 it
  // already has.
  EXPECT_NE(second.find("  1) Log\n  2) Events\n  4) [scroll up: 9 more lines]\n  event 10\n"), std::string::npos)
      << second;
  EXPECT_NE(second.find("  event 18\n  3) [scroll down: 2 more lines]\n"), std::string::npos) << second;
  // No pause is needed before this line: 3 still stands for the control that was on the screen
  // before.
  front.HandleLine(w.world(), "3");
  frame();
  // Skips the first two outputs by their lengths, so that the missing "scroll down" is checked on
  // the last screen alone.
  auto third = terminal.Printed().substr(printed.size() + second.size());
  EXPECT_NE(third.find("  event 20\n"), std::string::npos) << third;
  EXPECT_EQ(third.find("scroll down"), std::string::npos) << third;
  // A position of 0 is the bottom of the view. Only 2 entries were left below, so the scroll stops
  // at the end instead of moving a full page.
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
}

}  // namespace

namespace {

TEST(SceneHappenings, TellsAnEffectAndAReactionOnceWhenTheyStart) {
  testing_support::TestWorld w;
  app::SceneHappenings happenings;
  auto* kick = w.world().CreateGameObject("GavelKick")->AddComponent<engine::ParticleSystem>();
  kick->Stop();  // it played on waking
  auto* baker = w.world().CreateGameObject("DogOwner")->AddComponent<engine::Animator>();
  w.Step();
  EXPECT_TRUE(happenings.Since(w.world()).empty());  // an effect not playing is not seen

  w.world().CreateGameObject("RightVerdict(Clone)")->AddComponent<engine::ParticleSystem>();  // plays on waking
  kick->Play();
  // The second Talking adds nothing to the report, while Win, another trigger on the same
  // animator, gets an entry of its own.
  baker->SetTrigger("Talking");
  baker->SetTrigger("Talking");
  baker->SetTrigger("Win");
  w.Step();
  // Effects come before animator triggers. Names are split at their capitals and lose "(Clone)",
  // so RightVerdict(Clone) reads as "Right Verdict".
  EXPECT_EQ(happenings.Since(w.world()),
            (std::vector<std::string>{"Gavel Kick", "Right Verdict", "Dog Owner: Talking", "Dog Owner: Win"}));
  // Since remembers what it has told, so a second call without a new start returns nothing.
  EXPECT_TRUE(happenings.Since(w.world()).empty());
  // Playing the effect again counts as a new start and is told again, without a step in between.
  kick->Play();
  EXPECT_EQ(happenings.Since(w.world()), (std::vector<std::string>{"Gavel Kick"}));
}

}  // namespace

namespace {

// A single text is cut by rows, not kept or dropped whole. Of 12 rows the rule, two scroll lines
// and the prompt take 4, so 8 of the 30 are shown and 22 remain.
TEST(TextFrontEnd, OfATextLongerThanTheScrollViewOnlyTheRowsInViewAreShown) {
  testing_support::TestWorld w;
  auto* canvas = engine::ui::MakeCanvas(w.world(), "Canvas", 0);
  auto* viewport = engine::ui::MakeRect(*canvas, "Viewport");
  viewport->AddComponent<engine::ui::ScrollRect>();
  std::string entry;
  // The line breaks go between the rows and not after the last one, so the text has exactly 30
  // rows.
  for (int n = 1; n <= 30; ++n) entry += (n > 1 ? "\n" : "") + std::string("row ") + std::to_string(n);
  engine::ui::MakeText(*engine::ui::MakeRect(*viewport, "Content"), "Entry", entry);
  Terminal terminal;
  app::TextFrontEnd front(terminal.fds[0], terminal.output, 80, 12);
  front.Frame(w.world());
  std::string rows;
  for (int n = 1; n <= 8; ++n) rows += "  row " + std::to_string(n) + "\n";
  EXPECT_EQ(terminal.Printed(), std::string(60, '-') + "\n" + rows + "  1) [scroll down: 22 more lines]\nchoose> ");
}

}  // namespace
