/*
 * Checks how log calls reach listeners, message listeners and a replaceable console writer. A log
 * line goes to the writer and to the listeners, while Console::WriteLine reaches the writer alone.
 * Writer and listeners are shared by the whole program, so each test takes its own out again
 * before it ends.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

TEST(Log, ListenersGetLevelsAndTheConsoleWriterCanBeReplaced) {
  testing_support::LogCapture capture;
  std::vector<std::string> console;
  engine::Log::SetConsoleWriter([&](engine::LogLevel level, std::string_view text) {
    console.push_back(std::string(engine::LogLevelName(level)) + "|" + std::string(text));
  });
  engine::Log::Info("[TAG] info");
  engine::Log::Warning("warn");
  engine::Log::Error("err");
  engine::Console::WriteLine("plain status line");
  // The writer refers to the local vector, so it has to be removed before that vector goes out of
  // scope.
  engine::Log::SetConsoleWriter(nullptr);

  EXPECT_EQ(console,
            (std::vector<std::string>{"Info|[TAG] info", "Warning|warn", "Error|err", "Console|plain status line"}));
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);  // plain console lines are not log lines
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[2].text, "err");
}

TEST(Log, RemovedListenerHearsNothingMore) {
  int heard = 0;
  auto token = engine::Log::AddListener([&](engine::LogLevel, std::string_view) { ++heard; });
  engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
  engine::Log::Info("one");
  engine::Log::RemoveListener(token);
  engine::Log::Info("two");
  engine::Log::SetConsoleWriter(nullptr);
  EXPECT_EQ(heard, 1);
}

TEST(Log, MessageListenersHearTheKindAndTheLoggingPlace) {
  struct Heard {
    std::string condition;
    std::string trace;
    engine::LogType type;
  };
  std::vector<Heard> heard;
  auto token =
      engine::Log::AddMessageListener([&](std::string_view condition, std::string_view trace, engine::LogType type) {
        // The views do not own their text, so copies are kept for the checks after the calls.
        heard.push_back({std::string(condition), std::string(trace), type});
      });
  engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
  engine::Log::Info("info line");
  // Works out the line of the Warning call, which must therefore stay directly below.
  int line = __LINE__ + 1;
  engine::Log::Warning("warning line");
  engine::Log::Error("error line");
  engine::Console::WriteLine("plain line");
  engine::Log::RemoveListener(token);
  engine::Log::Info("not heard");
  engine::Log::SetConsoleWriter(nullptr);

  ASSERT_EQ(heard.size(), 3u) << "plain console lines are not messages";
  EXPECT_EQ(heard[0].type, engine::LogType::Log);
  EXPECT_EQ(heard[1].type, engine::LogType::Warning);
  EXPECT_EQ(heard[2].type, engine::LogType::Error);
  EXPECT_EQ(heard[1].condition, "warning line");
  // The closing bracket keeps a line number from matching as the start of a longer one.
  EXPECT_NE(heard[1].trace.find("log_test.cpp:" + std::to_string(line) + ")"), std::string::npos) << heard[1].trace;
  // TestBody is the function that the TEST macro puts this code in.
  EXPECT_NE(heard[1].trace.find("TestBody"), std::string::npos) << heard[1].trace;
  EXPECT_EQ(engine::LogTypeName(engine::LogType::Assert), "Assert");
}

}  // namespace
