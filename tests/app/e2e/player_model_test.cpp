// The player-model module's records as court's runs leave them.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "services/store.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// The player-model records of `prefs`: each container key's stored list.
std::map<std::string, engine::json::Json> PlayerModelLists(const engine::json::Json& prefs) {
  std::map<std::string, engine::json::Json> lists;
  for (const char* key : {"level-container", "session-container", "banner-ad-container", "interstitial-ad-container",
                          "rewarded-ad-container"}) {
    // A container holds only its records' ids and tags; each detail lies under a preferences key
    // of its own, built from the two.
    lists[key] = StoredRecord(prefs, key)["_entries"];
  }
  return lists;
}

// Two runs share one data folder. The first must report a data size of 0 and leave its records;
// the second must report another size and leave the installation time as it was.
TEST(CourtExecutable, ThePlayerModelModuleStoresItsRecordsAndKeepsItsInstallationTime) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Only the log's name differs between the runs. The exit code is checked with EXPECT because the
  // ASSERT macros return without a value and so cannot be used in a lambda that returns the log.
  auto run = [&](const char* log) {
    auto court = Court("--fixed-dt 0.0166667 --seconds 10 --data-dir " + data + " --log " + dir.File(log));
    EXPECT_EQ(court.exitCode, 0) << court.output;
    return ReadFile(dir.File(log));
  };
  auto first = run("first.txt");
  // The line break closes the number, so a size that merely begins with 0 does not match.
  EXPECT_TRUE(Has(first, "Warning: [ML] Total Data Size: 0\n")) << first;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  for (const auto& [key, list] : PlayerModelLists(*prefs)) {
    SCOPED_TRACE(key);
    // The size is asked only of an array, and the check is an ASSERT because `list[0]` is read
    // right after it.
    ASSERT_TRUE(list.is_array() && list.size() == 1) << prefs->dump();
    std::string guid = list[0]["_entryGUID"];
    // Each tag named by the record must have its detail stored: guid `g1` with tag
    // `plix-time-detail` gives the key `ml-detail-g1-plix-time-detail`.
    for (const std::string tag : list[0]["_detailTags"]) {
      EXPECT_TRUE(StoredRecord(*prefs, ("ml-detail-" + guid + "-" + tag).c_str()).is_object()) << tag;
    }
  }
  ASSERT_TRUE((*prefs)["plix_ml_module_installation_tstamp"].is_string()) << prefs->dump();
  // Copied out as text because `prefs` is overwritten with the second run's values before the
  // comparison.
  auto installed = (*prefs)["plix_ml_module_installation_tstamp"].get<std::string>();

  auto second = run("second.txt");
  EXPECT_TRUE(Has(second, "Warning: [ML] Total Data Size: ")) << second;
  // The check above shows that the size line was written, and this one that its value was not 0;
  // neither is enough alone.
  EXPECT_FALSE(Has(second, "Warning: [ML] Total Data Size: 0\n"));
  prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["plix_ml_module_installation_tstamp"], installed);
}

// The detail of that tag of each record of a container, in record order (null where it is missing).
std::vector<engine::json::Json> DetailsOf(const engine::json::Json& prefs, const engine::json::Json& list,
                                          const std::string& tag) {
  std::vector<engine::json::Json> details;
  // A container without a list gives no details, which callers notice as an empty vector.
  if (!list.is_array()) return details;
  for (const auto& record : list) {
    auto key = "ml-detail-" + record["_entryGUID"].get<std::string>() + "-" + tag;
    // A missing detail still takes its place, so index i means the same record in the results for
    // two different tags.
    details.push_back(StoredRecord(prefs, key.c_str()));
  }
  return details;
}

// The script plays one level, pauses once and shows one interstitial; each of these is then looked
// for in the detail records of its container, and the sessions are counted in the backend's store.
TEST(CourtExecutable, TheScriptedLevelPauseAndInterstitialLeaveTheirRecordsAndEachSessionGetsItsSegments) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Real time, as the backend's batches go out while the frames run.
  std::ofstream(dir.File("records.script")) << AfterConsent(
      "5 level start 3\n5.5 level pass 3\n6 pause\n"
      "6.5 resume\n7 ad interstitial\n10 quit\n");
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
    // Both conditions must hold for the same record, which works because the two vectors come from
    // one list. A record with `_entryID` 1 and `_levelState` 2 does not count, and one match keeps
    // `passed` true for the rest of the loop.
    passed = passed || (levels[i]["_entryID"] == 3 && outcomes[i]["_levelState"] == 2);
  }
  EXPECT_TRUE(passed) << "level 3 passed: " << lists["level-container"].dump();

  auto sessions = DetailsOf(*prefs, lists["session-container"], "plix-time-detail");
  ASSERT_FALSE(sessions.empty());
  EXPECT_GT(sessions[0]["_startedAt"].get<std::int64_t>(), 0);
  // The script's pause at 6 and resume at 6.5 must each have left something in the first session's
  // record.
  EXPECT_FALSE(sessions[0]["_pausedAt"].empty()) << sessions[0].dump();
  EXPECT_FALSE(sessions[0]["_continuedAt"].empty()) << sessions[0].dump();

  auto interstitials = DetailsOf(*prefs, lists["interstitial-ad-container"], "plix-advertisement-detail");
  ASSERT_FALSE(interstitials.empty());
  EXPECT_GT(interstitials[0]["_requestedAt"].get<std::int64_t>(), 0) << "the preloaded interstitial";

  auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
  ASSERT_TRUE(service.ok()) << service.error();
  int starts = 0, segments = 0;
  for (const auto& event : (*service)->Events()) {
    // The comparison adds 1 for a match and 0 otherwise.
    starts += event.name == "SDKSession_Start";
    segments += event.name == "Ad_Churner_Segment_Assignment";
  }
  // Fixing the count at 1 keeps the comparison below from passing with 0 on both sides, and shows
  // that the pause and resume did not start a second session.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(segments, starts) << "one segment assignment per session start";
}

}  // namespace
