#include "app/text_front_end.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>

#include "engine/ui/builder.h"
#include "engine/ui/elements.h"
#include "engine/ui/query.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine::ui;

// The front end's terminal: a pipe for what is typed, a memory stream for what is printed.
struct Terminal {
  Terminal() {
    output = open_memstream(&buffer, &size);
    if (pipe(fds) != 0) ADD_FAILURE() << "no pipe";
  }
  ~Terminal() {
    std::fclose(output);
    std::free(buffer);
    close(fds[0]);
    close(fds[1]);
  }
  std::string Printed() {
    std::fflush(output);
    return std::string(buffer, size);
  }
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* output = nullptr;
  int fds[2]{};
};

class TextFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* canvas = t.world().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    t.world().CreateGameObject("Title", canvas)->AddComponent<Text>()->text = "Welcome, <b>judge</b>";
    auto* start = t.world().CreateGameObject("StartButton", canvas);
    start->AddComponent<Button>()->onClick().AddListener([this] { ++taps; });
    t.world().CreateGameObject("Caption", start)->AddComponent<Text>()->text = "Start";
    field = t.world().CreateGameObject("EmailInput", canvas)->AddComponent<InputField>();
    front = std::make_unique<app::TextFrontEnd>(terminal.fds[0], terminal.output);
  }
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
  std::string typed = "1\n9\n2\njudge@court.example\n";
  ASSERT_EQ(write(terminal.fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  front->Frame(t.world());
  EXPECT_EQ(taps, 0) << "what is typed is input of the next frame";
  EXPECT_EQ(field->text(), "");
  t.Step();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(field->text(), "judge@court.example");
  EXPECT_NE(Printed().find("no such choice"), std::string::npos);
  front->HandleLine(t.world(), "q");
  EXPECT_TRUE(t.world().quitRequested());
}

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
  std::function<void(CaseScreen&)> state;
  const char* reads;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class CaseScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CaseScreenTest, ReadsAsAPersonShouldReadIt) {
  testing_support::TestWorld t;
  CaseScreen screen(t.world());
  GetParam().state(screen);
  EXPECT_EQ(app::TextFrontEnd::Render(engine::ui::Snapshot(t.world())), GetParam().reads);
}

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

INSTANTIATE_TEST_SUITE_P(TextFrontEnd, CaseScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the screens drawn so far.
std::size_t Draws(const std::string& printed) {
  std::size_t n = 0;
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
  auto frame = [&] {
    w.Step();
    local.Frame(w.world());
  };
  local.Frame(w.world());
  ASSERT_EQ(Draws(Printed()), 0u);  // nothing to tap yet: it waits for the texts to be still
  const std::string line = "It was my pie, and I baked it.";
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
  frame();
  EXPECT_EQ(Draws(Printed()), 2u);
  EXPECT_NE(Printed().rfind("  It was my pie, and I baked it.\n  1) Hear more\n"), std::string::npos) << Printed();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(Draws(Printed()), 2u);

  // A tap that changes nothing brings the prompt back after the same pause, without a new screen.
  auto before = Printed().size();
  local.HandleLine(w.world(), "1");
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(Printed().size(), before);
  frame();
  EXPECT_EQ(Printed().substr(before), "choose> ");
  EXPECT_EQ(Draws(Printed()), 2u);
}

}  // namespace
