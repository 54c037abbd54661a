/*
 * Checks that entries logged through the static DebugLogWindow functions reach the installed
 * window in order, with their values, and can be cleared.
 */
#include "platform/debug_log/debug_log_window.h"

#include <gtest/gtest.h>

#include "platform/debug_log/local_debug_log_window.h"

namespace {

using standin::debug_log::DebugLogWindow;
using standin::debug_log::Entry;
using standin::debug_log::LocalDebugLogWindow;

TEST(DebugLogWindow, KeepsEveryEntryInOrderForTests) {
  auto window = std::make_shared<LocalDebugLogWindow>();
  DebugLogWindow::Set(window);
  DebugLogWindow::Log("Init", "", "Analytics", {0, 1, 0, 1});
  DebugLogWindow::Log("Level", "3", "Game", {});
  EXPECT_EQ(window->Entries(),
            (std::vector<Entry>{{"Init", "", "Analytics", {0, 1, 0, 1}}, {"Level", "3", "Game", {}}}));
  window->Clear();
  EXPECT_TRUE(window->Entries().empty());
  // Uninstalls the window, which is shared by the process, so later tests don't log into this one.
  DebugLogWindow::Set(nullptr);
  EXPECT_NE(DebugLogWindow::Get(), window);
}

}  // namespace
