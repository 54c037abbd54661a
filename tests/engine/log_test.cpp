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

}  // namespace
