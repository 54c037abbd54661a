// The publisher SDK's start in court: its start-up steps, remote values, records and the economy's seed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

TEST(CourtExecutable, StartsThePublisherSdkAndItsStartUpSteps) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Sixty frames of 0.0166667 make about one second of game time.
  auto run = Court("--frames 60 --fixed-dt 0.0166667 --data-dir " + data + " --log " + dir.File("log.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("log.txt"));
  for (const char* line : {"Info: [INITIALIZER] RootInitializationStep started initialization at",
                           "Info: [INITIALIZER] GameAnalyticsSDKInitializationStep finalized initialization.",
                           "Info: Firebase fetched values activation finished.",
                           // Nobody answers the consent popup, so consent is not applied.
                           "Info: [CONSENT] Consent Manager Initialize",
                           "Info: [INITIALIZER] ConsentInitializationStep started initialization at"}) {
    // Each line is searched from the start of the log, so the list demands their presence, not
    // their order.
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // Both steps were seen to start above, so a missing `finalized` line means that they are still
  // waiting, not that they never ran.
  EXPECT_EQ(log.find("RootInitializationStep finalized"), std::string::npos);
  EXPECT_EQ(log.find("ConsentInitializationStep finalized"), std::string::npos);
  // The raw text is searched, so this relies on the file being written without spaces around the
  // colon.
  EXPECT_NE(ReadFile(data + "/game_analytics_sdk.jsonl").find(R"("call":"initialize")"), std::string::npos);

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_TRUE((*prefs)["plix_install_time"].is_string());
}

TEST(CourtExecutable, AbTestingModuleReadsTheRemoteValuesFileOfTheDataFolder) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The file has to be in place before the run that reads it. `oops` is a value that cannot be
  // parsed as an override set: the run must report it and still get as far as `Override sets are
  // ready.`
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
  // Only the first line is parsed, since the file holds one JSON document per line. This also
  // demands that `setDefaults` is the first call sent. Without a line break, `find` gives npos and
  // the whole text is taken.
  auto setDefaults = engine::json::Parse(sent.substr(0, sent.find('\n')));
  ASSERT_TRUE(setDefaults.ok()) << sent;
  EXPECT_EQ((*setDefaults)["call"], "setDefaults");
  EXPECT_EQ((*setDefaults)["defaults"]["starlumeActive"], true);
}

// The proof lies in counting two log lines over two runs: seven records are missing and then
// loaded in the first, while in the second the same seven load with none missing.
TEST(CourtExecutable, TheFirstRunStoresTheSdkRecordsAndTheNextOneLoadsThem) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  auto count = [](const std::string& text, const std::string& line) {
    int n = 0;
    // The search resumes one character after each hit, so every occurrence is counted and the loop
    // ends at npos.
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  // The order matters: the second run must find the data folder as the first one left it.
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
  // These seven keys match the count of 7 expected in the logs; a record added to the SDK's set
  // would change both.
  for (const char* key : {"public_account_data", "private_account_data", "inventory_data", "currency_data",
                          "tracking_data", "player_data", "advertisement_data"}) {
    EXPECT_TRUE((*prefs)[key].is_string()) << key;
  }
}

// The first run must seed 100 coins and set the setup key to 1. The stored total is then changed
// by hand, and a second run must leave it alone.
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
  EXPECT_EQ((*prefs)["plix-game-economics-setup-key"], 1);
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 100);

  {
    // The inner block closes the store before the next run opens the same database. The value 250
    // differs from the seed, so a repeated seeding would show: writing 100 again or adding it to
    // make 350 would both fail the last check.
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

// This run has no script, so whatever the records hold comes from the start itself, without a tap
// or a purchase.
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
  // Comparing whole vectors fixes the order and excludes further offers: 8, 10 passes, while 10, 8
  // or 8, 10, 10 fails. The extra parentheses keep the macro from splitting its arguments at the
  // comma in the braces.
  EXPECT_EQ(offers, (std::vector<int>{8, 10}));
  EXPECT_TRUE(StoredRecord(*prefs, "shop_offer_unlocks")["allRecords"].is_array());
  auto draws = StoredRecord(*prefs, "payout_draw_records")["allDrawEnteries"];
  ASSERT_TRUE(draws.is_array());
  // The size is asserted before the first draw is read, and it also shows that the start recorded
  // no second draw.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]["payoutContext"], "Daily Spin");
  EXPECT_EQ(draws[0]["nthDraw"], 1);

  auto inventory = StoredRecord(*prefs, "inventory_data")["inventory"];
  for (int item : {4, 6}) {
    // Entries are looked up by their id, so the check does not depend on their position in the
    // inventory.
    auto entry = EntryWith(inventory, "itemID", item);
    EXPECT_EQ(entry["amount"], 1) << item;
    EXPECT_EQ(entry["active"], true) << item;
  }
  // This amount lives in the SDK's currency record and is separate from the economy module's own
  // coin key, which is seeded with 100.
  auto coins = EntryWith(StoredRecord(*prefs, "currency_data")["currencies"], "currencyID", 1);
  EXPECT_EQ(coins["amount"], 500);
}

}  // namespace
