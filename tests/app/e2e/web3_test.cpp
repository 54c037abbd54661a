// The web3 SDK in court: its login to the local SL, the wallet connect, the NFTs and the panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "services/store.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// The web3 SDK logs in over HTTPS on the SL client's threads while the frames run back to back: a long
// script gives the real time it needs.
TEST(CourtExecutable, TheRemoteSwitchTurnsTheWeb3SdkOffOnceTheRemoteValuesAreIn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  WithRemoteValues(data, R"({"starlumeActive": false})");
  std::ofstream(dir.File("run.script")) << "1800 pause\n1801 resume\n1802 quit\n";
  auto result = Court("--fixed-dt 0.0166667 --ui none --data-dir " + data + " --script " + dir.File("run.script") +
                      " --log " + dir.File("run.log"));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  auto log = ReadFile(dir.File("run.log"));
  auto reading = log.find("starlumeActive:False from the fetched remote values");
  ASSERT_NE(reading, std::string::npos) << log;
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
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  for (const char* key : {"sl_install_time", "save-key-auth-token", "save-key-device-token", "save-key-sl-user-id"}) {
    ASSERT_TRUE((*prefs)[key].is_string()) << key;
  }
  auto authToken = (*prefs)["save-key-auth-token"].get<std::string>();
  auto deviceToken = (*prefs)["save-key-device-token"].get<std::string>();
  auto userId = (*prefs)["save-key-sl-user-id"].get<std::string>();
  for (const std::string& secret :
       {authToken, deviceToken, std::string("court-local-sl"), std::string("court-local-developer-key")}) {
    EXPECT_EQ(first.find(secret), std::string::npos) << "a secret reached the log";
  }

  auto second = run("second.log");
  EXPECT_NE(second.find("Login succeeded. User id: " + userId + ", new user: False"), std::string::npos) << second;
  EXPECT_NE(second.find("Info: [StarlumeSDK]|[StarlumeSelfQA] Starlume SDK Initialized\n"), std::string::npos);
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["save-key-auth-token"], authToken);
  EXPECT_EQ((*prefs)["save-key-device-token"], deviceToken);
  auto service = services::ServiceStore::Open(data + "/sl.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  EXPECT_TRUE((*service)->CheckUser(userId, authToken, deviceToken)) << "the local SL knows the stored tokens";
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
  const std::string account = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
  std::vector<std::size_t> order;
  for (const std::string& line : std::vector<std::string>{
           "Info: [StarlumeSDK]|[WalletConnect] Setup default wallet MetaMask\n",
           "Info: [StarlumeSDK] IsConnected:False\n", "Info: [StarlumeSDK] Session Connected Event Received\n",
           "Info: [StarlumeSDK] Accounts:1, Account:" + account + ", ChainId:137,",
           "Info: [StarlumeSDK] Disconnected\n", "Info: [StarlumeSDK] Socket Disconnected\n"}) {
    order.push_back(log.find(line, order.empty() ? 0 : order.back()));
    ASSERT_NE(order.back(), std::string::npos) << line << "\n" << log;
  }
  auto again = log.find("Info: [StarlumeSDK] Session Connected Event Received\n", order.back());
  EXPECT_NE(again, std::string::npos) << "the second connect\n" << log;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["Account"], account);

  std::vector<std::string> approvedTopics;
  for (const auto& record : JsonLines(data + "/wallet_app.jsonl")) {
    if (record["call"] != "approveSession") continue;
    EXPECT_EQ(record["account"], account);
    EXPECT_EQ(record["chainId"], 137);
    approvedTopics.push_back(record["topic"]);
  }
  ASSERT_EQ(approvedTopics.size(), 2u);
  auto relayed = JsonLines(data + "/wallet_bridge.jsonl");
  for (const auto& topic : approvedTopics) {
    auto delivered = std::any_of(relayed.begin(), relayed.end(), [&](const engine::json::Json& record) {
      return record["call"] == "publish" && record["topic"] == topic && record["delivered"] == 1;
    });
    EXPECT_TRUE(delivered) << "the relay delivered the approval to the game's topic " << topic;
  }

  std::vector<std::string> written{dir.File("run.log")};
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().extension() == ".jsonl") written.push_back(entry.path().string());
  }
  for (const auto& file : written) {
    auto text = ReadFile(file);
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
  auto count = [&](const std::string& text) {
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Info: [StarlumeSDK] Wallet:" + account + " Has 3 Amount Of NFTs\n"), 1) << log;
  // The chain starts with the first contract read after the wallet connected.
  EXPECT_EQ(count("Info: The local chain starts\n"), 1);
  EXPECT_LT(log.find("Info: [StarlumeSDK] Session Connected Event Received\n"),
            log.find("Info: The local chain starts\n"));
  EXPECT_EQ(count("Info: [StarlumeSDK] ownerOfNftId:"), 3);
  // The SL stand-in's tables (assets/Services/SL.json): one balance and one window answer per NFT.
  struct Answer {
    std::string id, tokens, secs;
  };
  for (const auto& [id, tokens, secs] : {Answer{"1", "1250", "86400"}, Answer{"2", "40", "0"}, Answer{"3", "0", "0"}}) {
    EXPECT_EQ(count("Info: [StarlumeSDK] ownerOfNftId:" + id + " is " + account + "\n"), 1) << id;
    EXPECT_EQ(count("Token Balance Request Succeeded. joqBalance:" + tokens + ", nftId:" + id + "\n"), 1) << id;
    EXPECT_EQ(
        count("RewardingWindowRequestResulted with status:SuccessCompleted, window:" + secs + ", nftId:" + id + "\n"),
        1)
        << id;
  }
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
  std::ofstream(dir.File("run.script")) << "0 await YesButton\n";
  BackgroundCourt court(
      "--ui none --data-dir " + data + " --script " + dir.File("run.script") + " --log " + dir.File("run.log"),
      dir.File("output.txt"));
  std::vector<std::string> children;
  auto started = court.WaitUntil([&] {
    for (auto& command : ChildCommands(court.pid())) children.push_back(command);
    return ReadFile(dir.File("run.log")).find("Info: [INITIALIZER] RootInitializationStep finalized initialization.") !=
           std::string::npos;
  });
  for (auto& command : ChildCommands(court.pid())) children.push_back(command);
  auto run = court.Stop();
  ASSERT_TRUE(started) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(children.empty()) << children.front();
  EXPECT_EQ(ReadFile(dir.File("run.log")).find("The local chain starts"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data + "/chain"));
}

// The panel's buttons by name: open it, connect (the simulated wallet approves on Polygon), open the NFT
// list, pick NFT 1; then the case's last answer completes the level through the game's bridge. The local
// SL credits the level's tokens to NFT 1, so the reward query 5 s later shows the fly-in.
TEST(CourtExecutable, ThePanelConnectsPicksAnNftAndALevelPlayedWithItEarnsTokens) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("run.script")) << AfterConsent(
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
      "1840 quit\n");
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
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order\n" << log;
  }

  auto service = services::ServiceStore::Open(data + "/sl.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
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
    if (event.name == "Level_Completed" && value(event, "selected_nft_id") == "1") {
      completedWithNft = true;
      EXPECT_EQ(value(event, "owner_address"), account);
      EXPECT_EQ(value(event, "scholar_address"), account);
      EXPECT_EQ(value(event, "nft_rewardable"), "True");
      EXPECT_EQ(value(event, "uniqueLevelID"), "1");
      for (const char* key : {"nft_token_address", "play_time", "level_play_time", "level_replay_id"}) {
        EXPECT_NE(value(event, key), "<absent>") << key;
      }
    }
  }
  EXPECT_TRUE(completedWithNft);
  for (const char* name : {"SDKSession_Start", "Wallet_Connected", "Level_Start"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The selection was stored; the quit ends the wallet session, which clears the selection, so the
  // keys stay with empty texts, the wallet's address with it for the next start.
  EXPECT_TRUE(prefs->contains("key-starlume-selected-nft-id")) << *prefs;
  EXPECT_TRUE(prefs->contains("key-starlume-owner-address")) << *prefs;
  EXPECT_EQ((*prefs)["key-starlume-wallet-address"], account);

  std::vector<std::string> logged;
  std::vector<std::string> properties;
  for (const auto& entry : JsonLines(data + "/app_analytics_sdk.jsonl")) {
    if (entry["call"] == "logEvent") logged.push_back(entry["name"].get<std::string>());
    if (entry["call"] == "setUserProperty") properties.push_back(entry["name"].get<std::string>());
  }
  for (const char* name : {"SDKSession_Start", "Wallet_Connected", "Level_Completed"}) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), name), logged.end()) << name;
  }
  for (const char* name : {"starlume_version", "starlume_app_version"}) {
    EXPECT_NE(std::find(properties.begin(), properties.end(), name), properties.end()) << name;
  }
}

}  // namespace
