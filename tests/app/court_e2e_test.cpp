/*
 * Runs the court executable as a child process and judges it by its exit code, its printed text,
 * its log and the data folder it leaves. A test writes a timed tap script into a temporary folder,
 * runs court on a data folder there and reads the stored preferences back through court's own
 * prefs command. Runs that end by themselves block the test; a few run in the background and are
 * stopped once their goal shows. Starting court again on the same folder shows what is kept.
 * Service stores and JSON-lines files show what left the game.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/data_folder_lock.h"
#include "engine/invariant.h"
#include "engine/json.h"
#include "engine/resources.h"
#include "sdk/economy/shop_save.h"
#include "services/store.h"
#include "tests/support/child_process.h"
#include "tests/support/test_world.h"

namespace {

// What a finished court leaves. The exit code is -1 when the process did not end by a normal exit,
// so a death by signal cannot be taken for success.
struct Run {
  int exitCode;
  std::string output;
};

// `environment` goes before the command ("NAME=value ").
Run Court(const std::string& args, const std::string& environment = "") {
  // The shell splits this text, so `args` may hold a redirection such as </dev/null, and a path
  // with a space in it would fall apart into two arguments. The last part sends standard error
  // into the same captured text.
  std::string command = environment + std::string(COURT_EXECUTABLE) + " " + args + " 2>&1";
  // The -1 stays when popen fails, which gives callers the same sign as an abnormal end.
  Run run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (auto n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  // pclose waits for the child, so it comes after the pipe has been read to its end. In the other
  // order a court that prints more than the pipe holds could not finish.
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A missing file reads as an empty text. The polling conditions rely on this, as they look at a
// log before court has created it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the data folder with these remote values in its remote-config.json.
void WithRemoteValues(const std::string& data, const std::string& values) {
  // The values have to be there before court starts, at a time when the data folder may not exist.
  // An existing folder is accepted.
  std::filesystem::create_directories(data);
  std::ofstream(data + "/remote-config.json") << values;
}

// POSIX leaves the declaration of this variable to the program. posix_spawn hands it on, so the
// child gets the environment of the test.
extern "C" char** environ;

// court running in the background until the test has seen what it waits for; then it is stopped as
// a person's Ctrl-C would stop it (the game quits with its quit notices).
class BackgroundCourt {
 public:
  BackgroundCourt(const std::string& args, std::string outputFile) : outputFile_(std::move(outputFile)) {
    // With exec the shell turns into court, so pid_ is the process id of court itself. Without it
    // the signal of Stop would go to the shell, and a look at the children of pid_ would find
    // court and not what court started.
    std::string command = "exec " + std::string(COURT_EXECUTABLE) + " " + args + " >" + outputFile_ + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    // posix_spawn answers an error number and not -1. Setting pid_ to -1 afterwards tells Stop
    // that there is no process to signal or to wait for.
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
  }
  // Ends a court that is still running when a failed assertion leaves the test early. After an
  // explicit Stop, pid_ is -1 and no second signal is sent.
  ~BackgroundCourt() { Stop(); }

  pid_t pid() const { return pid_; }

  // Waits, looking again every few milliseconds, until `done` holds or court has ended by itself.
  template <class Condition>
  bool WaitUntil(Condition done) {
    // The limit is in real time on the steady clock, so a change of the system's time neither
    // shortens nor stretches the minute.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      // The condition is asked once more here. Court may have written the awaited line between the
      // check above and its end, and that still counts as reached.
      if (Ended() || std::chrono::steady_clock::now() > deadline) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Stops court and answers its exit code.
  Run Stop() {
    // Ended collects a court that is already gone and keeps its status. The signal then goes to a
    // process that is still this test's child, and the blocking wait below is left out when the
    // status is known.
    if (pid_ > 0 && !Ended()) kill(pid_, SIGTERM);
    if (pid_ > 0 && status_ < 0) waitpid(pid_, &status_, 0);
    pid_ = -1;
    // When no status was collected, status_ is still -1. Its low bits do not describe a normal
    // exit, so the answer is -1 as well.
    return {WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, ReadFile(outputFile_)};
  }

 private:
  bool Ended() {
    if (status_ >= 0) return true;
    // WNOHANG makes this a look and not a wait: it gives 0 while court runs and the process id
    // once it has ended. The status can be collected a single time, which is why the first line
    // answers from the stored one.
    return waitpid(pid_, &status_, WNOHANG) == pid_;
  }

  std::string outputFile_;
  pid_t pid_ = -1;
  // The raw wait status, to be read with the W macros. A negative value means that the end has not
  // been seen yet.
  int status_ = -1;
};

// Two seconds of game time, as 120 frames of 1/60 s. The data folder does not exist beforehand, so
// its store shows that court makes both by itself.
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

// At 0.1 s a frame the quit at 1.0 s comes at frame 10. The pause and resume before it must not
// change that count, so script time goes on while the game is paused.
TEST(CourtExecutable, ScriptQuitsCleanlyAtItsTime) {
  testing_support::TempDir dir;
  std::ofstream(dir.File("script.txt")) << "0.5 pause\n0.6 resume\n1.0 quit\n";
  auto run = Court("--fixed-dt 0.1 --data-dir " + dir.File("d") + " --script " + dir.File("script.txt") + " --log " +
                   dir.File("log.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(ReadFile(dir.File("log.txt")).find("Court quit after 10 frames"), std::string::npos);
}

// Exit code 2 stands for a command line that court refuses. A data folder held by another court
// gives 1 instead, so the two can be told apart.
TEST(CourtExecutable, BadFlagsExitWithTwo) {
  auto run = Court("--frames lots");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("court: --frames needs a whole number of frames, not 'lots'"), std::string::npos);
  EXPECT_EQ(Court("--what").exitCode, 2);
}

TEST(CourtExecutable, BadArgumentsChangeNothing) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Each case pairs arguments with the message they must cause. The first passes a folder as the
  // script: it exists, so a test of existence alone would let it through.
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
  // Checked after all four runs: arguments are judged before the data folder is made, so a
  // mistyped command leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(CourtExecutable, ASecondCourtOnAHeldDataFolderExitsAndAKilledHolderBlocksNothing) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  // Another process holds the folder as a running court does.
  testing_support::ChildProcess holder([&](testing_support::ChildProcess::Side& side) {
    // A code of its own for a holder that got no lock, so this failure differs from the normal end
    // after the release.
    auto lock = app::DataFolderLock::Take(data);
    if (!lock) return 3;
    side.Ready();
    side.WaitForRelease();
    return 0;
  });
  // Court may only be started once the lock is held. Otherwise it could take the folder first and
  // the test would see an ordinary run.
  ASSERT_TRUE(holder.WaitUntilReady());
  auto second = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.output.find("court: the data folder " + data + " is in use by another court (process "),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("; one court at a time can use a data folder"), std::string::npos);
  // Neither the store nor the log exists, so the refusal comes before court opens either of them
  // and cannot disturb the files of the court that holds the folder.
  EXPECT_FALSE(std::filesystem::exists(data + "/prefs.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("log.txt")));

  // A killed process runs no clean-up of its own. The next start must still succeed, which shows
  // that the lock ends with its holder and that no leftover has to be removed by hand.
  holder.Kill();
  auto next = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data);
  EXPECT_EQ(next.exitCode, 0) << next.output;
}

TEST(CourtExecutable, AnUnreadablePreferencesStoreIsMovedAsideAndTheRunGoesOn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  // Five thousand letters are not a database, since an SQLite file begins with a fixed header. The
  // text is also easy to recognise later in the file that was moved aside.
  std::ofstream(data + "/prefs.sqlite3") << std::string(5000, 'z');
  for (int start = 0; start < 2; ++start) {
    auto run = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto log = ReadFile(dir.File("log.txt"));
    bool reported =
        log.find("Error: The preferences store " + data + "/prefs.sqlite3 cannot be read (") != std::string::npos;
    // Reported once, at the start that found it; the next start is a normal one.
    EXPECT_EQ(reported, start == 0) << log;
  }
  // The moved file must hold the old bytes unchanged, also after the second start, so whatever
  // could be recovered from it is still there.
  EXPECT_EQ(ReadFile(data + "/prefs.sqlite3.unreadable"), std::string(5000, 'z'));
  // Reads the store that took the place of the unreadable one. The install time in it shows that
  // the run really wrote there.
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_TRUE((*prefs)["plix_install_time"].is_string());
}

TEST(CourtExecutable, PrefsCommandPrintsTheStoreAsJson) {
  testing_support::TempDir dir;
  // The folder does not exist. The command treats that as an empty store and prints {} with exit
  // code 0.
  auto empty = Court("prefs --data-dir " + dir.File("none"));
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(engine::json::Parse(empty.output).value(), engine::json::Json::object());
  {
    // The block closes the store before court opens the same file.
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
  // The keys b, a and c come out in sorted order. The two documents of the container are joined
  // into one text with an _entries list in the order they were added, while each detail keeps a
  // key of its own.
  EXPECT_EQ(parsed->dump(), R"({"a":3,"b":"text","c":0.5,)"
                            R"("ml-detail-g1-t":"{\"_detailTag\":\"t\",\"_entryGUID\":\"g1\"}",)"
                            R"("ml-detail-g2-t":"{\"_detailTag\":\"t\",\"_entryGUID\":\"g2\"}",)"
                            R"("session-container":"{\"_entries\":[{\"_entryGUID\":\"g1\",\"_detailTags\":[\"t\"]},)"
                            R"({\"_entryGUID\":\"g2\",\"_detailTags\":[\"t\"]}]}"})");
}

TEST(CourtExecutable, StartsThePublisherSdkAndItsStartUpSteps) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Sixty frames are one second of game time. No script answers the consent popup, so the run
  // shows how far the start-up gets without an answer.
  auto run = Court("--frames 60 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("log.txt"));
  for (const char* line : {"Info: [INITIALIZER] RootInitializationStep started initialization at",
                           "Info: [INITIALIZER] GameAnalyticsSDKInitializationStep finalized initialization.",
                           "Info: Firebase fetched values activation finished.",
                           // Nobody answers the consent popup, so consent is not applied.
                           "Info: [CONSENT] Consent Manager Initialize",
                           "Info: [INITIALIZER] ConsentInitializationStep started initialization at"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // The root step waits for its parts. As long as consent is open neither it nor the consent step
  // may report its end, although both have started.
  EXPECT_EQ(log.find("RootInitializationStep finalized"), std::string::npos);
  EXPECT_EQ(log.find("ConsentInitializationStep finalized"), std::string::npos);
  // The simulated analytics SDK writes each call as a line of JSON, so a match on the raw text is
  // enough to see that it was started.
  EXPECT_NE(ReadFile(data + "/game_analytics_sdk.jsonl").find(R"("call":"initialize")"), std::string::npos);

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_TRUE((*prefs)["plix_install_time"].is_string());
}

TEST(CourtExecutable, AbTestingModuleReadsTheRemoteValuesFileOfTheDataFolder) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The first value is well formed and the second is not. The module has to name the bad text in
  // an error and still get its override sets ready.
  WithRemoteValues(data, R"({"useMLConfigs": true, "mlAdToleratorTrue": "oops"})");
  auto run = Court("--frames 60 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("log.txt"));
  for (const char* line :
       {"Info: [AB TESTING] AB Testing Manager Initialize",
        "Error: [AB Testing Manager] Could not parse the override set: oops.", "Info: Override sets are ready."}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // The declared defaults reach the remote configuration, the web3 switch among them.
  auto sent = ReadFile(data + "/remote_config_sdk.jsonl");
  // The file holds one call a line. Only the text up to the first line break is parsed, which also
  // proves that setting the defaults is the first call of the run.
  auto setDefaults = engine::json::Parse(sent.substr(0, sent.find('\n')));
  ASSERT_TRUE(setDefaults.ok()) << sent;
  EXPECT_EQ((*setDefaults)["call"], "setDefaults");
  EXPECT_EQ((*setDefaults)["defaults"]["starlumeActive"], true);
}

TEST(CourtExecutable, TheFirstRunStoresTheSdkRecordsAndTheNextOneLoadsThem) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Counts how often a line occurs. Each search starts one character after the last hit, and the
  // line break at the end of the searched text keeps a longer line from counting.
  auto count = [](const std::string& text, const std::string& line) {
    int n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  // Both runs use one data folder and differ in their log alone, so the second start meets the
  // records of the first.
  for (const char* runLog : {"first.txt", "second.txt"}) {
    auto run = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File(runLog));
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  auto first = ReadFile(dir.File("first.txt"));
  auto second = ReadFile(dir.File("second.txt"));
  // Seven, one for each of the record keys checked at the end. The first run reports each as
  // missing and then loads it; the second must find all seven, so its count of missing records is
  // 0.
  EXPECT_EQ(count(first, "Info: ERROR: Data does not exist\n"), 7) << first;
  EXPECT_EQ(count(first, "Info: INFO: Data Loaded Succesfully\n"), 7);
  EXPECT_EQ(count(second, "Info: ERROR: Data does not exist\n"), 0) << second;
  EXPECT_EQ(count(second, "Info: INFO: Data Loaded Succesfully\n"), 7);

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  for (const char* key : {"public_account_data", "private_account_data", "inventory_data", "currency_data",
                          "tracking_data", "player_data", "advertisement_data"}) {
    EXPECT_TRUE((*prefs)[key].is_string()) << key;
  }
}

TEST(CourtExecutable, CreatesTheEconomyWhichSeedsTheCoinTotalOnlyOnce) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  auto run = Court("--frames 120 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("first.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("first.txt"));
  // Every screen of the economy comes from its template.
  EXPECT_EQ(log.find("Error: Template not found: PlixGameEconomics/"), std::string::npos) << log;
  EXPECT_NE(log.find("Info: [GEM] SetBuyButtonInteractability:3:Common"), std::string::npos) << log;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The setup key marks that the starting coins were given. The total of 100 belongs to that first
  // setup.
  EXPECT_EQ((*prefs)["plix-game-economics-setup-key"], 1);
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 100);

  {
    // Puts 250 in place of the starting 100 between the runs. If the next start gave the starting
    // coins again, the last check would find 100. The block closes the store before court opens
    // it.
    auto store = engine::SqlitePrefsStore::Open(data + "/prefs.sqlite3");
    ASSERT_TRUE(store.ok());
    (*store)->SetInt("plix-game-economics-module-coin-amount", 250);
  }
  run = Court("--frames 120 --fixed-dt 0.0166667 --data-dir " + data);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 250);
}

// A stored SDK record of `prefs`: its JSON text parsed.
engine::json::Json StoredRecord(const engine::json::Json& prefs, const char* key) {
  // Gives null for a missing key, for a value that is not text and for text that does not parse. A
  // caller can index that null by a further key and gets null again, so a missing record ends in a
  // failed expectation and not in an exception.
  if (!prefs.contains(key) || !prefs[key].is_string()) return nullptr;
  auto parsed = engine::json::Parse(prefs[key].get<std::string>());
  return parsed ? *parsed : nullptr;
}

// The entry of `list` whose `field` is `value`, or null.
engine::json::Json EntryWith(const engine::json::Json& list, const char* field, const engine::json::Json& value) {
  // A missing record arrives here as null and not as an array, and is answered with null. When
  // several entries match, the first is taken.
  if (!list.is_array()) return nullptr;
  for (const auto& entry : list) {
    if (entry[field] == value) return entry;
  }
  return nullptr;
}

TEST(CourtExecutable, TheFirstRunStoresTheOfferRecordsAndGiftsTheDefaultItems) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  auto run = Court("--frames 120 --fixed-dt 0.0166667 --data-dir " + data);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());

  // The two default items come through their free offers (ids 8 and 10) and are put in use.
  auto transactions = StoredRecord(*prefs, "shop_offer_transactions")["completedTransactions"];
  ASSERT_TRUE(transactions.is_array()) << prefs->dump();
  std::vector<int> offers;
  for (const auto& transaction : transactions) offers.push_back(transaction["offerID"].get<int>());
  // The comparison is exact: two transactions, in this order and with no third. A default item
  // that was gifted twice would show up here.
  EXPECT_EQ(offers, (std::vector<int>{8, 10}));
  EXPECT_TRUE(StoredRecord(*prefs, "shop_offer_unlocks")["allRecords"].is_array());
  auto draws = StoredRecord(*prefs, "payout_draw_records")["allDrawEnteries"];
  ASSERT_TRUE(draws.is_array());
  // A single draw is recorded although nobody has spun: the first run already prepares the daily
  // spin's draw number 1. The spin test near the end finds number 2 after one spin.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]["payoutContext"], "Daily Spin");
  EXPECT_EQ(draws[0]["nthDraw"], 1);

  auto inventory = StoredRecord(*prefs, "inventory_data")["inventory"];
  // Items 4 and 6 are the two gifts. Each must be held once and be in use, so receiving an item
  // and putting it on are both checked.
  for (int item : {4, 6}) {
    auto entry = EntryWith(inventory, "itemID", item);
    EXPECT_EQ(entry["amount"], 1) << item;
    EXPECT_EQ(entry["active"], true) << item;
  }
  auto coins = EntryWith(StoredRecord(*prefs, "currency_data")["currencies"], "currencyID", 1);
  // The balance of a new player in currency 1. The purchase test below spends exactly this amount,
  // so a change here changes that test's result too.
  EXPECT_EQ(coins["amount"], 500);
}

// One run of court that taps the consent popup's button and quits; its log and the stored consent.
struct ConsentRun {
  // The stored consent and the popup's open count stay null when the run did not store them, and a
  // comparison with a real value then fails.
  std::string log;
  engine::json::Json consent;
  engine::json::Json openCount;
};

ConsentRun RunTapping(const testing_support::TempDir& dir, const std::string& button, const std::string& name) {
  // The popup is answered at 1.5 s and the game quits one second later, which leaves 20 frames of
  // 0.05 s for the answer to be handled. The line with the number sign is a comment in the script.
  std::ofstream(dir.File(name + ".script")) << "# answer the consent popup\n1.5 tap " << button << "\n2.5 quit\n";
  // The data folder has the same name at each call, while script and log are named after the run.
  // A second call with the same `dir` is therefore the next start of the same game.
  auto run = Court("--fixed-dt 0.05 --data-dir " + dir.File("d") + " --script " + dir.File(name + ".script") +
                   " --log " + dir.File(name + ".log"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ConsentRun result{ReadFile(dir.File(name + ".log")), nullptr, nullptr};
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + dir.File("d")).output);
  EXPECT_TRUE(prefs.ok());
  // The helper cannot use a fatal assertion, as it returns a value. It records the failure above
  // and leaves before the missing preferences are read.
  if (!prefs) return result;
  if (prefs->contains("plix_platform_UserConsentData")) {
    result.consent = engine::json::Parse((*prefs)["plix_platform_UserConsentData"].get<std::string>()).value();
  }
  result.openCount = (*prefs)["_plix_att_popup_open_count"];
  return result;
}

// A plain search for a part of the text. Whether a line must end there is up to the caller:
// "uniqueLevelID:1" also matches level 10, and with a line break behind it it does not.
bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

// The UI module makes its shop panel once the SDK has started, after the login to the local Kelto in
// real time; until then the gallery's button opens nothing. So the script gives consent and then tries
// the purchase each second, and court runs until the purchase is stored.
TEST(CourtExecutable, TheGalleryOpensTheOfferShopWhereAPaidOfferIsBoughtAndPutInUse) {
  // Buys one paid offer through the shop's own screens. The start balance equals the price, so the
  // purchase can succeed once and leaves nothing over.
  testing_support::TempDir dir;
  auto data = dir.File("d");
  {
    std::ofstream script(dir.File("offers.script"));
    script << "1.5 tap YesButton\n";
    // From second 3 to 59 each round opens the shop, picks the offer 0.3 s later and presses the
    // purchase button 0.6 s after the start. A tap that finds nothing is a warning in the log and
    // the script goes on, so rounds before the shop is ready do no harm.
    for (int second = 3; second < 60; ++second) {
      script << second << " tap OpenOfferShop\n"
             << second << ".3 tap Offer_Skin_Royal\n"
             << second << ".6 tap PurchaseButton\n";
    }
  }
  auto stored = [&] {
    // Asks through a second court process while the first still runs. An answer that does not
    // parse becomes null, and the polling simply looks again.
    auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
    return prefs ? *prefs : engine::json::Json();
  };
  // Offer 9 sells skin 5 for 500 of currency 1, which a new player holds.
  auto bought = [&](const engine::json::Json& prefs) {
    return EntryWith(StoredRecord(prefs, "shop_offer_transactions")["completedTransactions"], "offerID", 9).is_object();
  };
  // No fixed frame time is given, so frames take real time and the login has the time it needs.
  BackgroundCourt court("--ui none --gallery --data-dir " + data + " --script " + dir.File("offers.script") +
                            " --log " + dir.File("log.txt"),
                        dir.File("out.txt"));
  // Both signs are awaited: the start-up has to be complete, and the purchase has to be in the
  // store and not just on the screen.
  EXPECT_TRUE(court.WaitUntil([&] {
    return Has(ReadFile(dir.File("log.txt")), "RootInitializationStep finalized initialization.") && bought(stored());
  })) << ReadFile(dir.File("log.txt"));
  auto run = court.Stop();
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // Read again after the end, so the checks below are about what the next start would find.
  auto prefs = stored();
  EXPECT_TRUE(bought(prefs)) << prefs.dump();
  auto coins = EntryWith(StoredRecord(prefs, "currency_data")["currencies"], "currencyID", 1);
  // 500 coins less the price of 500. A second purchase by a later round would need coins that are
  // no longer there.
  EXPECT_EQ(coins["amount"], 0);
  auto inventory = StoredRecord(prefs, "inventory_data")["inventory"];
  // Buying puts skin 5 in use and takes skin 4 out, so one of the two is worn at a time.
  EXPECT_EQ(EntryWith(inventory, "itemID", 5)["active"], true);
  EXPECT_EQ(EntryWith(inventory, "itemID", 4)["active"], false) << "the default skin is no longer in use";
}

TEST(CourtExecutable, TheConsentPopupAcceptedAtTheFirstStartIsNotShownAgain) {
  testing_support::TempDir dir;
  auto first = RunTapping(dir, "YesButton", "first");
  // A failed tap is logged as a warning. Its absence proves that the popup was really there when
  // the script pressed its button.
  EXPECT_FALSE(Has(first.log, "Script tap found nothing")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [PlixATT] isAnalyticsConsentOn: True, isAdvertisementConsentOn : True, \n"));
  EXPECT_TRUE(Has(first.log, "Info: Forced Plix consent with true\n")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(first.consent["_ATTPermittedForPlix"], true);
  EXPECT_EQ(first.consent["_analyticsConsent"], true);
  EXPECT_EQ(first.consent["_adConsent"], true);
  EXPECT_EQ(first.openCount, 1);

  auto second = RunTapping(dir, "YesButton", "second");
  // The same script runs again, but this time the missing button is the expected result: consent
  // is stored, so no popup comes up.
  EXPECT_TRUE(Has(second.log, "Warning: Script tap found nothing to tap: YesButton")) << second.log;
  EXPECT_TRUE(Has(second.log, "Info: Skipping Plix consent with true\n")) << second.log;
  EXPECT_FALSE(Has(second.log, "Forced Plix consent"));
  EXPECT_TRUE(Has(second.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  // Still 1 as after the first start, so the count rises with a popup shown and not with a start
  // of the game.
  EXPECT_EQ(second.openCount, 1);
}

// Remote values under which the judge room opens the case scene at once.
void WithoutTheJudgeRoomScene(const std::string& data) { WithRemoteValues(data, R"({"enable_meta": false})"); }

TEST(CourtExecutable, OnceConsentIsGivenTheCaseSceneReportsTheFirstLevelStart) {
  testing_support::TempDir dir;
  WithoutTheJudgeRoomScene(dir.File("d"));
  auto run = RunTapping(dir, "YesButton", "case");
  // The line break belongs to the search text, so level 1 is not confused with level 10 and those
  // after it.
  const std::string line = "Info: <color=white>StartLevel</color> uniqueLevelID:1\n";
  auto start = run.log.find(line);
  ASSERT_NE(start, std::string::npos) << run.log;
  // A missing consent line would give npos, the largest value, which is not less than `start`. The
  // comparison therefore proves that the line exists and that it comes first.
  EXPECT_LT(run.log.find("Info: Forced Plix consent with true\n"), start);
  // Searches behind the first hit for any further level start, whatever its number.
  EXPECT_EQ(run.log.find("StartLevel", start + line.size()), std::string::npos) << "reported once";
}

// The player-model records of `prefs`: each container key's stored list.
std::map<std::string, engine::json::Json> PlayerModelLists(const engine::json::Json& prefs) {
  // A container that is not stored gets null as its list, so the map has all five keys and the
  // caller sees which one failed.
  std::map<std::string, engine::json::Json> lists;
  for (const char* key : {"level-container", "session-container", "banner-ad-container", "interstitial-ad-container",
                          "rewarded-ad-container"}) {
    lists[key] = StoredRecord(prefs, key)["_entries"];
  }
  return lists;
}

TEST(CourtExecutable, ThePlayerModelModuleStoresItsRecordsAndKeepsItsInstallationTime) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Runs ten seconds of game time on the same folder with a log of its own, so that calling it
  // twice gives two successive starts.
  auto run = [&](const char* log) {
    auto court = Court("--fixed-dt 0.0166667 --seconds 10 --data-dir " + data + " --log " + dir.File(log));
    EXPECT_EQ(court.exitCode, 0) << court.output;
    return ReadFile(dir.File(log));
  };
  auto first = run("first.txt");
  // On a new folder the module finds nothing to load. The size 0 is the mark of a first start and
  // is excluded for the second one below.
  EXPECT_TRUE(Has(first, "Warning: [ML] Total Data Size: 0\n")) << first;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  for (const auto& [key, list] : PlayerModelLists(*prefs)) {
    SCOPED_TRACE(key);
    // After one run each container must hold exactly one record. The trace names the container, as
    // the loop's own line would not tell it.
    ASSERT_TRUE(list.is_array() && list.size() == 1) << prefs->dump();
    std::string guid = list[0]["_entryGUID"];
    // A record lists its tags and the details lie under keys made of the record's id and the tag,
    // for example ml-detail-g1-t. Each listed tag must lead to a stored document, or the record
    // would point at nothing.
    for (const std::string tag : list[0]["_detailTags"]) {
      EXPECT_TRUE(StoredRecord(*prefs, ("ml-detail-" + guid + "-" + tag).c_str()).is_object()) << tag;
    }
  }
  ASSERT_TRUE((*prefs)["plix_ml_module_installation_tstamp"].is_string()) << prefs->dump();
  auto installed = (*prefs)["plix_ml_module_installation_tstamp"].get<std::string>();

  auto second = run("second.txt");
  EXPECT_TRUE(Has(second, "Warning: [ML] Total Data Size: ")) << second;
  // The line break matters here: a size such as 05 or 0.5 would not match, while a bare 0 would.
  EXPECT_FALSE(Has(second, "Warning: [ML] Total Data Size: 0\n"));
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The time is compared as the stored text, so even a rewrite with the same meaning but another
  // form would fail.
  EXPECT_EQ((*prefs)["plix_ml_module_installation_tstamp"], installed);
}

// The detail of that tag of each record of a container, in record order (null where it is missing).
std::vector<engine::json::Json> DetailsOf(const engine::json::Json& prefs, const engine::json::Json& list,
                                          const std::string& tag) {
  // A detail that is missing stays in the result as null. Two calls on one list with different
  // tags therefore line up, and index i means the same record in both.
  std::vector<engine::json::Json> details;
  if (!list.is_array()) return details;
  for (const auto& record : list) {
    auto key = "ml-detail-" + record["_entryGUID"].get<std::string>() + "-" + tag;
    details.push_back(StoredRecord(prefs, key.c_str()));
  }
  return details;
}

TEST(CourtExecutable, TheScriptedLevelPauseAndInterstitialLeaveTheirRecordsAndEachSessionGetsItsSegments) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Real time, as the backend's batches go out while the frames run.
  std::ofstream(dir.File("records.script")) << "1.5 tap YesButton\n5 level start 3\n5.5 level pass 3\n6 pause\n"
                                               "6.5 resume\n7 ad interstitial\n10 quit\n";
  auto run = Court("--ui none --data-dir " + data + " --script " + dir.File("records.script") + " --log " +
                   dir.File("records.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto lists = PlayerModelLists(*prefs);

  auto levels = DetailsOf(*prefs, lists["level-container"], "plix-identifier-detail");
  auto outcomes = DetailsOf(*prefs, lists["level-container"], "plix-level-detail");
  bool passed = false;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Level 3 and its outcome must belong to one record, hence the shared index. State 2 is what
    // the script's pass of level 3 must leave. The loop goes over all records, as the game adds
    // levels of its own.
    passed = passed || (levels[i]["_entryID"] == 3 && outcomes[i]["_levelState"] == 2);
  }
  EXPECT_TRUE(passed) << "level 3 passed: " << lists["level-container"].dump();

  auto sessions = DetailsOf(*prefs, lists["session-container"], "plix-time-detail");
  ASSERT_FALSE(sessions.empty());
  EXPECT_GT(sessions[0]["_startedAt"].get<std::int64_t>(), 0);
  // The script pauses at 6 s and resumes at 6.5 s, so both lists of times must have an entry. The
  // first session is looked at, since the run starts on a new folder.
  EXPECT_FALSE(sessions[0]["_pausedAt"].empty()) << sessions[0].dump();
  EXPECT_FALSE(sessions[0]["_continuedAt"].empty()) << sessions[0].dump();

  auto interstitials = DetailsOf(*prefs, lists["interstitial-ad-container"], "plix-advertisement-detail");
  ASSERT_FALSE(interstitials.empty());
  // The request time comes from loading the ad ahead of its use, so the check does not depend on
  // the interstitial having been shown.
  EXPECT_GT(interstitials[0]["_requestedAt"].get<std::int64_t>(), 0) << "the preloaded interstitial";

  auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  int starts = 0, segments = 0;
  for (const auto& event : (*service)->Events()) {
    // A comparison gives 0 or 1, so adding it counts the matching events.
    starts += event.name == "SDKSession_Start";
    segments += event.name == "Ad_Churner_Segment_Assignment";
  }
  EXPECT_EQ(starts, 1);
  // Compared with the number of starts and not with a fixed 1, which states the rule itself: a
  // session start brings one assignment.
  EXPECT_EQ(segments, starts) << "one segment assignment per session start";
}

TEST(CourtExecutable, TheAdStepsReachTheAdModuleAndTheStandInDrawsItsOverlay) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The interstitial rules ask the player model, whose ad-tolerator rule the local Kelto's thresholds decide.
  WithRemoteValues(data, R"({"useMLConfigs": true})");
  std::ofstream(dir.File("ads.script")) << "1 tap YesButton\n"
                                           "10 ad interstitial\n"
                                           "15 ad rewarded Open_Paid_Dialog\n"
                                           "17 tap AdCloseButton\n"
                                           "19 quit\n";
  // The text front end reads the terminal. An empty standard input keeps it from taking anything
  // meant for the test runner, so the script alone steers the game.
  auto run = Court("--ui text --fixed-dt 0.0166667 --data-dir " + data + " --script " + dir.File("ads.script") +
                   " --log " + dir.File("log.txt") + " < /dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("log.txt"));
  // The override to AdToleratorFalse shows that the player model was asked and that its rule was
  // decided by the thresholds of the backend.
  EXPECT_NE(log.find("[AB Testing Manager] Changed ML overrides to AdToleratorFalse"), std::string::npos) << log;
  EXPECT_EQ(log.find("no player model decides"), std::string::npos);
  // Session tracking has begun the first session at the start, so the first-session pacing rule refuses.
  const std::string refused =
      "Warning: [AD MANAGEMENT] [ShowInterstitialAd] Time since login is not enough to show an interstitial ad for "
      "the first session. Time Since Login: ";
  auto reason = log.find(refused);
  ASSERT_NE(reason, std::string::npos) << log;
  // Cuts out the rest of the message up to the line's end, such as "9 / MinTimeSinceLogin: 60".
  // The number before the first space is then parsed and gives 9.
  auto line = log.substr(reason + refused.size(), log.find('\n', reason) - reason - refused.size());
  EXPECT_TRUE(line.ends_with(" / MinTimeSinceLogin: 60")) << line;
  auto seconds = engine::invariant::ParseInt(line.substr(0, line.find(' ')));
  ASSERT_TRUE(seconds) << line;
  // The exact second depends on when the login came, so the test takes a range. It must lie below
  // 60, as the rule would not have refused otherwise.
  EXPECT_GE(*seconds, 0);
  EXPECT_LT(*seconds, 60);
  // The text front end draws the overlay with its numbered controls.
  for (const char* shown : {"  Rewarded ad\n", "  Network: LocalAdNetwork\n", "  Reward in 5 s\n", ") Close\n"}) {
    EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
  }
  std::vector<std::string> calls;
  std::istringstream sent(ReadFile(data + "/ad_mediation_sdk.jsonl"));
  for (std::string line; std::getline(sent, line);) calls.push_back(engine::json::Parse(line)->at("call"));
  // These calls must occur in this order, but others may stand between them. The interstitial is
  // loaded and has no show call in the list, in line with the refusal above.
  std::vector<std::string> expected{"loadInterstitial", "loadRewardedAd", "showRewardedAd", "rewardedAdRevenuePaid",
                                    "rewardedAdHidden"};
  auto at = calls.begin();
  for (auto& call : expected) {
    // Each search goes on from the last hit. The names differ from each other, so the same entry
    // cannot serve twice.
    at = std::find(at, calls.end(), call);
    EXPECT_NE(at, calls.end()) << call << " in order";
  }
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto record = engine::json::Parse((*prefs)["advertisement_data"].get<std::string>());
  ASSERT_TRUE(record.ok());
  // The stored record has to agree with the one ad that was shown: its network, its price and a
  // count of one impression.
  EXPECT_EQ((*record)["lastRewardedNetwork"], "LocalAdNetwork");
  EXPECT_EQ((*record)["lastRewardedPrice"], 25);
  EXPECT_EQ((*record)["rewardedImpressionCount"], 1);
}

TEST(CourtExecutable, AConsentPopupRefusedIsShownAgainAtTheNextStart) {
  testing_support::TempDir dir;
  auto first = RunTapping(dir, "NoButton", "first");
  EXPECT_TRUE(Has(first.log, "Info: [Consent]Forced Plix consent with false\n")) << first.log;
  // A refusal also ends the consent step. The start-up needs an answer, not a yes.
  EXPECT_TRUE(Has(first.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(first.consent["_ATTPermittedForPlix"], false);
  EXPECT_EQ(first.consent["_analyticsConsent"], false);
  EXPECT_EQ(first.consent["_adConsent"], false);

  // The tap on the accepting button works at the second start, which is the proof that the popup
  // came back. With the first run's popup this makes an open count of 2.
  auto second = RunTapping(dir, "YesButton", "second");
  EXPECT_FALSE(Has(second.log, "Script tap found nothing")) << second.log;
  EXPECT_TRUE(Has(second.log, "Info: Forced Plix consent with true\n"));
  EXPECT_EQ(second.openCount, 2);
  EXPECT_EQ(second.consent["_adConsent"], true);
}

// Two events a run tracked and never saw accepted (it was killed), in their stored form.
constexpr const char* kPendingA = "1b3c4a5e-0000-4000-8000-00000000000a";
constexpr const char* kPendingB = "1b3c4a5e-0000-4000-8000-00000000000b";

std::string StoredEvent(const std::string& name, const std::string& replayId) {
  // The object __isset tells which optional fields carry a value. The session id is written as 0
  // but marked as unset, so a reader must go by the mark and not by the number.
  return R"({"Name":")" + name + R"(","Timestamp":1798380000000,"Data":{"level":"3"},"Replay_id":")" + replayId +
         R"(","GameSessionID":0,"IsOffline":false,"__isset":{"name":true,"timestamp":true,"data":true,)"
         R"("replay_id":true,"gameSessionID":false,"isOffline":true}})";
}

TEST(CourtExecutable, AfterConsentTheBridgeLogsInSendsThePendingEventsAndTheNextStartReusesTheLogin) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  {
    // Leaves the store as a killed run would: two events under keys of their own and a lookup text
    // with both ids, each followed by a comma, the last one too. The block closes the store before
    // court starts.
    auto store = engine::SqlitePrefsStore::Open(data + "/prefs.sqlite3");
    ASSERT_TRUE(store.ok());
    (*store)->SetString(std::string("plix_event_") + kPendingA, StoredEvent("level_start", kPendingA));
    (*store)->SetString(std::string("plix_event_") + kPendingB, StoredEvent("level_end", kPendingB));
    (*store)->SetString("plix_platform_PlixEventLookup",
                        std::string(R"({"_eventLookup":")") + kPendingA + "," + kPendingB + R"(,"})");
  }
  // Real time: the login goes over HTTPS to the local Kelto on the client's worker threads. court
  // runs until both stored events are accepted and the SDK has started.
  std::ofstream(dir.File("first.script")) << "1.5 tap YesButton\n";
  BackgroundCourt firstCourt(
      "--data-dir " + data + " --script " + dir.File("first.script") + " --log " + dir.File("first.log"),
      dir.File("first.out"));
  // The removal lines carry the replay ids, so the wait ends with these two events accepted and
  // not with others of the same name that the run tracked itself.
  EXPECT_TRUE(firstCourt.WaitUntil([&] {
    auto text = ReadFile(dir.File("first.log"));
    return Has(text, "Info: [INITIALIZER] RootInitializationStep finalized initialization.") &&
           Has(text, std::string("Info: Analytics event removed from queue. level_start(") + kPendingA + ")") &&
           Has(text, std::string("Info: Analytics event removed from queue. level_end(") + kPendingB + ")");
  }));
  auto first = firstCourt.Stop();
  auto log = ReadFile(dir.File("first.log"));
  // Searches whatever `log` holds at the time of the call, as it captures by reference. After the
  // second run's log is read into the same variable, the later checks look there.
  auto at = [&](const std::string& line) { return log.find(line); };
  ASSERT_NE(at("Info: Forced Plix consent with true\n"), std::string::npos) << log;
  ASSERT_NE(at("Info: Login successful, firing initialized event!"), std::string::npos) << log;
  EXPECT_NE(at(", new user: True"), std::string::npos);
  // Consent, login, the platform step and the root step must come in this order. The lines
  // compared are first occurrences, so a repeated login attempt does not disturb the check.
  EXPECT_LT(at("Info: Forced Plix consent with true\n"), at("Info: [LOGIN] Login attempt #1."));
  EXPECT_LT(at("Info: Login successful, firing initialized event!"),
            at("Info: [INITIALIZER] PlixSDKInitializationStep finalized initialization."));
  EXPECT_LT(at("Info: [INITIALIZER] PlixSDKInitializationStep finalized initialization."),
            at("Info: [INITIALIZER] RootInitializationStep finalized initialization."));

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto login = engine::json::Parse((*prefs)["plix_platform_UserLoginData"].get<std::string>()).value();
  EXPECT_FALSE(login["_authToken"].get<std::string>().empty());
  EXPECT_FALSE(login["_plixUserId"].get<std::string>().empty());
  // The run's own events may still wait for the next start; the two left pending are gone.
  for (const char* sent : {kPendingA, kPendingB}) {
    // An accepted event must vanish from both places, its own key and the lookup text. If one were
    // left, the next start would still know of it.
    EXPECT_FALSE(prefs->contains(std::string("plix_event_") + sent)) << sent << " was not sent";
    EXPECT_EQ((*prefs)["plix_platform_PlixEventLookup"].get<std::string>().find(sent), std::string::npos);
  }
  // The tokens are taken from the store and searched in the log, so the check works with whatever
  // values the login gave.
  for (const auto& token : {login["_authToken"].get<std::string>(), login["_deviceToken"].get<std::string>()}) {
    EXPECT_EQ(log.find(token), std::string::npos) << "a token reached the log";
  }

  {
    auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
    ASSERT_TRUE(service.ok()) << service.error();
    // The two left pending, beside what this run tracked itself.
    auto events = (*service)->Events();
    ASSERT_GE(events.size(), 2u);
    // Also the two events stored before there was any login must arrive under the user that this
    // login made.
    for (const auto& event : events) EXPECT_EQ(event.userId, login["_plixUserId"].get<std::string>());
    auto deliveries = (*service)->ReplayIdDeliveries();
    // Exactly one delivery: 0 would mean a lost event, and 2 an event sent again after it was
    // accepted. The loop below asks the same of the replay ids this run made.
    EXPECT_EQ(deliveries[kPendingA], 1);
    EXPECT_EQ(deliveries[kPendingB], 1);
    for (const auto& [replayId, count] : deliveries) EXPECT_EQ(count, 1) << replayId;
  }

  // No script this time. Consent is stored, so the start must get through without a tap.
  BackgroundCourt secondCourt("--data-dir " + data + " --log " + dir.File("second.log"), dir.File("second.out"));
  EXPECT_TRUE(secondCourt.WaitUntil([&] {
    return Has(ReadFile(dir.File("second.log")),
               "Info: [INITIALIZER] RootInitializationStep finalized initialization.");
  }));
  auto second = secondCourt.Stop();
  ASSERT_EQ(second.exitCode, 0) << second.output;
  log = ReadFile(dir.File("second.log"));
  EXPECT_NE(at("Info: Skipping Plix consent with true\n"), std::string::npos) << log;
  EXPECT_NE(at(", new user: False"), std::string::npos) << log;
  EXPECT_NE(at("Info: [INITIALIZER] RootInitializationStep finalized initialization."), std::string::npos);
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto again = engine::json::Parse((*prefs)["plix_platform_UserLoginData"].get<std::string>()).value();
  // The same user as before together with "new user: False" shows that the login was reused and
  // that no second account was made.
  EXPECT_EQ(again["_plixUserId"], login["_plixUserId"]);
}

// The keys of the first event of that name the local Kelto accepted, in the order they arrived; with
// `level`, of the first one for that level.
std::vector<std::string> KeysOf(const std::vector<services::StoredEvent>& events, const std::string& name,
                                const std::string& level = "") {
  for (const auto& event : events) {
    // Events of another name are passed over. Among those that match, arrival order decides, so
    // the answer describes the earliest.
    if (event.name != name) continue;
    std::vector<std::string> keys;
    // Without a wanted level the first event of the name is good enough. With one, a pair with the
    // key level and that value has to be present; an event without data cannot match then.
    bool levelMatches = level.empty();
    if (event.data) {
      for (const auto& [key, value] : *event.data) {
        keys.push_back(key);
        if (key == "level" && value == level) levelMatches = true;
      }
    }
    if (levelMatches) return keys;
  }
  // A text that is no event key. A comparison with the expected keys fails and prints why, which
  // an empty list would not tell.
  return {"(not accepted)"};
}

TEST(CourtExecutable, AFirstRunTracksItsSessionConsentPauseAndLevelsAndASecondStartSkipsTheConsentEvent) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Real time: the pause reaches the modules once the SDK has started, after the login over HTTPS.
  std::ofstream(dir.File("first.script"))
      << "1.5 tap YesButton\n5 pause\n5.5 resume\n6 level start 7\n6.5 level pass 7\n9 quit\n";
  // The pause at 5 s is meant for modules that exist only after the login, and with real-time
  // frames that login has some five seconds.
  auto first = Court("--ui none --data-dir " + data + " --script " + dir.File("first.script") + " --log " +
                     dir.File("first.log"));
  ASSERT_EQ(first.exitCode, 0) << first.output;
  auto log = ReadFile(dir.File("first.log"));
  // Captures `log` by reference, so the same helper serves the second start once its log has been
  // read in.
  auto at = [&](const std::string& line) { return log.find(line); };
  // Makes sure that the pause came after the start-up. If it came earlier the tracking modules
  // could not have seen it, and the checks below would fail for a less clear reason.
  ASSERT_LT(at("[INITIALIZER] RootInitializationStep finalized initialization."), at("[TRACK] TrackSessionPause"))
      << log;
  for (const char* line :
       {"Info: [TRACK] TrackSessionStart | SDK Version:2.0.0 | Session Start Time: ", "Info: [TRACK] TrackSignUp",
        "Info: [TRACK] Plix_Consent_Popup_Result: plixConsentResult=True",
        "Info: [TRACK] TrackConsentStatusChange | Reason: Forced", "Info: [TRACK] TrackSessionPause",
        "Info: [TRACK] TrackSessionContinue", "Info: [TRACK] TrackLevelStart: level=7 segment=0",
        "Info: [TRACK] TrackLevelComplete: level=7 total coins=0"}) {
    EXPECT_NE(at(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(at("Session ID"), std::string::npos) << "no session id in a log line";

  using Keys = std::vector<std::string>;
  {
    auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
    ASSERT_TRUE(service.ok()) << service.error();
    auto events = (*service)->Events();
    // The lists compare names and order of the keys, not their values, since times, ids and device
    // data differ from run to run.
    EXPECT_EQ(KeysOf(events, "SDKSession_Start"),
              (Keys{"sdk_version", "session_id", "session_no", "start_time", "fresh_memory"}));
    EXPECT_EQ(KeysOf(events, "Sign_Up"), (Keys{"app_version", "device_model"}));
    EXPECT_EQ(KeysOf(events, "Plix_Consent_Popup_Result"), (Keys{"plix_consent_result"}));
    EXPECT_EQ(KeysOf(events, "Consent_Status_Change"),
              (Keys{"reason", "applicability", "analytics_consent", "ad_consent"}));
    EXPECT_EQ(KeysOf(events, "SDKSession_Pause"),
              (Keys{"sdk_version", "session_id", "session_no", "pause_time", "duration"}));
    EXPECT_EQ(KeysOf(events, "SDKSession_Continue"),
              (Keys{"sdk_version", "session_id", "session_no", "continue_time", "duration", "fresh_memory"}));
    // The scripted level; the game reports its own first case with its pairs.
    EXPECT_EQ(KeysOf(events, "Level_Start", "7"), (Keys{"level", "score"}));
    EXPECT_EQ(KeysOf(events, "Level_Completed", "7"), (Keys{"level", "score"}));
  }
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto tracking = engine::json::Parse((*prefs)["tracking_data"].get<std::string>());
  ASSERT_TRUE(tracking.ok());
  EXPECT_EQ((*tracking)["_sessionCountAllTime"], 1);
  // The script's resume had made the session visible again, so the stored false can only come from
  // the quit.
  EXPECT_EQ((*tracking)["_visible"], false) << "the quit was tracked as a pause";

  // This start has nothing to answer. It runs four seconds and quits.
  std::ofstream(dir.File("second.script")) << "4 quit\n";
  auto second = Court("--ui none --data-dir " + data + " --script " + dir.File("second.script") + " --log " +
                      dir.File("second.log"));
  ASSERT_EQ(second.exitCode, 0) << second.output;
  log = ReadFile(dir.File("second.log"));
  EXPECT_NE(at("Info: [TRACK] Applying already collected consent, skipping analytics event."), std::string::npos)
      << log;
  EXPECT_EQ(at("[TRACK] TrackConsentStatusChange"), std::string::npos);
  auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
  ASSERT_TRUE(service.ok());
  int consentEvents = 0;
  // Counts over both runs, as they share the service's database. One event means that the second
  // start applied the stored consent without reporting it again.
  for (const auto& event : (*service)->Events()) consentEvents += event.name == "Consent_Status_Change";
  EXPECT_EQ(consentEvents, 1);
}

// The web3 SDK logs in over HTTPS on the SL client's threads while the frames run back to back: a long
// script gives the real time it needs.
TEST(CourtExecutable, TheRemoteSwitchTurnsTheWeb3SdkOffOnceTheRemoteValuesAreIn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  WithRemoteValues(data, R"({"starlumeActive": false})");
  // 1800 s at 1/60 s a frame are 108,000 frames, run back to back. The pause, the resume and the
  // quit come after them, so an SDK that were still there would have a reason to log something.
  std::ofstream(dir.File("run.script")) << "1800 pause\n1801 resume\n1802 quit\n";
  auto result = Court("--fixed-dt 0.0166667 --ui none --data-dir " + data + " --script " + dir.File("run.script") +
                      " --log " + dir.File("run.log"));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  auto log = ReadFile(dir.File("run.log"));
  auto reading = log.find("starlumeActive:False from the fetched remote values");
  ASSERT_NE(reading, std::string::npos) << log;
  // The SDK must have begun its start before the switch is read. Otherwise the test would show an
  // SDK that was not started and not one that was turned off.
  EXPECT_LT(log.find("Info: [StarlumeSDK] Initializing Wavro Platform\n"), reading) << "the SDK had started";
  // The start under way finishes its controllers' start in that frame; then the SDK is gone and has
  // nothing to say about the start, a pause, a resume or the quit.
  auto after = log.substr(log.find('\n', reading) + 1);
  for (const char* line : {"Starlume SDK Initialized", "[StarlumeSDK] Application "}) {
    EXPECT_EQ(after.find(line), std::string::npos) << line << " after the switch:\n" << after;
  }
}

TEST(CourtExecutable, TheWeb3SdkLogsInToTheLocalSlAndTheNextRunReusesItsTokens) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script")) << "1800 quit\n";
  // Both calls use the same data folder and the same script, so the second is the next start of
  // the same installation.
  auto run = [&](const std::string& name) {
    auto result = Court("--fixed-dt 0.0166667 --ui none --data-dir " + data + " --script " + dir.File("run.script") +
                        " --log " + dir.File(name));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return ReadFile(dir.File(name));
  };
  auto first = run("first.log");
  auto at = [&](const std::string& line) { return first.find(line); };
  std::vector<std::size_t> order;
  for (const char* line : {"Info: [StarlumeSDK] Initializing Wavro Platform\n", "Info: [StarlumeSDK] Trying To Login\n",
                           "Info: [StarlumeSDK] Login Successful. Server Time: ",
                           "Info: [StarlumeSDK]|[StarlumeSelfQA] Starlume SDK Initialized\n"}) {
    order.push_back(at(line));
    ASSERT_NE(order.back(), std::string::npos) << line << "\n" << first;
  }
  // The positions of the four lines must rise. Each was found from the start of the log, so this
  // is where their order is checked.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  for (const char* key : {"sl_install_time", "save-key-auth-token", "save-key-device-token", "save-key-sl-user-id"}) {
    ASSERT_TRUE((*prefs)[key].is_string()) << key;
  }
  auto authToken = (*prefs)["save-key-auth-token"].get<std::string>();
  auto deviceToken = (*prefs)["save-key-device-token"].get<std::string>();
  auto userId = (*prefs)["save-key-sl-user-id"].get<std::string>();
  // Besides the user's two tokens, the names the local service is set up with are searched for as
  // well. Their absence covers the whole first log, from start to quit.
  for (const std::string& secret :
       {authToken, deviceToken, std::string("court-local-sl"), std::string("court-local-developer-key")}) {
    EXPECT_EQ(first.find(secret), std::string::npos) << "a secret reached the log";
  }

  auto second = run("second.log");
  // The id comes from the first run's store, so the line proves both that the stored login was
  // used and that the service still knew the user.
  EXPECT_NE(second.find("Login succeeded. User id: " + userId + ", new user: False"), std::string::npos) << second;
  EXPECT_NE(second.find("Info: [StarlumeSDK]|[StarlumeSelfQA] Starlume SDK Initialized\n"), std::string::npos);
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // Unchanged tokens show that the second login did not replace them. The service's own database
  // is then asked whether it accepts exactly these values.
  EXPECT_EQ((*prefs)["save-key-auth-token"], authToken);
  EXPECT_EQ((*prefs)["save-key-device-token"], deviceToken);
  auto service = services::ServiceStore::Open(data + "/sl.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  EXPECT_TRUE((*service)->CheckUser(userId, authToken, deviceToken)) << "the local SL knows the stored tokens";
}

// The shipped assets in a folder of the test's own, with one settings file changed.
std::string AssetsWith(const testing_support::TempDir& dir, const std::string& settingsFile,
                       const std::function<void(engine::json::Json&)>& change) {
  namespace fs = std::filesystem;
  // The whole tree is copied and the change is made to the copy, so the shipped assets stay as
  // they are for the other tests. The folder name is fixed, which allows one such copy for each
  // temporary folder.
  auto root = dir.File("assets");
  fs::copy(engine::Resources::Root(), root, fs::copy_options::recursive);
  auto settings = root + "/" + settingsFile;
  // The file is read in full before it is opened for writing, as opening it with trunc empties it.
  auto json = engine::json::Parse(ReadFile(settings));
  EXPECT_TRUE(json.ok());
  change(*json);
  std::ofstream(settings, std::ios::trunc) << json->dump(2);
  return root;
}

// The economy's development mode on: rewarded buttons pay at once.
std::string DevelopmentModeAssets(const testing_support::TempDir& dir) {
  // Callers pass the returned folder to court through the variable COURT_ASSETS_DIR, without which
  // it would read the shipped assets.
  return AssetsWith(dir, "PlixGameEconomics/EconomicsData/GameEconomicsData.json",
                    [](engine::json::Json& json) { json["DevelopmentMode"] = true; });
}

TEST(CourtExecutable, TheGalleryOpensTheShopWhoseRewardsBuyARandomItemThatTheNextRunKeeps) {
  testing_support::TempDir dir;
  auto assets = DevelopmentModeAssets(dir);
  auto data = dir.File("d");
  // Runs court on the test's shared data folder. Name, steps and flags differ from call to call,
  // and the changed assets are used each time.
  auto run = [&](const std::string& name, const std::string& steps, const std::string& flags) {
    std::ofstream(dir.File(name + ".script")) << steps;
    auto result = Court("--ui none " + flags + " --fixed-dt 0.0166667 --script " + dir.File(name + ".script") +
                            " --data-dir " + data + " --log " + dir.File(name + ".log"),
                        "COURT_ASSETS_DIR=" + assets + " ");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return ReadFile(dir.File(name + ".log"));
  };
  auto first = run("first",
                   // The judge room's first visit has put the first outfit (a Rare item) in use, so the
                   // shop opens on its tab.
                   // The consent popup of the first start covers the gallery until it is answered; then the
                   // ad module starts, and the first reward is a rewarded ad whose overlay covers the shop
                   // while it plays.
                   "0 await NoButton\n3 tap OpenItemShop\n3.5 tap RewardedButton\n+6 tap RewardedButton\n"
                   "+6 tap CommonTab\n"
                   "+0.3 tap BuyButton\n"
                   "+3 quit\n",
                   "--gallery");
  // A plus sign in a script time counts from the step before, so +6 leaves six seconds for an ad's
  // overlay to close before the next tap. This check fails if one of those taps came too early.
  EXPECT_FALSE(Has(first, "Script tap found nothing")) << first;
  EXPECT_TRUE(Has(first, "Info: [GEM] SetBuyButtonInteractability:")) << first;
  EXPECT_TRUE(Has(first, "Info: Unlocked Shop Item is Saved")) << first;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 350);
  auto bytes = ReadFile(data + "/plix-game-economics-module-shop-unlocked-items.save");
  // The save is a binary format and not JSON, so its bytes go to the economy's own reader and need
  // no description here.
  auto save = plix::economy::ReadShopSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(save.ok()) << save.error();
  auto* common = save->UnlockedShopItems.Find(plix::economy::ItemRarity::Common);
  ASSERT_NE(common, nullptr);
  // One purchase unlocks one common item. Which one it is was left to chance, so the id is read
  // from the save and used in the checks that follow.
  ASSERT_EQ(common->Count(), 1);
  auto id = std::to_string(common->Items()[0]);
  // The bought item must also be the one in use for its rarity, which is a separate entry of the
  // save.
  EXPECT_EQ(*save->InUseItemIds.Find(plix::economy::ItemRarity::Common), common->Items()[0]);
  EXPECT_TRUE(Has(first, "Info: Plix Shop Item ID:" + id + " is being used")) << first;

  auto second = run("second", "0.5 tap OpenItemShop\n1.5 quit\n", "--gallery");
  EXPECT_TRUE(Has(second, "Info: Unlocked Shop Items are Loaded")) << second;
  EXPECT_TRUE(Has(second, "Info: Plix Shop Item ID:" + id + " is being used")) << second;
  // The number is 2 after one common item was bought. On a new folder the same line reads 3, as
  // the economy test above expects.
  EXPECT_TRUE(Has(second, "Info: [GEM] SetBuyButtonInteractability:2:Common")) << second;

  // Without the flag there is no gallery.
  auto third = run("third", "0.5 tap OpenItemShop\n1.0 quit\n", "");
  EXPECT_TRUE(Has(third, "Warning: Script tap found nothing to tap: OpenItemShop")) << third;
}

// court --ui none --gallery at a fixed frame time over a fresh data folder, running the script: its log and
// the preferences it left.
struct GalleryRun {
  // Log and preferences of one gallery run. The order of the two members matters, because callers
  // unpack them by position.
  std::string log;
  engine::json::Json prefs;
};

GalleryRun RunGallery(const testing_support::TempDir& dir, const std::string& script,
                      const std::string& environment = "") {
  auto data = dir.File("d");
  // Script and log have fixed names, so one temporary folder serves one gallery run unless its
  // files may be overwritten.
  std::ofstream(dir.File("gallery.script")) << script;
  auto run = Court("--ui none --gallery --fixed-dt 0.0166667 --data-dir " + data + " --script " +
                       dir.File("gallery.script") + " --log " + dir.File("gallery.log"),
                   environment);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  EXPECT_TRUE(prefs.ok());
  // If the preferences cannot be parsed the caller gets an empty object. The failure is already
  // recorded, and a lookup by key still works.
  return {ReadFile(dir.File("gallery.log")), prefs.ok() ? *prefs : engine::json::Json::object()};
}

// Without development mode the shop's rewarded button waits for the ad module's rewarded ad (it loads
// once consent is given) and the ad, watched to its end, pays once.
TEST(CourtExecutable, TheShopsRewardedButtonPaysOnceForARewardedAdWatchedToItsEnd) {
  testing_support::TempDir dir;
  // The tap at 1.6 s has to fail and the one at 6 s has to open the ad. The remaining six seconds
  // let it play to its end.
  auto [log, prefs] = RunGallery(dir,
                                 "1 tap YesButton\n"
                                 "1.5 tap OpenItemShop\n"
                                 "1.6 tap RewardedButton\n"
                                 "6 tap RewardedButton\n"
                                 "12 quit\n");
  // The first tap comes before the ad has loaded: the button takes no tap then.
  auto refused = log.find("Warning: Script tap found nothing to tap: RewardedButton");
  auto loaded = log.find("OnRewardedVideoLoaded");
  const std::string show = "Info: Shop screen: Rewarded ad show..";
  auto shown = log.find(show);
  ASSERT_NE(shown, std::string::npos) << log;
  // `shown` is known to exist. A text that was missing would give npos and could not be less than
  // it, so these two comparisons also prove that the refusal and the loading were logged.
  EXPECT_LT(refused, loaded) << log;
  EXPECT_LT(loaded, shown) << log;
  // One show line in the whole log, so the refused tap was not kept and played later.
  EXPECT_EQ(log.find(show, shown + show.size()), std::string::npos) << log;
  EXPECT_LT(log.find("OnRewardedVideoReceivedRewardEvent", shown), log.find("Info: Shop screen unsubscribe events"));
  // The starting 100 and one reward of 500. A reward paid twice would give 1100.
  EXPECT_EQ(prefs["plix-game-economics-module-coin-amount"], 600);
}

// The gallery's level-end screens and rate-us popup, through the economy's own controls, with the ad
// module as it runs by default (no interstitial is ready then).
TEST(CourtExecutable, TheGalleryOpensTheLevelEndScreensAndTheRateUsPopup) {
  testing_support::TempDir dir;
  // The retry screen opens at 2 s and is left alone until 11 s. Its countdown therefore runs out
  // by itself and ends the game, with no tap in between.
  auto [log, prefs] = RunGallery(dir,
                                 "0 await YesButton\n"
                                 "1 tap OpenResultWon\n"
                                 "1.5 tap NoThanksButton\n"
                                 "2 tap OpenRetryRevive\n"
                                 "11 tap OpenRateUs\n"
                                 "11.5 tap RateUsNoButton\n"
                                 "12 quit\n");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  std::size_t at = 0;
  for (const char* line : {"Info: Result Screen: Skip Interstitial ad showing", "Info: Result Screen: Level Passed",
                           "Info: Result Screen: Going back to main menu", "STATE CHANGED TO: MainMenu",
                           "Info: Retry Screen: Starting countdown..", "Info: Retry Screen: End game",
                           "STATE CHANGED TO: MainMenu", "Info: [GEM] Rate us popup <color=red>NO</color> clicked"}) {
    auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
    // Moves past the hit, since the change to the main menu is listed twice: once after the result
    // screen and once after the retry screen. Without this step both would match the same line.
    at = found + 1;
  }
  // The starting 100 and a level payout of 105. The next test triples the same payout.
  EXPECT_EQ(prefs["plix-game-economics-module-coin-amount"], 205);
  EXPECT_EQ(prefs["plix-game-economics-module-rate-us-popup-showed"], 1);
}

// In development mode the result screen's rewarded button triples the payout at once.
TEST(CourtExecutable, InDevelopmentModeTheResultScreensRewardedButtonTriplesThePayout) {
  testing_support::TempDir dir;
  auto assets = DevelopmentModeAssets(dir);
  // The rewarded button is tapped half a second after the screen opens. That is enough here, as no
  // ad has to load or play in this mode.
  auto [log, prefs] = RunGallery(dir, "0 await YesButton\n1 tap OpenResultWon\n1.5 tap RewardedButton\n2 quit\n",
                                 "COURT_ASSETS_DIR=" + assets + " ");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_TRUE(Has(log, "Info: Result Screen: Rewarded Ad watched")) << log;
  // 100 to start and three times 105, which is 315.
  EXPECT_EQ(prefs["plix-game-economics-module-coin-amount"], 415);
}

// The records of a stand-in's JSON-lines file, in order.
std::vector<engine::json::Json> Records(const std::string& file) {
  // A file that is not there gives an empty list. A line that is not JSON, on the other hand, is
  // not skipped here, unlike in the reader further down.
  std::vector<engine::json::Json> records;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) records.push_back(engine::json::Parse(line).value());
  return records;
}

TEST(CourtExecutable, AFirstCaseAnsweredRightStageByStageReachesTheWinScreenAndMovesTheLevelOn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  WithoutTheJudgeRoomScene(data);
  // The first case starts by itself; its answers come up 3 s after each stage's talk.
  std::ofstream(dir.File("case.script")) << "1.5 tap YesButton\n"
                                            "8 tap Hear more from both sides\n"
                                            "14 tap The baker may keep baking\n"
                                            "22 quit\n";
  // The text front end is needed because the test looks at what the player is told, which does not
  // stand in the log.
  auto run = Court("--ui text --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("case.script") + " --log " +
                   dir.File("case.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("case.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_TRUE(Has(log, "Info: <color=white>CompleteLevel</color> uniqueLevelID:1\n")) << log;
  EXPECT_TRUE(Has(run.output, "Case won")) << run.output;
  // The screen tells that the last answer was judged right.
  auto answered = run.output.rfind(") The baker may keep baking");
  ASSERT_NE(answered, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  ~ Right Verdict\n", answered), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Wrong Verdict"), std::string::npos) << run.output;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The bonus state is stored as 0 after this first win. The level below has moved from 0 to 1, so
  // the next start begins with the second case.
  EXPECT_EQ((*prefs)["BonusPopUpState"], 0);
  auto saved = engine::json::Parse((*prefs)["Data"].get<std::string>());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 1);

  // One light impulse per judged answer, each as its answer is decided (the diamonds of the win follow).
  std::ifstream haptics(data + "/haptics.jsonl");
  std::vector<std::string> impulses;
  for (std::string line; std::getline(haptics, line);) impulses.push_back(engine::json::Parse(line).value()["impulse"]);
  // Two answers were given, so at least two impulses must be there. More may follow, which is why
  // the size is not compared exactly.
  ASSERT_GE(impulses.size(), 2u);
  EXPECT_EQ(impulses[0], "Light");
  EXPECT_EQ(impulses[1], "Light");
}

// With the local backend the web3 SDK logs in (over HTTPS in real time: the script gives it the frames
// it needs), prepares MetaMask from the local registry and, on the
// script's connect, opens the simulated wallet, which approves on Polygon over the local bridge relay.
// The disconnect and the second connect show that nothing of the connection URI is written anywhere.
TEST(CourtExecutable, TheScriptedConnectReachesTheSimulatedWalletWhichApprovesOnPolygon) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script"))
      << "1800 wallet connect\n1810 wallet disconnect\n1820 wallet connect\n1830 quit\n";
  auto run = Court("--fixed-dt 0.0166667 --ui none --data-dir " + data + " --script " + dir.File("run.script") +
                   " --log " + dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("run.log"));
  // The address of the simulated wallet. It has to appear unchanged in the log, in the stored
  // preferences and in the wallet's own record of its approvals.
  const std::string account = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
  std::vector<std::size_t> order;
  for (const std::string& line : std::vector<std::string>{
           "Info: [StarlumeSDK]|[WalletConnect] Setup default wallet MetaMask\n",
           "Info: [StarlumeSDK] IsConnected:False\n", "Info: [StarlumeSDK] Session Connected Event Received\n",
           "Info: [StarlumeSDK] Accounts:1, Account:" + account + ", ChainId:137,",
           "Info: [StarlumeSDK] Disconnected\n", "Info: [StarlumeSDK] Socket Disconnected\n"}) {
    // Each search begins where the previous hit lies, which makes the list an order and not just a
    // set. The first one has no predecessor and starts at 0.
    order.push_back(log.find(line, order.empty() ? 0 : order.back()));
    ASSERT_NE(order.back(), std::string::npos) << line << "\n" << log;
  }
  // Starts behind the disconnect, so the first connect's line cannot be found again and the second
  // connect has to have its own.
  auto again = log.find("Info: [StarlumeSDK] Session Connected Event Received\n", order.back());
  EXPECT_NE(again, std::string::npos) << "the second connect\n" << log;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["Account"], account);

  std::vector<std::string> approvedTopics;
  for (const auto& record : Records(data + "/wallet_app.jsonl")) {
    // The wallet writes down other calls too. Chain id 137 is Polygon, and both approvals have to
    // name it.
    if (record["call"] != "approveSession") continue;
    EXPECT_EQ(record["account"], account);
    EXPECT_EQ(record["chainId"], 137);
    approvedTopics.push_back(record["topic"]);
  }
  // One approval for each connect of the script. The topics are collected because the relay check
  // below needs to know which messages to look for.
  ASSERT_EQ(approvedTopics.size(), 2u);
  auto relayed = Records(data + "/wallet_bridge.jsonl");
  for (const auto& topic : approvedTopics) {
    // A relay record counts if it was published to this topic and reached one receiver. A message
    // that was published with nobody listening would have 0 there and would not do.
    auto delivered = std::any_of(relayed.begin(), relayed.end(), [&](const engine::json::Json& record) {
      return record["call"] == "publish" && record["topic"] == topic && record["delivered"] == 1;
    });
    EXPECT_TRUE(delivered) << "the relay delivered the approval to the game's topic " << topic;
  }

  // Collects the log and the JSON-lines files directly in the data folder, so a file that a
  // further simulated SDK adds there is searched without a change to this test.
  std::vector<std::string> written{dir.File("run.log")};
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().extension() == ".jsonl") written.push_back(entry.path().string());
  }
  for (const auto& file : written) {
    auto text = ReadFile(file);
    // The three marks of a WalletConnect v1 URI: its scheme, the session's key and the address of
    // the bridge. The key lets its holder read the session, so none of the written files may hold
    // a part of the URI.
    for (const char* part : {"wc:", "key=", "bridge="}) {
      EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << file;
    }
  }
  EXPECT_EQ(run.output.find("wc:"), std::string::npos);
}

TEST(CourtExecutable, TheConnectedWalletsNftsComeFromTheLocalChainAndTheirBalancesFromTheSl) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script")) << "1800 wallet connect\n1830 quit\n";
  auto run = Court("--fixed-dt 0.0166667 --ui none --data-dir " + data + " --script " + dir.File("run.script") +
                   " --log " + dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("run.log"));
  const std::string account = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
  // Counting, and not just finding, shows that a request was made once and not repeated.
  auto count = [&](const std::string& text) {
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Info: [StarlumeSDK] Wallet:" + account + " Has 3 Amount Of NFTs\n"), 1) << log;
  // The chain starts with the first contract read after the wallet connected.
  EXPECT_EQ(count("Info: The local chain starts\n"), 1);
  // The order of the two lines proves that the chain is started on demand. A chain brought up with
  // the game would have logged its line before the wallet connected.
  EXPECT_LT(log.find("Info: [StarlumeSDK] Session Connected Event Received\n"),
            log.find("Info: The local chain starts\n"));
  // The text stops before the id, so this counts the owner lines of all tokens. Three of them fit
  // the three NFTs reported above.
  EXPECT_EQ(count("Info: [StarlumeSDK] ownerOfNftId:"), 3);
  // The SL stand-in's tables (assets/Services/SL.json): one balance and one window answer per NFT.
  struct Answer {
    std::string id, tokens, secs;
  };
  // NFT 1 has a balance of 1250 and a window of 86400, NFT 2 has 40 and 0, and NFT 3 has 0 for
  // both. The zeros matter, as an empty balance must still be answered and logged.
  for (const auto& [id, tokens, secs] : {Answer{"1", "1250", "86400"}, Answer{"2", "40", "0"}, Answer{"3", "0", "0"}}) {
    EXPECT_EQ(count("Info: [StarlumeSDK] ownerOfNftId:" + id + " is " + account + "\n"), 1) << id;
    EXPECT_EQ(count("Token Balance Request Succeeded. joqBalance:" + tokens + ", nftId:" + id + "\n"), 1) << id;
    EXPECT_EQ(
        count("RewardingWindowRequestResulted with status:SuccessCompleted, window:" + secs + ", nftId:" + id + "\n"),
        1)
        << id;
  }
  // The totals leave out the id. With the three single checks in the loop they show that there was
  // no fourth request.
  EXPECT_EQ(count("Token Balance Request Succeeded."), 3);
  EXPECT_EQ(count("RewardingWindowRequestResulted with status:"), 3);
  EXPECT_EQ(count("Info: [StarlumeSDK]|[WATCH] All Processes Took:"), 1);
  EXPECT_EQ(log.find("EVM Error"), std::string::npos);
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["key-starlume-wallet-address"], account);
}

// The processes `pid` started that still run, each as its command name.
std::vector<std::string> ChildCommands(pid_t pid) {
  std::vector<std::string> commands;
  std::error_code ec;
  // Linux lists children by the thread that started them, so the walk goes over all threads of the
  // process and also finds what a worker started. With `ec` a process that has just ended gives an
  // empty list and no exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    pid_t child = 0;
    while (children >> child) commands.push_back(ReadFile("/proc/" + std::to_string(child) + "/comm"));
  }
  return commands;
}

// The local chain's node holds some hundred megabytes; a run that never connects a wallet starts none,
// neither at the start nor once the SDK has started.
TEST(CourtExecutable, ARunThatNeverConnectsAWalletStartsNoNodeProcess) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The popup is awaited from time 0 and answered as soon as it is there, as in real time its
  // moment is not known.
  std::ofstream(dir.File("run.script")) << "0 await YesButton\n";
  BackgroundCourt court(
      "--ui none --data-dir " + data + " --script " + dir.File("run.script") + " --log " + dir.File("run.log"),
      dir.File("output.txt"));
  // Collected at each look of the wait, so a process that had ended again before the start-up was
  // complete is still noticed if a look met it.
  std::vector<std::string> children;
  auto started = court.WaitUntil([&] {
    for (auto& command : ChildCommands(court.pid())) children.push_back(command);
    return ReadFile(dir.File("run.log")).find("Info: [INITIALIZER] RootInitializationStep finalized initialization.") !=
           std::string::npos;
  });
  // One more look after the start-up has finished, because the condition reads the children before
  // it reads the log.
  for (auto& command : ChildCommands(court.pid())) children.push_back(command);
  auto run = court.Stop();
  ASSERT_TRUE(started) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The message is built only when the expectation fails. The list has an entry then, so taking
  // its first is allowed.
  EXPECT_TRUE(children.empty()) << children.front();
  EXPECT_EQ(ReadFile(dir.File("run.log")).find("The local chain starts"), std::string::npos);
  // No folder of the chain either, so nothing of it was prepared on disk for a later use.
  EXPECT_FALSE(std::filesystem::exists(data + "/chain"));
}

}  // namespace

// The admin panel's script: consent, the toggle button, then every tab.
void WritePanelScript(const std::string& file) {
  // The steps lie at least a second apart, so each page is drawn before the next is opened.
  // Controls inside a page follow the tab they belong to, as they can be tapped only while it is
  // open.
  std::ofstream(file) << "1 tap YesButton\n"
                         "8 tap AdminPanelToggleButton\n"
                         "9 tap TabLogs\n"
                         "10 tap TabEvents\n"
                         "11 tap TabInitSteps\n"
                         "12 tap TabAdNetworks\n"
                         "13 tap TabRemote\n"
                         "14 tap NotExistToggle\n"
                         "15 tap TabProfile\n"
                         "16 tap TabML\n"
                         "17 tap MLFeaturesTab\n"
                         "18 tap MLModelsTab\n"
                         "19 tap HardcoreModelToggle\n"
                         "20 tap TabEvents\n";
}

TEST(CourtExecutable, TheDebugPanelFlagOpensTheAdminPanelAndEveryTabCanBeTapped) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // A key that the game does not declare. The remote page has to list it with the mark NOT EXIST
  // and its value 7, which is checked in the printed pages.
  WithRemoteValues(data, R"({"panelCheckUndeclared": 7})");
  WritePanelScript(dir.File("panel.script"));
  auto run = Court("--debug-panel --ui text --fixed-dt 0.0166667 --seconds 30 --data-dir " + data + " --script " +
                   dir.File("panel.script") + " --log " + dir.File("panel.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("panel.log"));
  EXPECT_TRUE(Has(log, "Info: [[AdminPanel]]True\n")) << log;
  EXPECT_TRUE(Has(log, "Info: [AdminPanel] Initialized\n"));
  EXPECT_TRUE(Has(log, "Info: RemotePage Opened\n"));
  // All the taps of the script must have hit something, so this line covers each tab and toggle
  // without naming it again.
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_FALSE(Has(log, "Template not found: AdminPanel")) << log;

  // The pages as the terminal shows them: no rich-text tags.
  EXPECT_TRUE(Has(run.output, "Requests : "))
      << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
  EXPECT_TRUE(Has(run.output, "Successful : "));
  EXPECT_TRUE(Has(run.output, "Fails : "));
  EXPECT_TRUE(Has(run.output, "panelCheckUndeclared NOT EXIST value : 7"));
  EXPECT_TRUE(Has(run.output, "TotalAllocatedMemory : "));
  // The player-model page: the session records, then every feature with its value, then a model.
  EXPECT_TRUE(Has(run.output, "ID: "));
  EXPECT_TRUE(Has(run.output, "  ScoreUpto = "));
  EXPECT_TRUE(Has(run.output, "  PadChurnNoReturnMax = 0\n"));
  EXPECT_TRUE(Has(run.output, "Hardcore Probability"));
  // The log keeps its colour tags, but the terminal pages must not show them as text.
  EXPECT_FALSE(Has(run.output, "<color="));
}

TEST(CourtExecutable, WithoutTheDebugPanelFlagThereIsNoPanel) {
  testing_support::TempDir dir;
  // The consent is answered as in the test with the flag, so the missing flag is the one
  // difference that explains why the button is not there.
  std::ofstream(dir.File("plain.script")) << "1 tap YesButton\n8 tap AdminPanelToggleButton\n";
  auto run = Court("--fixed-dt 0.05 --seconds 12 --data-dir " + dir.File("d") + " --script " +
                   dir.File("plain.script") + " --log " + dir.File("plain.log"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("plain.log"));
  EXPECT_TRUE(Has(log, "Info: [AdminPanel] Debug Mode false\n")) << log;
  EXPECT_FALSE(Has(log, "[AdminPanel] Initialized"));
  EXPECT_TRUE(Has(log, "Warning: Script tap found nothing to tap: AdminPanelToggleButton"));
}

TEST(CourtExecutable, TheDebugPanelFlagNeedsTheLocalBackend) {
  // Each flag is valid alone and the pair is refused. It counts as a bad command line, hence exit
  // code 2 as for an unknown flag.
  auto run = Court("--debug-panel --backend https://127.0.0.1:8443");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_TRUE(Has(run.output, "--debug-panel needs --backend local")) << run.output;
}

namespace {

// The UI module's screens from the gallery, with no rewarded or interstitial ad unit configured, so no
// ad is ever ready: the result screen offers only continue and the retry screen ends the game at once.
TEST(CourtExecutable, TheGalleryOpensTheUIModulesResultRetryAndDailySpinScreens) {
  testing_support::TempDir dir;
  // Empty ids switch the two ad units off in the copied settings. The rest of the ad settings
  // stays as shipped.
  auto assets = AssetsWith(dir, "Plix/Settings/AdSettings.json", [](engine::json::Json& json) {
    json["rewardedAdID"] = "";
    json["interstitialAdID"] = "";
  });
  auto [log, prefs] = RunGallery(dir,
                                 "1 tap YesButton\n"
                                 "3 tap OpenUIResult\n"
                                 "3.5 tap ContinueButton\n"
                                 "4 tap OpenUIRetry\n"
                                 "5 tap OpenDailySpin\n"
                                 "5.5 tap FreeSpinButton\n"
                                 "15.5 quit\n",
                                 "COURT_ASSETS_DIR=" + assets + " ");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  const std::string spinLine = "Info: Daily Spin: Coins_Medium pays ";
  // Start of the search for the next line. It moves on after each hit, so the list is an order and
  // a repeated text would need a second occurrence.
  std::size_t at = 0;
  for (const std::string line :
       {"Info: Result Screen: Reward Collected", "Info: Result Screen: Skip Interstitial ad showing",
        "Info: Result Screen: Level Passed", "Info: Result Screen: Going back to main menu",
        "STATE CHANGED TO: MainMenu", "Info: Retry Screen: Rewarded Ad is not ready to show",
        "Info: Retry Screen: End game", "STATE CHANGED TO: GameOverDefeat", spinLine.c_str()}) {
    auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
    at = found + 1;
  }
  // The first spin's scripted prize pays 30 to 50 coins.
  int spin = std::stoi(log.substr(log.find(spinLine) + spinLine.size()));
  // The prize is read from the log and then used in the balance below, so the test holds for
  // whichever amount in this range was paid.
  EXPECT_GE(spin, 30);
  EXPECT_LE(spin, 50);

  // One above a new player's level 1; 500 to start, 50 for the level and the spin's prize.
  EXPECT_EQ(StoredRecord(prefs, "player_data")["currentLevel"], 2) << prefs.dump();
  // With a prize of 40, for example, the balance must be 590.
  EXPECT_EQ(EntryWith(StoredRecord(prefs, "currency_data")["currencies"], "currencyID", 1)["amount"], 550 + spin);
  auto draws = EntryWith(StoredRecord(prefs, "payout_draw_records")["allDrawEnteries"], "payoutContext", "Daily Spin");
  // The spin used up draw 1, which a new folder already holds, and draw 2 now stands ready.
  EXPECT_EQ(draws["nthDraw"], 2) << prefs.dump();
}

// With the shipped ad settings a rewarded ad is ready soon after the SDK has started: the result screen
// offers it, and the stand-in's ad watched to its end doubles the level reward.
TEST(CourtExecutable, TheUIModulesResultScreenDoublesTheRewardForARewardedAdWatchedToItsEnd) {
  testing_support::TempDir dir;
  // The ad is started at 3.5 s and the run goes on until 12 s, as the reward depends on the ad
  // being watched to its end.
  auto [log, prefs] = RunGallery(dir,
                                 "1 tap YesButton\n"
                                 "3 tap OpenUIResult\n"
                                 "3.5 tap AdWatchButton\n"
                                 "12 quit\n");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_TRUE(Has(log, "Info: Result Screen: Rewarded Ad watched")) << log;
  // 500 to start and twice the level reward of 50. Without the doubling it would be 550.
  EXPECT_EQ(EntryWith(StoredRecord(prefs, "currency_data")["currencies"], "currencyID", 1)["amount"], 600);
  // Doubling concerns the coins alone; the level still rises by one.
  EXPECT_EQ(StoredRecord(prefs, "player_data")["currentLevel"], 2);
}

}  // namespace

namespace {

// The calls one stand-in wrote to its JSON-lines file, in order.
std::vector<engine::json::Json> SentCalls(const std::string& file) {
  std::vector<engine::json::Json> calls;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    // Lines that do not parse are left out, so the checks are about the calls that can be read.
    if (auto parsed = engine::json::Parse(line)) calls.push_back(*parsed);
  }
  return calls;
}

// Whether a call of this kind was written whose field `key` starts with `prefix`.
bool Wrote(const std::vector<engine::json::Json>& calls, const std::string& call, const std::string& key,
           const std::string& prefix) {
  // The value has to be text and is compared by its beginning. This suits event ids such as
  // SDKSession:Start:, which carry changing parts behind the fixed one.
  return std::any_of(calls.begin(), calls.end(), [&](const engine::json::Json& entry) {
    return entry["call"] == call && entry.contains(key) && entry[key].is_string() &&
           entry[key].get<std::string>().starts_with(prefix);
  });
}

// The calls that carry an event or a report (not the SDKs' own start-up calls).
constexpr std::array<const char*, 8> kEventCalls{"logEvent",      "designEvent", "progressionEvent", "businessEvent",
                                                 "resourceEvent", "logAppEvent", "trackEvent",       "trackAdRevenue"};

}  // namespace

// Real time: consent reaches the outside adaptors once the SDK has started, after the login over HTTPS.
TEST(CourtExecutable, AcceptedConsentLetsTheEventsReachTheOutsideSdksAndARewardedAdReachesEveryDestination) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script")) << "1.5 tap YesButton\n5 pause\n5.5 resume\n8 ad rewarded Open_Paid_Dialog\n"
                                           "16 quit\n";
  // The ad is asked for at 8 s, after the SDK's start, and the quit at 16 s leaves it time to end.
  auto run =
      Court("--ui none --data-dir " + data + " --script " + dir.File("run.script") + " --log " + dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("run.log"));

  // This destination gets both impression events, the rewarded one and the general one. The other
  // destinations are asked for their own form of the same facts.
  auto app = SentCalls(data + "/app_analytics_sdk.jsonl");
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "SDKSession_Start")) << log;
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "Consent_Status_Change"));
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "Ad_Rewarded_Impression"));
  EXPECT_TRUE(Wrote(app, "logEvent", "name", "custom_ad_impression"));

  auto game = SentCalls(data + "/game_analytics_sdk.jsonl");
  EXPECT_TRUE(Wrote(game, "designEvent", "eventId", "SDKSession:Start:"));
  EXPECT_TRUE(Wrote(game, "designEvent", "eventId", "Consent:StatusChange:Forced?"));
  EXPECT_TRUE(Wrote(game, "designEvent", "eventId", "Ad:Rewarded:Impression:"));

  auto attribution = SentCalls(data + "/attribution_sdk.jsonl");
  // The call records that a token was set and not the token itself, which the last checks of this
  // test confirm for all four files.
  EXPECT_TRUE(Wrote(attribution, "start", "appToken", "set"));
  // The pre-permission popup's event, the rewarded impression's and the ad-revenue report.
  EXPECT_TRUE(Wrote(attribution, "trackEvent", "token", "pre9xz"));
  EXPECT_TRUE(Wrote(attribution, "trackEvent", "token", "rwi4k2"));
  EXPECT_TRUE(Wrote(attribution, "trackAdRevenue", "source", "ad_mediation_sdk"));

  auto social = SentCalls(data + "/social_sdk.jsonl");
  // The start-up step's activation, then the adaptor's at the resume.
  EXPECT_GE(std::count_if(social.begin(), social.end(),
                          [](const engine::json::Json& entry) { return entry["call"] == "activateApp"; }),
            2);
  // The conversion value is reported to the social SDK, so one adaptor's result has reached
  // another destination.
  EXPECT_TRUE(Wrote(social, "logAppEvent", "name", "Adjust_Conversion_Value_Updated"));

  // The token is read from the assets and not written here, so the search below keeps its meaning
  // when the settings change.
  auto adaptorAsset = engine::Resources::LoadJson("Plix/Attribution/AdjustAttributionAdaptor");
  ASSERT_TRUE(adaptorAsset.ok()) << adaptorAsset.error();
  auto appToken = (*adaptorAsset)["appToken"].get<std::string>();
  for (const char* file :
       {"app_analytics_sdk.jsonl", "game_analytics_sdk.jsonl", "attribution_sdk.jsonl", "social_sdk.jsonl"}) {
    EXPECT_EQ(ReadFile(data + "/" + file).find(appToken), std::string::npos) << file;
  }
  EXPECT_EQ(log.find(appToken), std::string::npos);
}

TEST(CourtExecutable, RefusedConsentKeepsEveryEventOutOfTheOutsideSdksButNotOutOfTheBackend) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script")) << "1.5 tap NoButton\n5 pause\n5.5 resume\n7 quit\n";
  auto run =
      Court("--ui none --data-dir " + data + " --script " + dir.File("run.script") + " --log " + dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* file :
       {"app_analytics_sdk.jsonl", "game_analytics_sdk.jsonl", "attribution_sdk.jsonl", "social_sdk.jsonl"}) {
    for (const auto& entry : SentCalls(data + "/" + file)) {
      auto call = entry["call"].get<std::string>();
      // Calls are compared with the list of event calls and not forbidden altogether, since the
      // SDKs still make their start-up calls when consent is refused.
      EXPECT_EQ(std::find(kEventCalls.begin(), kEventCalls.end(), call), kEventCalls.end()) << file << ": " << call;
      // For the attribution SDK even the start is held back, which the test with accepted consent
      // expects to see.
      if (std::string(file) == "attribution_sdk.jsonl") {
        EXPECT_NE(call, "start");
      }
    }
  }
  auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  // The backend is the counterpart: it must still have the session start. Without this check a
  // game that tracked nothing at all would pass too.
  auto events = (*service)->Events();
  EXPECT_TRUE(
      std::any_of(events.begin(), events.end(), [](const auto& event) { return event.name == "SDKSession_Start"; }));
}

// A fresh game: consent, the judge room (its two lines and an answer), the first case won and left with
// "No thanks", and the judge room again; the game's counters are stored.
TEST(CourtExecutable, AFreshGamePlaysTheJudgeRoomTheFirstCaseAndTheJudgeRoomAgain) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The room's walk-in shows the next-line button at once; its second line comes 2.5 s after a tap; the
  // case scene opens 7 s after the answer.
  std::ofstream(dir.File("loop.script")) << "1.5 tap YesButton\n"
                                            "5 tap NextLineButton\n"
                                            "8.5 tap NextLineButton\n"
                                            "10 tap Send them in\n"
                                            "25 tap Hear more from both sides\n"
                                            "31 tap The baker may keep baking\n"
                                            "39 tap No thanks\n"
                                            "44 quit\n";
  // Steps at 0.05 s a frame make the 44 s of the script 880 frames, so the waits between the taps
  // are game time and not real time.
  auto run = Court("--ui text --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("loop.script") + " --log " +
                   dir.File("loop.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("loop.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  std::size_t at = 0;
  for (const char* line : {"Info: <color=white>StartLevel</color> secretaryUniqLevelID:1\n",
                           "Info: <color=white>CompleteLevel</color> secretaryUniqLevelID:1\n",
                           "Info: <color=white>StartLevel</color> uniqueLevelID:1\n",
                           "Info: <color=white>CompleteLevel</color> uniqueLevelID:1\n",
                           "Info: <color=white>StartLevel</color> secretaryUniqLevelID:2\n"}) {
    // The five lines are different from each other, so continuing from the last hit is enough and
    // no step past it is needed.
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order\n" << log;
  }
  EXPECT_TRUE(Has(run.output, "Good morning, Your Honour!")) << run.output;
  EXPECT_TRUE(Has(run.output, "Get X3")) << run.output;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The game keeps its own coin counter beside the economy's. Both must show the same number after
  // a case has paid.
  EXPECT_EQ((*prefs)["Coins"], (*prefs)["plix-game-economics-module-coin-amount"]);
  // The first win has begun to fill the skin offer. How far is left open here; the long
  // playthrough checks the amount.
  EXPECT_GT((*prefs)["SkinFill"].get<double>(), 0);
  EXPECT_EQ((*prefs)["MinRange"], 0);
  EXPECT_EQ((*prefs)["MaxRange"], 17);
}

namespace {

// The shop save of a data folder: the unlocked ids of a rarity (none when the save or the rarity is
// missing) and the id in use (-1 for none).
struct ShopState {
  // Two separate entries of the save: an item can be unlocked without being the one in use.
  std::vector<int> unlocked;
  int inUse = -1;
};

ShopState ShopOf(const std::string& data, plix::economy::ItemRarity rarity) {
  ShopState state;
  auto bytes = ReadFile(data + "/plix-game-economics-module-shop-unlocked-items.save");
  // A save that does not exist is read as no bytes and the reader refuses it, so the state stays
  // at its defaults: nothing unlocked and -1 in use.
  auto save = plix::economy::ReadShopSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!save.ok()) return state;
  if (auto* unlocked = save->UnlockedShopItems.Find(rarity)) {
    for (int i = 0; i < unlocked->Count(); ++i)
      state.unlocked.push_back(unlocked->Items()[static_cast<std::size_t>(i)]);
  }
  if (auto* inUse = save->InUseItemIds.Find(rarity)) state.inUse = *inUse;
  return state;
}

// The start and complete lines of the judge room (the secretary's level) and the case of each visit in
// `visits`, in order, with the bonus level's lines after the case that `bonusAfter` names.
std::vector<std::string> VisitLines(int visits, int bonusAfter) {
  // VisitLines(6, 5), for example, gives four lines for each of six visits, the two bonus lines
  // after case 5 and the start of room 7: 24 + 2 + 1 = 27 lines.
  std::vector<std::string> lines;
  auto add = [&lines](const char* what, const std::string& id) {
    lines.push_back("Info: <color=white>" + std::string(what) + "</color> " + id + "\n");
  };
  for (int n = 1; n <= visits; ++n) {
    for (const char* id : {"secretaryUniqLevelID:", "uniqueLevelID:"}) {
      add("StartLevel", id + std::to_string(n));
      add("CompleteLevel", id + std::to_string(n));
    }
    if (n == bonusAfter) {
      // The bonus carries the number after the case it follows, so the one behind case 5 is logged
      // as 6.
      add("StartLevel", "uniqueBonusLevelID:" + std::to_string(n + 1));
      add("CompleteLevel", "uniqueBonusLevelID:" + std::to_string(n + 1));
    }
  }
  // After the last case the judge room opens again, but the play ends there. That room has a start
  // line and no complete line.
  add("StartLevel", "secretaryUniqLevelID:" + std::to_string(visits + 1));
  return lines;
}

// Where the first of `lines` is missing from `log` in their order, or "" when all are there.
std::string MissingInOrder(const std::string& log, const std::vector<std::string>& lines) {
  // The position moves past each hit, so a line that stands twice in the list needs two
  // occurrences in the log.
  std::size_t at = 0;
  for (const auto& line : lines) {
    at = log.find(line, at);
    if (at == std::string::npos) return line;
    at += line.size();
  }
  return {};
}

}  // namespace

// A fresh game played through six judge-room visits and their cases as a player taps it, each step
// waiting for what it taps: the x3 reward taken once (its rewarded ad watched to the end), the outfit
// offer before case 3 declined, the full skin of the fourth win declined, the answer of case 4 paid
// with coins, and the bonus scene after case 5 played (its ad watched) and won.
TEST(CourtExecutable, AScriptedPlaythroughOfSixVisitsWithTheirRewardsOffersAndTheBonusKeepsTheGamesCounters) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("play.script")) << R"(# consent
1.5 tap YesButton
# visit 1: the morning brief; the noisy oven; "Get X3" with its ad watched to the end
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Send them in
+1 await Hear more from both sides
+1 await The baker may keep baking
+1 await Get X3
+1 await Continue
# visit 2: the busy docket; the leaking roof
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Let us begin
+1 await Start
+1 await Show me the letters
+1 await The landlord mends the roof
+1 await NoThanksButton
# visit 3: the outfit offer declined; the borrowed ladder
+0.5 await NoThanksDressButton
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Bring them in
+1 await Start
+1 await Call a witness
+1 await Look behind the shed
+1 await The gardener apologises
+1 await NoThanksButton
# visit 4: the stolen bicycle, its camera paid with 40 coins; the full skin declined
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Let me see
+1 await Start
+1 await Ask where it was found
+1 await Check the street camera
+1 await NoThanksSkinButton
+1 await NoThanksButton
# visit 5: the missing cake; then the bonus scene, played with its ad and answered
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Call them in
+1 await Start
+1 await Read the order slip
+1 await The chef brings the candles
+1 await NoThanksButton
+1 await PlayBonusButton
+1 await Heaven
+1 await BonusWinContinueButton
# visit 6: the toll bridge; the dragon's toll
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await I am ready
+1 await Start
+1 await Weigh the cart
+1 await One toll per cart
+1 await The town mends the bridge
+1 await NoThanksButton
# the seventh room
+1 await Show me the painting
+1 quit
)";
  // The script's await steps wait for their button, so the run needs no exact times. A small pause
  // before each of them, such as +0.5, counts from the step before.
  auto run = Court("--fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("play.script") + " --log " +
                   dir.File("play.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("play.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  // An await that gives up logs this text and the script goes on. Together with the check above it
  // shows that the player's path was open at each step.
  EXPECT_FALSE(Has(log, "did not become tappable")) << log;
  EXPECT_EQ(MissingInOrder(log, VisitLines(6, 5)), "") << log;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto saved = engine::json::Parse((*prefs)["Data"].get<std::string>());
  ASSERT_TRUE(saved.ok());
  // Six cases won, from 0 up to 6. The bonus scene between them does not count as a level.
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 6);
  // 100 to start, 50 a win, 100 for the x3, 200 for the bonus, less the paid answer's 40.
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 100 + 6 * 50 + 100 + 200 - 40);
  // The sum above is 100 + 300 + 100 + 200 - 40 = 660, and the game's own counter has to agree
  // with it.
  EXPECT_EQ((*prefs)["Coins"], (*prefs)["plix-game-economics-module-coin-amount"]);
  // Declined at the fourth win, then two more wins of a quarter each.
  EXPECT_DOUBLE_EQ((*prefs)["SkinFill"].get<double>(), 0.5);
  auto skins = ShopOf(data, plix::economy::ItemRarity::Common);
  // Declining the full skin at the fourth win leaves no common item unlocked, although the fill
  // had reached its end.
  EXPECT_TRUE(skins.unlocked.empty());
  // The skin the next fill offers: a position among the locked gavel skins.
  EXPECT_GE((*prefs)["SkinIndex"].get<int>(), 0);
  // One bonus was played. The fill count has started again and stands at 1, for the sixth case,
  // which came after it.
  EXPECT_EQ((*prefs)["BonusLevelNumber"], 1);
  EXPECT_EQ((*prefs)["BonusFillCount"], 1);
  EXPECT_EQ((*prefs)["MinRange"], 0);
  EXPECT_EQ((*prefs)["MaxRange"], 17);
  // The outfit offer declined: the secretary still wears her own outfit, the only one unlocked.
  auto outfits = ShopOf(data, plix::economy::ItemRarity::Rare);
  EXPECT_EQ(outfits.unlocked, std::vector<int>{0});
  EXPECT_EQ(outfits.inUse, 0);

  // Two rewarded ads, the x3 and the bonus, each watched to its end.
  int shown = 0;
  // The two calls are counted and checked apart: the shows give the number of ads, and a hidden ad
  // must carry the mark that it was seen to its end, as the reward depends on that.
  for (const auto& record : Records(data + "/ad_mediation_sdk.jsonl")) {
    if (record["call"] == "showRewardedAd") ++shown;
    if (record["call"] == "rewardedAdHidden") {
      EXPECT_EQ(record["watchedToEnd"], true);
    }
  }
  EXPECT_EQ(shown, 2);
}

// With losing on, a wrong answer ends the case on the lose screen with a medium impulse, and "No
// thanks" skips the case: the next room is the second.
TEST(CourtExecutable, WithLosingOnAWrongAnswerShowsTheLoseScreenAndNoThanksSkipsTheCase) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Losing is switched on through the remote values, which court has to find before its first
  // start.
  WithRemoteValues(data, R"({"no_lose": false})");
  std::ofstream(dir.File("lose.script")) << "1.5 tap YesButton\n"
                                            "+0.5 await NextLineButton\n"
                                            "+0.5 await NextLineButton\n"
                                            "+0.5 await Send them in\n"
                                            "+1 await The oven must go\n"
                                            "+1 await No thanks\n"
                                            "+1 await NextLineButton\n"
                                            "+1 quit\n";
  auto run = Court("--ui text --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("lose.script") + " --log " +
                   dir.File("lose.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("lose.log"));
  EXPECT_FALSE(Has(log, "did not become tappable")) << log;
  // The fail line stands between the start of case 1 and the start of room 2, so skipping the case
  // leads on and does not repeat it.
  EXPECT_EQ(MissingInOrder(log, {"Info: <color=white>StartLevel</color> uniqueLevelID:1\n",
                                 "Info: <color=white>FailLevel</color> uniqueLevelID:1\n",
                                 "Info: <color=white>StartLevel</color> secretaryUniqLevelID:2\n"}),
            "")
      << log;
  EXPECT_FALSE(Has(log, "CompleteLevel</color> uniqueLevelID:1")) << log;
  EXPECT_TRUE(Has(run.output, "  Case lost\n")) << run.output;
  // The screen tells that the answer was judged wrong before the lose screen comes up.
  auto answered = run.output.rfind(") The oven must go");
  // The answer is drawn many times, and the last drawing marks the moment after which the verdict
  // and the lose screen have to appear.
  ASSERT_NE(answered, std::string::npos) << run.output;
  auto told = run.output.find("  ~ Wrong Verdict\n", answered);
  EXPECT_NE(told, std::string::npos) << run.output;
  // A missing lose screen would give npos and pass here, which is why its text is demanded on its
  // own further up.
  EXPECT_LT(told, run.output.find("  Case lost\n", answered)) << run.output;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto saved = engine::json::Parse((*prefs)["Data"].get<std::string>());
  ASSERT_TRUE(saved.ok());
  // The stored level is 1 as after a win. Skipping moves the game on; the difference lies in the
  // coins checked next.
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 1);
  EXPECT_EQ((*prefs)["Coins"], 100);  // a lost case pays nothing
  std::vector<std::string> impulses;
  for (const auto& record : Records(data + "/haptics.jsonl")) impulses.push_back(record["impulse"]);
  // Only the presence of a medium impulse is asked for, as its place among the others does not
  // matter here.
  EXPECT_NE(std::find(impulses.begin(), impulses.end(), "Medium"), impulses.end());
}

namespace {

// The panel's buttons by name: open it, connect (the simulated wallet approves on Polygon), open the NFT
// list, pick NFT 1; then the case's last answer completes the level through the game's bridge. The local
// SL credits the level's tokens to NFT 1, so the reward query 5 s later shows the fly-in.
TEST(CourtExecutable, ThePanelConnectsPicksAnNftAndALevelPlayedWithItEarnsTokens) {
  // The case is left open after its first answer at 25 s and closed with the second at 1815 s. The
  // 1775 s between the two, 35,500 frames at 0.05 s, give the SDK's login the real time it needs
  // before the panel is used.
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script")) << "1.5 tap YesButton\n"
                                           "5 tap NextLineButton\n"
                                           "8.5 tap NextLineButton\n"
                                           "10 tap Send them in\n"
                                           "25 tap Hear more from both sides\n"
                                           "1800 tap StarlumeOpenPanel\n"
                                           "1801 tap StarlumeConnect\n"
                                           "1810 tap StarlumeNftList\n"
                                           "1812 tap Nft_1\n"
                                           "1813 tap StarlumeCollapse\n"
                                           "1815 tap The baker may keep baking\n"
                                           "1840 quit\n";
  auto run = Court("--ui none --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("run.script") + " --log " +
                   dir.File("run.log"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("run.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  const std::string account = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
  // Each event goes to the app analytics sink, then to the platform sink.
  std::size_t at = 0;
  for (const std::string line :
       {"[FirebaseAnalytic] Sending An Event With Id:SDKSession_Start",
        "[WavroAnalytic] Sending An Event With Name:SDKSession_Start",
        "[FirebaseAnalytic] Sending An Event With Id:Wallet_Connected",
        "[WavroAnalytic] Sending An Event With Name:Wallet_Connected",
        "[FirebaseAnalytic] Sending An Event With Id:Level_Completed",
        "[WavroAnalytic] Sending An Event With Name:Level_Completed",
        "<color=white>CompleteLevel</color> uniqueLevelID:1",
        "Token Balance Request Succeeded. joqBalance:1252.5, nftId:1", "Reward fly-in: +2.50 tokens earned!"}) {
    // The last lines carry the numbers: NFT 1 starts with 1250 tokens, the level adds 2.5 and the
    // next query answers 1252.5, so the fly-in shows +2.50.
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order\n" << log;
  }

  auto service = services::ServiceStore::Open(data + "/sl.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  // Looks up a pair of the event's data. A missing key gives a text of its own, so it can be told
  // from a key whose value is empty.
  auto value = [](const services::StoredEvent& event, const std::string& key) {
    for (const auto& [k, v] : event.data.value_or(std::vector<std::pair<std::string, std::string>>{})) {
      if (k == key) return v;
    }
    return std::string("<absent>");
  };
  std::vector<std::string> names;
  bool completedWithNft = false;
  for (const auto& event : (*service)->Events()) {
    names.push_back(event.name.value_or(""));
    // Events of this name for another NFT, or with none selected, are passed over. The flag set
    // here makes sure that at least one was really checked.
    if (event.name == "Level_Completed" && value(event, "selected_nft_id") == "1") {
      completedWithNft = true;
      // Owner and scholar are the same address, since the connected wallet holds the NFT itself.
      EXPECT_EQ(value(event, "owner_address"), account);
      EXPECT_EQ(value(event, "scholar_address"), account);
      EXPECT_EQ(value(event, "nft_rewardable"), "True");
      EXPECT_EQ(value(event, "uniqueLevelID"), "1");
      // These values differ from run to run, so the test asks only that the keys are there.
      for (const char* key : {"nft_token_address", "play_time", "level_play_time", "level_replay_id"}) {
        EXPECT_NE(value(event, key), "<absent>") << key;
      }
    }
  }
  EXPECT_TRUE(completedWithNft);
  // Looked up in the service's own database, which shows that the events arrived there and were
  // not just announced in the log.
  for (const char* name : {"SDKSession_Start", "Wallet_Connected", "Level_Start"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The selection was stored; the quit ends the wallet session, which clears the selection, so the
  // keys stay with empty texts, the wallet's address with it for the next start.
  EXPECT_TRUE(prefs->contains("key-starlume-selected-nft-id")) << *prefs;
  EXPECT_TRUE(prefs->contains("key-starlume-owner-address")) << *prefs;
  // The address outlives the end of the session, unlike the selection, so the next start can
  // restore the wallet.
  EXPECT_EQ((*prefs)["key-starlume-wallet-address"], account);

  std::vector<std::string> logged;
  std::vector<std::string> properties;
  for (const auto& entry : SentCalls(data + "/app_analytics_sdk.jsonl")) {
    // Events and user properties are different calls of the same SDK, so each kind is collected by
    // itself before the names are looked up.
    if (entry["call"] == "logEvent") logged.push_back(entry["name"].get<std::string>());
    if (entry["call"] == "setUserProperty") properties.push_back(entry["name"].get<std::string>());
  }
  for (const char* name : {"SDKSession_Start", "Wallet_Connected", "Level_Completed"}) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), name), logged.end()) << name;
  }
  // The two versions are set as properties of the user and not as data of an event, so they must
  // appear in the second list.
  for (const char* name : {"starlume_version", "starlume_app_version"}) {
    EXPECT_NE(std::find(properties.begin(), properties.end(), name), properties.end()) << name;
  }
}

}  // namespace
