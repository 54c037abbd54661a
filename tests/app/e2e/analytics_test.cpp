// The bridge's login, the pending events it sends and the events a run tracks, as the local Kelto holds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "services/store.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// Two events a run tracked and never saw accepted (it was killed), in their stored form.
constexpr const char* kPendingA = "1b3c4a5e-0000-4000-8000-00000000000a";
// The two ids differ only in their last digit, so a search for one can't match the other.
constexpr const char* kPendingB = "1b3c4a5e-0000-4000-8000-00000000000b";

// The replay id given here must be the one in the event's "plix_event_" key and in the lookup,
// since the test follows each event by that id. Name and id are pasted in unescaped, so they can't
// hold quotes or backslashes.
std::string StoredEvent(const std::string& name, const std::string& replayId) {
  return R"({"Name":")" + name + R"(","Timestamp":1798380000000,"Data":{"level":"3"},"Replay_id":")" + replayId +
         R"(","GameSessionID":0,"IsOffline":false,"__isset":{"name":true,"timestamp":true,"data":true,)"
         R"("replay_id":true,"gameSessionID":false,"isOffline":true}})";
}

// Plays two starts on one data folder. The first begins with two events already waiting, and has
// to log in as a new user and deliver each of them once. The second has to find the stored consent
// and login and keep the same user id.
TEST(CourtExecutable, AfterConsentTheBridgeLogsInSendsThePendingEventsAndTheNextStartReusesTheLogin) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::filesystem::create_directories(data);
  {
    // The inner block closes the store before court opens the same file. Each event needs both its
    // own entry and its id in the lookup, where each id is followed by a comma.
    auto store = engine::SqlitePrefsStore::Open(data + "/prefs.sqlite3");
    ASSERT_TRUE(store.ok());
    (*store)->SetString(std::string("plix_event_") + kPendingA, StoredEvent("level_start", kPendingA));
    (*store)->SetString(std::string("plix_event_") + kPendingB, StoredEvent("level_end", kPendingB));
    (*store)->SetString("plix_platform_PlixEventLookup",
                        std::string(R"({"_eventLookup":")") + kPendingA + "," + kPendingB + R"(,"})");
  }
  // Real time: the login goes over HTTPS to the local Kelto on the client's worker threads. court
  // runs until both stored events are accepted and the SDK has started.
  std::ofstream(dir.File("first.script")) << AfterConsent("");
  // The script has no quit step and the command has no length, so this court runs until Stop is
  // called. Its log goes to a file that the test can read while court is still writing.
  BackgroundCourt firstCourt(
      "--data-dir " + data + " --script " + dir.File("first.script") + " --log " + dir.File("first.log"),
      dir.File("first.out"));
  // Reads the whole log again at each look, and all three lines must be there at once, in whatever
  // order they came. The result is false if court ends, or 60 seconds pass, before that.
  EXPECT_TRUE(firstCourt.WaitUntil([&] {
    auto text = ReadFile(dir.File("first.log"));
    return Has(text, "Info: [INITIALIZER] RootInitializationStep finalized initialization.") &&
           Has(text, std::string("Info: Analytics event removed from queue. level_start(") + kPendingA + ")") &&
           Has(text, std::string("Info: Analytics event removed from queue. level_end(") + kPendingB + ")");
  }));
  // Court must be stopped before the log is read for good and before the prefs command and the
  // service store open files in the same folder.
  auto first = firstCourt.Stop();
  auto log = ReadFile(dir.File("first.log"));
  // Captures `log` by reference, so after `log` is filled again from the second start the same
  // lambda searches the new text.
  auto at = [&](const std::string& line) { return log.find(line); };
  ASSERT_NE(at("Info: Forced Plix consent with true\n"), std::string::npos) << log;
  ASSERT_NE(at("Info: Login successful, firing initialized event!"), std::string::npos) << log;
  EXPECT_NE(at(", new user: True"), std::string::npos);
  // Positions in the log stand for order in time. A line that is not there gives npos, the largest
  // value, so a comparison fails whenever its left-hand line is absent.
  EXPECT_LT(at("Info: Forced Plix consent with true\n"), at("Info: [LOGIN] Login attempt #1."));
  EXPECT_LT(at("Info: Login successful, firing initialized event!"),
            at("Info: [INITIALIZER] PlixSDKInitializationStep finalized initialization."));
  EXPECT_LT(at("Info: [INITIALIZER] PlixSDKInitializationStep finalized initialization."),
            at("Info: [INITIALIZER] RootInitializationStep finalized initialization."));

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  // The login is stored as JSON text inside a string value, so it is parsed on its own. It is kept
  // for the rest of the test: the tokens, the events' user id and the second start are all
  // compared with it.
  auto login = engine::json::Parse((*prefs)["plix_platform_UserLoginData"].get<std::string>()).value();
  EXPECT_FALSE(login["_authToken"].get<std::string>().empty());
  EXPECT_FALSE(login["_plixUserId"].get<std::string>().empty());
  // The run's own events may still wait for the next start; the two left pending are gone.
  for (const char* sent : {kPendingA, kPendingB}) {
    // An event is stored in two places, its own entry and its id in the lookup, and both must be
    // cleared once it has been accepted.
    EXPECT_FALSE(prefs->contains(std::string("plix_event_") + sent)) << sent << " was not sent";
    EXPECT_EQ((*prefs)["plix_platform_PlixEventLookup"].get<std::string>().find(sent), std::string::npos);
  }
  // The tokens are taken from the saved login, so the search is for the very values this run used.
  for (const auto& token : {login["_authToken"].get<std::string>(), login["_deviceToken"].get<std::string>()}) {
    EXPECT_EQ(log.find(token), std::string::npos) << "a token reached the log";
  }

  {
    // Opens the local Kelto's own database, so these checks rest on what the receiving side stored
    // and not on what the client logged.
    auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
    ASSERT_TRUE(service.ok()) << service.error();
    // The two left pending, beside what this run tracked itself.
    auto events = (*service)->Events();
    // At least two and not exactly two, because the run's own events may have arrived as well.
    // They must all carry the user id of the login.
    ASSERT_GE(events.size(), 2u);
    for (const auto& event : events) EXPECT_EQ(event.userId, login["_plixUserId"].get<std::string>());
    auto deliveries = (*service)->ReplayIdDeliveries();
    EXPECT_EQ(deliveries[kPendingA], 1);
    EXPECT_EQ(deliveries[kPendingB], 1);
    // Widens the check to the run's own events: a count of 2 would mean the same replay id was
    // delivered twice.
    for (const auto& [replayId, count] : deliveries) EXPECT_EQ(count, 1) << replayId;
  }

  // Needs no script: the consent is already stored, so no popup waits for a tap and the start can
  // finish by itself.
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
  // Together with "new user: False" in the log, the equal id shows that the second start went on
  // with the first one's account.
  EXPECT_EQ(again["_plixUserId"], login["_plixUserId"]);
}

// The keys of the first event of that name the local Kelto accepted, in the order they arrived; with
// `level`, of the first one for that level.
std::vector<std::string> KeysOf(const std::vector<services::StoredEvent>& events, const std::string& name,
                                const std::string& level = "") {
  // Goes through the events in the order given and returns at the first match. With level "7", an
  // event of the right name but another level is passed over, because only a "level" entry whose
  // value is "7" sets levelMatches.
  for (const auto& event : events) {
    if (event.name != name) continue;
    std::vector<std::string> keys;
    // Without a level the name alone decides. An event that has no data can then still match, and
    // gives an empty list.
    bool levelMatches = level.empty();
    if (event.data) {
      for (const auto& [key, value] : *event.data) {
        keys.push_back(key);
        if (key == "level" && value == level) levelMatches = true;
      }
    }
    if (levelMatches) return keys;
  }
  // A marker and not an empty list, which an event without data would also give. A failed
  // comparison then says plainly that no such event arrived.
  return {"(not accepted)"};
}

// Follows the run's events on three levels: the log lines, the keys the local Kelto stored, and
// the tracking record in the preferences. The second start on the same folder then shows that
// consent is not reported twice.
TEST(CourtExecutable, AFirstRunTracksItsSessionConsentPauseAndLevelsAndASecondStartSkipsTheConsentEvent) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // Real time: the pause reaches the modules once the SDK has started, after the login over HTTPS.
  std::ofstream(dir.File("first.script"))
      << AfterConsent("5 pause\n5.5 resume\n6 level start 7\n6.5 level pass 7\n9 quit\n");
  auto first = Court("--ui none --data-dir " + data + " --script " + dir.File("first.script") + " --log " +
                     dir.File("first.log"));
  ASSERT_EQ(first.exitCode, 0) << first.output;
  auto log = ReadFile(dir.File("first.log"));
  auto at = [&](const std::string& line) { return log.find(line); };
  // Proves that the pause at 5 s really came after the SDK had started. A pause line that is
  // absent would pass here as npos, but the loop below requires it.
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
  // The session id is sent, as the session_id key of the session events below shows, but it must
  // stay out of the log.
  EXPECT_EQ(at("Session ID"), std::string::npos) << "no session id in a log line";

  using Keys = std::vector<std::string>;
  {
    auto service = services::ServiceStore::Open(data + "/kelto.sqlite3");
    ASSERT_TRUE(service.ok()) << service.error();
    auto events = (*service)->Events();
    // Whole lists are compared, so a key that is added, dropped or moved fails the check. The
    // values are left out because times and ids differ from run to run.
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
    // The level argument picks the scripted level 7, so a level event the game reports by itself
    // can't be taken for it.
    EXPECT_EQ(KeysOf(events, "Level_Completed", "7"), (Keys{"level", "score"}));
  }
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto tracking = engine::json::Parse((*prefs)["tracking_data"].get<std::string>());
  ASSERT_TRUE(tracking.ok());
  EXPECT_EQ((*tracking)["_sessionCountAllTime"], 1);
  EXPECT_EQ((*tracking)["_visible"], false) << "the quit was tracked as a pause";

  // Has no tap, since the first start already stored the answer. The quit at 4 s is what ends this
  // run.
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
  // The comparison adds 1 or 0. The database holds the events of both starts, so a total of 1
  // means the second start added none to the one from the first.
  for (const auto& event : (*service)->Events()) consentEvents += event.name == "Consent_Status_Change";
  EXPECT_EQ(consentEvents, 1);
}

}  // namespace
