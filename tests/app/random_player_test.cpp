#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/economy/shop_save.h"
#include "tests/app/random_player/random_player.h"
#include "tests/support/test_world.h"

extern "C" char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Ended {
  // The exit code, or -1 when a signal ended it.
  int exitCode = -1;
  int signal = 0;
  bool hung = false;
  std::string output;
};

// Runs a program with its standard input from /dev/null and its output (both streams) into `outputFile`,
// waiting for it to end, or killing it as hung once `limit` has passed.
Ended RunProgram(const std::vector<std::string>& argv, const std::string& outputFile, std::chrono::seconds limit) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  Ended ended;
  int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    ended.output = "cannot start " + argv[0];
    return ended;
  }
  // The process's descriptor becomes readable when it ends.
  int ends = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd fd{ends, POLLIN, 0};
  auto limitMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
  if (ends < 0 || poll(&fd, 1, limitMs) <= 0) {
    ended.hung = true;
    kill(pid, SIGKILL);
  }
  if (ends >= 0) close(ends);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  ended.output = ReadFile(outputFile);
  return ended;
}

// The sanitizers' reports in a program's output, or "".
std::string SanitizerReport(const std::string& output) {
  for (const char* mark : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"}) {
    if (auto at = output.find(mark); at != std::string::npos) return output.substr(at > 2000 ? at - 2000 : 0, 6000);
  }
  return {};
}

// What a data folder must hold after any run: a shop save the project's reader reads, and preferences
// that `court prefs` prints as one JSON object.
void ExpectReadableStores(const std::string& data) {
  auto bytes = ReadFile(data + "/plix-game-economics-module-shop-unlocked-items.save");
  EXPECT_FALSE(bytes.empty()) << "no shop save";
  auto save = plix::economy::ReadShopSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(save.ok()) << save.error();
  auto prefs =
      RunProgram({COURT_EXECUTABLE, "prefs", "--data-dir", data}, data + "/../prefs.txt", std::chrono::seconds(60));
  ASSERT_EQ(prefs.exitCode, 0) << prefs.output;
  auto json = engine::json::Parse(prefs.output);
  ASSERT_TRUE(json.ok()) << prefs.output;
  EXPECT_TRUE(json->is_object()) << prefs.output;
}

std::string Describe(const Ended& ended) {
  if (ended.hung) return "hung (killed after its time)";
  if (ended.signal) return "ended by signal " + std::to_string(ended.signal) + " (" + strsignal(ended.signal) + ")";
  return "exit code " + std::to_string(ended.exitCode);
}

struct RemoteValues {
  const char* name;
  const char* json;
};

const RemoteValues kRemoteValues[] = {
    {"Defaults", "{}"},
    {"LosingOn", R"({"no_lose": false})"},
    {"LosingOnAndMetaOff", R"({"no_lose": false, "enable_meta": false})"},
};
// A seed, and the level saved before the run (none: a first start). A player at random takes minutes for
// a case, so the later cases and the bonus scene after the fifth are reached from a saved level.
struct Start {
  int seed;
  int savedLevel;
};
const Start kStarts[] = {{1, 0}, {2, 4}, {3, 9}};
// Three minutes of game time per seed, at the player's fixed step of 0.05 s (half a minute of real time
// or so each under the sanitizers).
constexpr const char* kGameSeconds = "180";

// Stores the preferences (texts and whole numbers) in the data folder's store.
void WritePrefs(const std::string& data, const engine::json::Json& prefs) {
  auto store = engine::SqlitePrefsStore::Open(data + "/prefs.sqlite3");
  ASSERT_TRUE(store.ok()) << store.error();
  for (const auto& [key, value] : prefs.items()) {
    if (value.is_string()) {
      (*store)->SetString(key, value.get<std::string>());
    } else {
      (*store)->SetInt(key, value.get<int>());
    }
  }
}

class RandomPlayerTest : public ::testing::TestWithParam<std::tuple<RemoteValues, Start>> {};

// court played at random through its text front end: no crash, no sanitizer report, no hang, no broken
// invariant (the player checks them as it plays), and readable stores after.
TEST_P(RandomPlayerTest, PlaysMinutesOfTheGameWithoutAFault) {
  const auto& [values, start] = GetParam();
  int seed = start.seed;
  testing_support::TempDir dir;
  auto data = dir.File("d");
  fs::create_directories(data);
  std::ofstream(data + "/remote-config.json") << values.json;
  if (start.savedLevel > 0) {
    engine::json::Json saved;
    saved["Game"]["Level"]["Value"] = start.savedLevel;
    ASSERT_NO_FATAL_FAILURE(WritePrefs(data, {{"Data", saved.dump()}}));
  }
  auto transcript = dir.File("transcript.script");
  auto ended = RunProgram({COURT_RANDOM_PLAYER_EXECUTABLE, "--seed", std::to_string(seed), "--seconds", kGameSeconds,
                           "--data-dir", data, "--transcript", transcript},
                          dir.File("output.txt"), std::chrono::seconds(240));
  auto steps = ReadFile(transcript);
  auto report = SanitizerReport(ended.output);
  ASSERT_TRUE(ended.exitCode == 0 && report.empty())
      << "seed " << seed << " with the remote values " << values.json << " and the saved level " << start.savedLevel
      << ": " << Describe(ended) << "\n"
      << (report.empty() ? ended.output.substr(ended.output.size() > 6000 ? ended.output.size() - 6000 : 0) : report)
      << "\nthe steps that led there (a script for court --ui text --fixed-dt 0.05 --script):\n"
      << steps;
  ExpectReadableStores(data);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayerTest,
                         ::testing::Combine(::testing::ValuesIn(kRemoteValues), ::testing::ValuesIn(kStarts)),
                         [](const auto& info) {
                           const auto& start = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "Seed" + std::to_string(start.seed) +
                                  (start.savedLevel ? "FromLevel" + std::to_string(start.savedLevel) : "");
                         });

// The faults the random player found, each kept as a fixture: a court script with its remote values,
// the preferences it starts from (prefs.json, texts and whole numbers) and the log lines it must show in
// order (expected-log, one a line).
class FaultFixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FaultFixtureTest, PlaysToItsEndWithoutAFault) {
  fs::path fixture = fs::path(COURT_TEST_FIXTURES) / "random-player" / GetParam();
  testing_support::TempDir dir;
  auto data = dir.File("d");
  fs::create_directories(data);
  fs::copy_file(fixture / "remote-config.json", data + "/remote-config.json");
  if (fs::exists(fixture / "prefs.json")) {
    auto prefs = engine::json::Parse(ReadFile(fixture / "prefs.json"));
    ASSERT_TRUE(prefs.ok()) << prefs.error();
    ASSERT_NO_FATAL_FAILURE(WritePrefs(data, *prefs));
  }
  auto log = dir.File("court.log");
  auto ended = RunProgram({COURT_EXECUTABLE, "--ui", "text", "--fixed-dt", "0.05", "--data-dir", data, "--script",
                           (fixture / "script").string(), "--log", log},
                          dir.File("output.txt"), std::chrono::seconds(240));
  ASSERT_EQ(ended.exitCode, 0) << Describe(ended) << "\n" << ended.output;
  EXPECT_EQ(SanitizerReport(ended.output), "");
  auto logged = ReadFile(log);
  EXPECT_EQ(logged.find("Script tap found nothing"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("did not become tappable"), std::string::npos) << logged;
  std::istringstream expected(ReadFile(fixture / "expected-log"));
  std::size_t at = 0;
  for (std::string line; std::getline(expected, line);) {
    if (line.empty()) continue;
    at = logged.find(line, at);
    ASSERT_NE(at, std::string::npos) << "\"" << line << "\" in order in\n" << logged;
  }
  ExpectReadableStores(data);
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(COURT_TEST_FIXTURES) / "random-player")) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultFixtureTest, ::testing::ValuesIn(Fixtures()), [](const auto& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// The player reads the choices from the screens as drawn, and what the front end waits for from its
// last prompt.
TEST(RandomPlayerScreens, TheChoicesAreTheNumberedLinesOfTheNewestScreen) {
  random_player::ScreenReader reader;
  EXPECT_TRUE(
      reader.Feed("------------------------------------------------------------\n"
                  "  Case 5\n"
                  "  1) Start\n"
                  "  2) Fine the baker (50)\n"
                  "  3) EmailInput [text]\n"
                  "  Coins 100\n"
                  "choose> "));
  EXPECT_EQ(reader.screen().choices, (std::vector<std::string>{"Start", "Fine the baker (50)", "EmailInput [text]"}));
  EXPECT_FALSE(reader.screen().wantsText);
  EXPECT_FALSE(reader.Feed("text> "));
  EXPECT_TRUE(reader.screen().wantsText);
  EXPECT_FALSE(reader.Feed("no such choice\nchoose> "));
  EXPECT_FALSE(reader.screen().wantsText);
  EXPECT_TRUE(
      reader.Feed("------------------------------------------------------------\n"
                  "  1) Continue\n"
                  "  3) not a choice: the numbers run on\n"
                  "choose> "));
  EXPECT_EQ(reader.screen().choices, (std::vector<std::string>{"Continue"}));
  EXPECT_TRUE(
      reader.Feed("choose> ------------------------------------------------------------\n"
                  "  (nothing to tap)\n"
                  "choose> "));
  EXPECT_TRUE(reader.screen().choices.empty());
}

TEST(RandomPlayerScreens, AScriptTapNamesTheChoiceWithoutItsMarksAndDetails) {
  for (const auto& [label, target] :
       std::vector<std::pair<std::string, std::string>>{{"Start", "Start"},
                                                        {"Fine the baker (50)", "Fine the baker"},
                                                        {"Sound [on]", "Sound"},
                                                        {"EmailInput [text]", "EmailInput"},
                                                        {"Banner ad - LocalAdNetwork", "Banner ad - LocalAdNetwork"}}) {
    EXPECT_EQ(random_player::ScriptTarget(label), target) << label;
  }
}

TEST(RandomPlayerScreens, ASeedPlaysTheSameLinesAgain) {
  auto play = [](std::uint64_t seed) {
    random_player::RandomPlayer player(seed);
    std::string lines;
    const std::string screen =
        "------------------------------------------------------------\n  1) Start\n  2) Settings\nchoose> ";
    for (int frame = 0; frame < 2000; ++frame) {
      auto typed = player.Next(frame * 0.05, frame % 100 == 0 ? screen : "");
      if (typed) lines += typed->line + "|";
    }
    return lines;
  };
  EXPECT_EQ(play(7), play(7));
  EXPECT_NE(play(7), play(8));
}

}  // namespace
