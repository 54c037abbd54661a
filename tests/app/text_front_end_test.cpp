#include "app/text_front_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/ui/elements.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine::ui;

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
    output = open_memstream(&buffer, &size);
    ASSERT_EQ(pipe(fds), 0);
    front = std::make_unique<app::TextFrontEnd>(fds[0], output);
  }
  void TearDown() override {
    front.reset();
    std::fclose(output);
    std::free(buffer);
    close(fds[0]);
    close(fds[1]);
  }
  std::string Printed() {
    std::fflush(output);
    return std::string(buffer, size);
  }

  testing_support::TestWorld t;
  InputField* field = nullptr;
  int taps = 0;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* output = nullptr;
  int fds[2]{};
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
  std::string typed = "1\n9\n2\njudge@court.example\n";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  front->Frame(t.world());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(field->text(), "judge@court.example");
  EXPECT_NE(Printed().find("no such choice"), std::string::npos);
  front->HandleLine(t.world(), "q");
  EXPECT_TRUE(t.world().quitRequested());
}

}  // namespace
