#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/data_folder_lock.h"
#include "engine/json.h"
#include "services/store.h"
#include "tests/support/child_process.h"
#include "tests/support/test_world.h"

namespace {

struct Run {
  int exitCode;
  std::string output;
};

Run Court(const std::string& args) {
  std::string command = std::string(COURT_EXECUTABLE) + " " + args + " 2>&1";
  Run run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (auto n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
  EXPECT_NE(ReadFile(dir.File("log.txt")).find("Court quit after 10 frames"), std::string::npos);
}

TEST(CourtExecutable, BadFlagsExitWithTwo) {
  auto run = Court("--frames lots");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("court: --frames needs a whole number of frames, not 'lots'"), std::string::npos);
  EXPECT_EQ(Court("--what").exitCode, 2);
}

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
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(CourtExecutable, ASecondCourtOnAHeldDataFolderExitsAndAKilledHolderBlocksNothing) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  // Another process holds the folder as a running court does.
  testing_support::ChildProcess holder([&](testing_support::ChildProcess::Side& side) {
    auto lock = app::DataFolderLock::Take(data);
    if (!lock) return 3;
    side.Ready();
    side.WaitForRelease();
    return 0;
  });
  ASSERT_TRUE(holder.WaitUntilReady());
  auto second = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.output.find("court: the data folder " + data + " is in use by another court (process "),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("; one court at a time can use a data folder"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data + "/prefs.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("log.txt")));

  holder.Kill();
  auto next = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data);
  EXPECT_EQ(next.exitCode, 0) << next.output;
}

TEST(CourtExecutable, AnUnreadablePreferencesStoreIsMovedAsideAndTheRunGoesOn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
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
  EXPECT_EQ(ReadFile(data + "/prefs.sqlite3.unreadable"), std::string(5000, 'z'));
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_TRUE((*prefs)["plix_install_time"].is_string());
}

TEST(CourtExecutable, PrefsCommandPrintsTheStoreAsJson) {
  testing_support::TempDir dir;
  auto empty = Court("prefs --data-dir " + dir.File("none"));
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(engine::json::Parse(empty.output).value(), engine::json::Json::object());
  {
    std::filesystem::create_directories(dir.File("d"));
    auto store = engine::SqlitePrefsStore::Open(dir.File("d/prefs.sqlite3"));
    ASSERT_TRUE(store.ok());
    (*store)->SetString("b", "text");
    (*store)->SetInt("a", 3);
    (*store)->SetFloat("c", 0.5f);
  }
  auto run = Court("prefs --data-dir " + dir.File("d"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto parsed = engine::json::Parse(run.output);
  ASSERT_TRUE(parsed.ok()) << run.output;
  EXPECT_EQ(parsed->dump(), R"({"a":3,"b":"text","c":0.5})");
}

TEST(CourtExecutable, StartsThePublisherSdkAndItsStartUpSteps) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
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
  EXPECT_EQ(log.find("RootInitializationStep finalized"), std::string::npos);
  EXPECT_EQ(log.find("ConsentInitializationStep finalized"), std::string::npos);
  EXPECT_NE(ReadFile(data + "/game_analytics_sdk.jsonl").find(R"("call":"initialize")"), std::string::npos);

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_TRUE((*prefs)["plix_install_time"].is_string());
}

TEST(CourtExecutable, AbTestingModuleReadsTheRemoteValuesFileOfTheDataFolder) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  std::ofstream(data + "/remote-config.json") << R"({"useMLConfigs": true, "mlAdToleratorTrue": "oops"})";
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
  auto setDefaults = engine::json::Parse(sent.substr(0, sent.find('\n')));
  ASSERT_TRUE(setDefaults.ok()) << sent;
  EXPECT_EQ((*setDefaults)["call"], "setDefaults");
  EXPECT_EQ((*setDefaults)["defaults"]["starlumeActive"], true);
}

TEST(CourtExecutable, TheFirstRunStoresTheSdkRecordsAndTheNextOneLoadsThem) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  auto count = [](const std::string& text, const std::string& line) {
    int n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  for (const char* runLog : {"first.txt", "second.txt"}) {
    auto run = Court("--frames 5 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File(runLog));
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  auto first = ReadFile(dir.File("first.txt"));
  auto second = ReadFile(dir.File("second.txt"));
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
  // The screens' templates come with the screens themselves; until then each is reported and left out.
  for (const char* path :
       {"PlixGameEconomics/HyperCasualUIPrefabs/PlixLevelCompletedScreenHC",
        "PlixGameEconomics/HyperCasualUIPrefabs/PlixLevelFailedScreenHC",
        "PlixGameEconomics/HyperCasualUIPrefabs/PlixShopScreenHC", "PlixGameEconomics/RateUsPrefabs/UIRateUs"}) {
    EXPECT_NE(log.find(std::string("Error: Template not found: ") + path), std::string::npos) << path << "\n" << log;
  }
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["plix-game-economics-setup-key"], 1);
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 100);

  {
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

// One run of court that taps the consent popup's button and quits; its log and the stored consent.
struct ConsentRun {
  std::string log;
  engine::json::Json consent;
  engine::json::Json openCount;
};

ConsentRun RunTapping(const testing_support::TempDir& dir, const std::string& button, const std::string& name) {
  std::ofstream(dir.File(name + ".script")) << "# answer the consent popup\n1.5 tap " << button << "\n2.5 quit\n";
  auto run = Court("--fixed-dt 0.05 --data-dir " + dir.File("d") + " --script " + dir.File(name + ".script") +
                   " --log " + dir.File(name + ".log"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ConsentRun result{ReadFile(dir.File(name + ".log")), nullptr, nullptr};
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + dir.File("d")).output);
  EXPECT_TRUE(prefs.ok());
  if (!prefs) return result;
  if (prefs->contains("plix_platform_UserConsentData")) {
    result.consent = engine::json::Parse((*prefs)["plix_platform_UserConsentData"].get<std::string>()).value();
  }
  result.openCount = (*prefs)["_plix_att_popup_open_count"];
  return result;
}

bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

TEST(CourtExecutable, TheConsentPopupAcceptedAtTheFirstStartIsNotShownAgain) {
  testing_support::TempDir dir;
  auto first = RunTapping(dir, "YesButton", "first");
  EXPECT_FALSE(Has(first.log, "Script tap found nothing")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [PlixATT] isAnalyticsConsentOn: True, isAdvertisementConsentOn : True, \n"));
  EXPECT_TRUE(Has(first.log, "Info: Forced Plix consent with true\n")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(first.consent["_ATTPermittedForPlix"], true);
  EXPECT_EQ(first.consent["_analyticsConsent"], true);
  EXPECT_EQ(first.consent["_adConsent"], true);
  EXPECT_EQ(first.openCount, 1);

  auto second = RunTapping(dir, "YesButton", "second");
  EXPECT_TRUE(Has(second.log, "Warning: Script tap found nothing to tap: YesButton")) << second.log;
  EXPECT_TRUE(Has(second.log, "Info: Skipping Plix consent with true\n")) << second.log;
  EXPECT_FALSE(Has(second.log, "Forced Plix consent"));
  EXPECT_TRUE(Has(second.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(second.openCount, 1);
}

TEST(CourtExecutable, AConsentPopupRefusedIsShownAgainAtTheNextStart) {
  testing_support::TempDir dir;
  auto first = RunTapping(dir, "NoButton", "first");
  EXPECT_TRUE(Has(first.log, "Info: [Consent]Forced Plix consent with false\n")) << first.log;
  EXPECT_TRUE(Has(first.log, "Info: [INITIALIZER] ConsentInitializationStep finalized initialization."));
  EXPECT_EQ(first.consent["_ATTPermittedForPlix"], false);
  EXPECT_EQ(first.consent["_analyticsConsent"], false);
  EXPECT_EQ(first.consent["_adConsent"], false);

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
  return R"({"Name":")" + name + R"(","Timestamp":1798380000000,"Data":{"level":"3"},"Replay_id":")" + replayId +
         R"(","GameSessionID":0,"IsOffline":false,"__isset":{"name":true,"timestamp":true,"data":true,)"
         R"("replay_id":true,"gameSessionID":false,"isOffline":true}})";
}

TEST(CourtExecutable, AfterConsentTheBridgeLogsInSendsThePendingEventsAndTheNextStartReusesTheLogin) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  {
    auto store = engine::SqlitePrefsStore::Open(data + "/prefs.sqlite3");
    ASSERT_TRUE(store.ok());
    (*store)->SetString(std::string("plix_event_") + kPendingA, StoredEvent("level_start", kPendingA));
    (*store)->SetString(std::string("plix_event_") + kPendingB, StoredEvent("level_end", kPendingB));
    (*store)->SetString("plix_platform_PlixEventLookup",
                        std::string(R"({"_eventLookup":")") + kPendingA + "," + kPendingB + R"(,"})");
  }
  // Real time: the login goes over HTTPS to the local Kelto on the client's worker threads.
  std::ofstream(dir.File("first.script")) << "1.5 tap YesButton\n6 quit\n";
  auto first =
      Court("--data-dir " + data + " --script " + dir.File("first.script") + " --log " + dir.File("first.log"));
  ASSERT_EQ(first.exitCode, 0) << first.output;
  auto log = ReadFile(dir.File("first.log"));
  auto at = [&](const std::string& line) { return log.find(line); };
  ASSERT_NE(at("Info: Forced Plix consent with true\n"), std::string::npos) << log;
  ASSERT_NE(at("Info: Login successful, firing initialized event!"), std::string::npos) << log;
  EXPECT_NE(at(", new user: True"), std::string::npos);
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
  for (const auto& [key, value] : prefs->items())
    EXPECT_FALSE(key.starts_with("plix_event_")) << key << " was not sent";
  EXPECT_EQ((*prefs)["plix_platform_PlixEventLookup"], R"({"_eventLookup":""})");
  for (const auto& token : {login["_authToken"].get<std::string>(), login["_deviceToken"].get<std::string>()}) {
    EXPECT_EQ(log.find(token), std::string::npos) << "a token reached the log";
  }

  {
    auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
    ASSERT_TRUE(service.ok()) << service.error();
    auto events = (*service)->Events();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) EXPECT_EQ(event.userId, login["_plixUserId"].get<std::string>());
    auto deliveries = (*service)->ReplayIdDeliveries();
    EXPECT_EQ(deliveries, (std::map<std::string, int>{{kPendingA, 1}, {kPendingB, 1}}));
  }

  std::ofstream(dir.File("second.script")) << "4 quit\n";
  auto second =
      Court("--data-dir " + data + " --script " + dir.File("second.script") + " --log " + dir.File("second.log"));
  ASSERT_EQ(second.exitCode, 0) << second.output;
  log = ReadFile(dir.File("second.log"));
  EXPECT_NE(at("Info: Skipping Plix consent with true\n"), std::string::npos) << log;
  EXPECT_NE(at(", new user: False"), std::string::npos) << log;
  EXPECT_NE(at("Info: [INITIALIZER] RootInitializationStep finalized initialization."), std::string::npos);
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto again = engine::json::Parse((*prefs)["plix_platform_UserLoginData"].get<std::string>()).value();
  EXPECT_EQ(again["_plixUserId"], login["_plixUserId"]);
}

}  // namespace
