// court's flags, its data folder and its preferences command.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/data_folder_lock.h"
#include "engine/prefs.h"
#include "tests/app/e2e/court_run.h"
#include "tests/support/child_process.h"

namespace {

using namespace court_e2e;

// The frame count alone ends this run. The data folder does not exist beforehand, so court has to
// make it as well as the preferences file.
TEST(CourtExecutable, RunsFixedFramesHeadlessAndLeavesAPreferencesFile) {
  testing_support::TempDir dir;
  auto data = dir.File("fresh");
  auto run = Court("--frames 120 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(data + "/prefs.sqlite3"));
  auto log = ReadFile(dir.File("log.txt"));
  EXPECT_NE(log.find("Info: Court started"), std::string::npos) << log;
  EXPECT_NE(log.find("Info: Court quit after 120 frames"), std::string::npos) << log;
}

TEST(CourtExecutable, ScriptQuitsCleanlyAtItsTime) {
  testing_support::TempDir dir;
  std::ofstream(dir.File("script.txt")) << "0.5 pause\n0.6 resume\n1.0 quit\n";
  auto run = Court("--fixed-dt 0.1 --data-dir " + dir.File("d") + " --script " + dir.File("script.txt") + " --log " +
                   dir.File("log.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The quit at 1.0 s with 0.1 s a frame gives 10 frames. The pause from 0.5 to 0.6 s takes
  // nothing away from that count.
  EXPECT_NE(ReadFile(dir.File("log.txt")).find("Court quit after 10 frames"), std::string::npos);
}

TEST(CourtExecutable, BadFlagsExitWithTwo) {
  auto run = Court("--frames lots");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("court: --frames needs a whole number of frames, not 'lots'"), std::string::npos);
  EXPECT_EQ(Court("--what").exitCode, 2);
}

// Tries four bad arguments, each with the same data folder that does not exist yet. Since the
// folder must still be absent after the last one, none of the runs may have created it before
// refusing its arguments.
TEST(CourtExecutable, BadArgumentsChangeNothing) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  for (const auto& [args, message] : std::vector<std::pair<std::string, std::string>>{
           {"--script " + dir.path(), "court: cannot read script " + dir.path() + ": not a regular file"},
           {"--backend https://127.0.0.1:8443 --backend-ca " + dir.File("missing.pem"),
            "court: --backend-ca needs a certificate file, not '" + dir.File("missing.pem") + "'"},
           {"--fixed-dt 1e10", "court: --fixed-dt 1e10 is longer than a frame can step (an hour)"},
           {"--seconds 1e12", "court: --seconds 1e12 is longer than a run can go (100 years)"}}) {
    auto run = Court(args + " --data-dir " + data);
    EXPECT_EQ(run.exitCode, 2) << args;
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
  }
  // Checked once after the loop, which is enough: a folder made by any of the four runs would
  // still be there.
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(CourtExecutable, ASecondCourtOnAHeldDataFolderExitsAndAKilledHolderBlocksNothing) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  // Another process holds the folder as a running court does.
  testing_support::ChildProcess holder([&](testing_support::ChildProcess::Side& side) {
    // The lock is a local of the child's function, so it is held for as long as the child waits
    // below. If it can't be taken, the child ends with 3 and never reports itself ready.
    auto lock = app::DataFolderLock::Take(data);
    if (!lock) return 3;
    // Reported only once the lock is held. Otherwise the second court could start first and get
    // the folder for itself.
    side.Ready();
    side.WaitForRelease();
    return 0;
  });
  ASSERT_TRUE(holder.WaitUntilReady());
  auto second = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  // Exit code 1 sets a folder in use apart from bad arguments, which end with 2.
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.output.find("court: the data folder " + data + " is in use by another court (process "),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("; one court at a time can use a data folder"), std::string::npos);
  // The refused court must leave no trace: neither the preferences file nor its own log may exist,
  // so the lock has to be taken before either is opened.
  EXPECT_FALSE(std::filesystem::exists(data + "/prefs.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("log.txt")));

  // Killed and not released, so the child gets no chance to clean up after itself. The next court
  // must still be able to take the folder.
  holder.Kill();
  auto next = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data);
  EXPECT_EQ(next.exitCode, 0) << next.output;
}

TEST(CourtExecutable, AnUnreadablePreferencesStoreIsMovedAsideAndTheRunGoesOn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  // 5000 bytes of 'z' lack the header that a SQLite file begins with, so the file is there but
  // can't be opened as a database.
  std::ofstream(data + "/prefs.sqlite3") << std::string(5000, 'z');
  // Both starts use the same folder. The first has to report the bad file and move it aside, and
  // the second has to find the new store in order, so `reported` is true only for start 0.
  for (int start = 0; start < 2; ++start) {
    auto run = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto log = ReadFile(dir.File("log.txt"));
    bool reported =
        log.find("Error: The preferences store " + data + "/prefs.sqlite3 cannot be read (") != std::string::npos;
    // Reported once, at the start that found it; the next start is a normal one.
    EXPECT_EQ(reported, start == 0) << log;
  }
  // The old file must be kept byte for byte under its new name, so nothing the player had is
  // thrown away.
  EXPECT_EQ(ReadFile(data + "/prefs.sqlite3.unreadable"), std::string(5000, 'z'));
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // Shows that the store made in place of the unreadable one works: the runs wrote a value to it
  // and the prefs command can read it.
  EXPECT_TRUE((*prefs)["plix_install_time"].is_string());
}

TEST(CourtExecutable, PrefsCommandPrintsTheStoreAsJson) {
  testing_support::TempDir dir;
  // A folder that was never made counts as an empty store: the command prints an empty JSON object
  // and ends with 0, not with an error.
  auto empty = Court("prefs --data-dir " + dir.File("none"));
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(engine::json::Parse(empty.output).value(), engine::json::Json::object());
  {
    // The inner block closes the store before the command opens the same file. The values cover a
    // string, an integer and a float, and 0.5 is exact in binary, so it prints without rounding.
    std::filesystem::create_directories(dir.File("d"));
    auto store = engine::SqlitePrefsStore::Open(dir.File("d/prefs.sqlite3"));
    ASSERT_TRUE(store.ok());
    (*store)->SetString("b", "text");
    (*store)->SetInt("a", 3);
    (*store)->SetFloat("c", 0.5f);
    // Player-model records: one document per record of a container's list and one per detail.
    for (const char* guid : {"g1", "g2"}) {
      (*store)->AddDocument("session-container", "session-container",
                            std::string(R"({"_entryGUID":")") + guid + R"(","_detailTags":["t"]})");
      (*store)->AddDocument("session-container", std::string("ml-detail-") + guid + "-t",
                            std::string(R"({"_detailTag":"t","_entryGUID":")") + guid + R"("})");
    }
  }
  auto run = Court("prefs --data-dir " + dir.File("d"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto parsed = engine::json::Parse(run.output);
  ASSERT_TRUE(parsed.ok()) << run.output;
  // The keys set as b, a, c come out as a, b, c. The two documents added under "session-container"
  // are joined into one "_entries" list, g1 before g2 as they were added, while each detail keeps
  // an entry of its own. Documents print as JSON text inside a string, hence the escaped quotes.
  EXPECT_EQ(parsed->dump(), R"({"a":3,"b":"text","c":0.5,)"
                            R"("ml-detail-g1-t":"{\"_detailTag\":\"t\",\"_entryGUID\":\"g1\"}",)"
                            R"("ml-detail-g2-t":"{\"_detailTag\":\"t\",\"_entryGUID\":\"g2\"}",)"
                            R"("session-container":"{\"_entries\":[{\"_entryGUID\":\"g1\",\"_detailTags\":[\"t\"]},)"
                            R"({\"_entryGUID\":\"g2\",\"_detailTags\":[\"t\"]}]}"})");
}

}  // namespace
