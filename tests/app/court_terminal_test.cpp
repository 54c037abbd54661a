// court played in a terminal: a pseudo-terminal of a set size, read as a person would read it.

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace {

constexpr int kColumns = 64;

// Runs court in a pseudo-terminal `kColumns` wide until it ends by itself; what it printed, with the
// terminal's carriage returns taken out.
std::string PlayInATerminal(const std::vector<std::string>& args) {
  winsize size{};
  size.ws_col = kColumns;
  size.ws_row = 45;
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) return "forkpty failed";
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(COURT_EXECUTABLE)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(COURT_EXECUTABLE, argv.data());
    _exit(127);
  }
  std::string printed;
  char buffer[4096];
  while (true) {
    pollfd fd{terminal, POLLIN, 0};
    if (poll(&fd, 1, 120000) <= 0) break;  // court ends by itself long before
    auto n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the terminal closes when court has ended
    printed.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  std::erase(printed, '\r');
  return printed;
}

// The screens drawn, each from its rule to the prompt.
std::vector<std::string> Screens(const std::string& printed) {
  std::vector<std::string> screens;
  const std::string rule(60, '-');
  for (auto at = printed.find(rule); at != std::string::npos;) {
    auto next = printed.find(rule, at + rule.size());
    screens.push_back(printed.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return screens;
}

// The numbered controls of a screen, as "N) Caption".
std::set<std::string> Numbered(const std::string& screen) {
  std::set<std::string> numbered;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    auto close = line.find(") ");
    if (line.rfind("  ", 0) == 0 && close != std::string::npos && close > 2 &&
        line.find_first_not_of("0123456789", 2) == close) {
      numbered.insert(line.substr(2));
    }
  }
  return numbered;
}

// The screen's texts run together, as a person reads them across the line breaks.
std::string Read(const std::string& screen) {
  std::string read;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    auto start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    read += (read.empty() ? "" : " ") + line.substr(start);
  }
  return read;
}

const std::string kConsentText =
    "We and our partners use data from this device to see how the game is played, to make it better and to show "
    "you ads that suit you. You can change your choice at any time in the game's settings.";

bool ShowsTheConsent(const std::string& screen) { return Read(screen).find(kConsentText) != std::string::npos; }

TEST(CourtInATerminal, TheConsentScreenNumbersOnlyItsTwoButtonsKeepsTheirNumbersAndCutsNoWord) {
  testing_support::TempDir dir;
  // Long enough for the judge room beneath to bring its controls up: 3 s of game time.
  auto printed = PlayInATerminal({"--fixed-dt", "0.05", "--seconds", "3", "--data-dir", dir.File("d")});
  auto screens = Screens(printed);
  auto first = std::find_if(screens.begin(), screens.end(), ShowsTheConsent);
  ASSERT_NE(first, screens.end()) << printed;
  auto numbers = Numbered(*first);
  ASSERT_EQ(numbers.size(), 2u) << *first;
  EXPECT_EQ(numbers.begin()->substr(numbers.begin()->find(") ")), ") Accept") << *first;
  EXPECT_EQ(numbers.rbegin()->substr(numbers.rbegin()->find(") ")), ") Decline") << *first;
  // Until the run ends, 3 s later, nothing else is numbered and the two keep their numbers.
  for (auto screen = first; screen != screens.end(); ++screen) {
    EXPECT_TRUE(ShowsTheConsent(*screen)) << *screen;
    EXPECT_EQ(Numbered(*screen), numbers) << *screen;
  }
  std::istringstream lines(*first);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), static_cast<std::size_t>(kColumns)) << line;
  }
}

TEST(CourtInATerminal, TheConsentComesUpWithinTheFirstSecond) {
  testing_support::TempDir dir;
  auto printed = PlayInATerminal({"--fixed-dt", "0.05", "--seconds", "1", "--data-dir", dir.File("d")});
  auto screens = Screens(printed);
  EXPECT_NE(std::find_if(screens.begin(), screens.end(), ShowsTheConsent), screens.end()) << printed;
}

}  // namespace
