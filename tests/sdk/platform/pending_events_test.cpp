/*
 * Follows analytics events from tracking to acceptance, including starts that find old or damaged
 * records and processes that die halfway. An event is stored under its replay id as it is tracked,
 * listed in a lookup that is written at a pause or quit, sent in batches after the login, and
 * deleted once the service has accepted it. The first tests do this in one process with the shared
 * fixture. The last ones fork a child that uses a preferences file, let it end abruptly, and start
 * again on the same file in the parent.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "backend/kelto/Kelto.h"
#include "backend/kelto/kelto_types.h"
#include "engine/device.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/android/local_android_bridge.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "sdk/platform/stored_event.h"
#include "tests/sdk/platform/bridge_fixture.h"
#include "tests/support/wait_until.h"

namespace bridge_test {
namespace {

using plix::platform::AnalyticsEvent;
using plix::platform::AnalyticsParameters;

constexpr const char* kLookupKey = "plix_platform_PlixEventLookup";

// The lookup as stored, a text of replay ids with a comma after each. An absent or unreadable
// record reads as empty, so a test that must tell absent from empty asks HasKey.
std::string StoredLookup() {
  return engine::json::Deserialize<plix::platform::PlixEventLookup>(engine::Prefs::GetString(kLookupKey))
      .value_or({})
      .EventLookup;
}

// Looks at the storage alone and not at the bridge's pending list, so the tests can see where the
// two differ, as they do for an event tracked on another thread.
std::vector<std::string> StoredEventKeys() {
  std::vector<std::string> keys;
  for (const auto& [key, value] : engine::Prefs::Store().Entries()) {
    if (key.starts_with("plix_event_")) keys.push_back(key);
  }
  return keys;
}

std::vector<std::string> ReplayIds(const std::vector<AnalyticsEvent>& events) {
  std::vector<std::string> ids;
  for (const auto& event : events) ids.push_back(event.replay_id);
  return ids;
}

// How many events each trackEvents call carried, in the order the calls arrived.
std::vector<std::size_t> BatchSizes(const services::LocalService& service) {
  std::vector<std::size_t> sizes;
  for (const auto& request : service.Requests()) {
    // COPY gives the buffer its own bytes, so the cast that drops const never leads to a write
    // into the recorded request.
    auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>(
        reinterpret_cast<uint8_t*>(const_cast<char*>(request.body.data())), static_cast<uint32_t>(request.body.size()),
        apache::thrift::transport::TMemoryBuffer::COPY);
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t sequenceId = 0;
    // The message header has to be read first: it yields the call's name, and it leaves the
    // protocol at the arguments, which are decoded only for trackEvents.
    protocol.readMessageBegin(name, type, sequenceId);
    if (name != "trackEvents") continue;
    backend::kelto::Kelto_trackEvents_args args;
    args.read(&protocol);
    sizes.push_back(args.events.size());
  }
  return sizes;
}

TEST_F(BridgeTest, TrackedEventsAreStoredListedSentInBatchesAndDeletedOnceAccepted) {
  services::KeltoServiceSettings small;
  small.batchSize = 2;
  StartService(small);
  // The client built by the fixture's constructor points at the service that was just replaced, so
  // a new one has to be made after StartService.
  NewProcess();
  Initialize();
  std::vector<AnalyticsEvent> announced;
  DereRazuredu::AnalyticsEventRequested().Subscribe([&](const AnalyticsEvent& event) { announced.push_back(event); });

  DereRazuredu::TrackAnalyticsEvent("Level_Start", AnalyticsParameters{{"level_id", "3"}});
  DereRazuredu::TrackAnalyticsEvent("Level_Finish", AnalyticsParameters{{"level_id", "3"}, {"status", "won"}});
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(ReplayIds(DereRazuredu::PendingAnalyticsEvents()), ReplayIds(announced));
  const auto first = announced[0];
  const auto second = announced[1];
  // A UUID in its text form: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(first.replay_id.size(), 36u);
  EXPECT_EQ(first.gameSessionID, gameSessionId);
  EXPECT_TRUE(first.__isset.isOffline && first.__isset.timestamp);
  EXPECT_EQ(StoredEventKeys().size(), 2u) << "stored before the call returns on the main thread";
  EXPECT_TRUE(StoredLookup().empty()) << "the lookup is written at a pause and at the quit";

  tw.Step(2);
  tw.world().SendApplicationPause(true);
  // Each id is followed by a comma, the last one too, so two events give "a,b," and the lookup can
  // be extended by appending.
  EXPECT_EQ(StoredLookup(), first.replay_id + "," + second.replay_id + ",");
  EXPECT_EQ(DereRazuredu::PlixEventLookupData().EventLookup, StoredLookup());
  tw.world().SendApplicationPause(false);
  auto stored = engine::json::Parse(engine::Prefs::GetString("plix_event_" + first.replay_id));
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ((*stored)["Name"], "Level_Start");
  EXPECT_EQ((*stored)["Replay_id"], first.replay_id);
  EXPECT_EQ((*stored)["Data"]["level_id"], "3");
  EXPECT_EQ((*stored)["GameSessionID"], gameSessionId);
  EXPECT_EQ((*stored)["IsOffline"], false);
  // Compared as text, so both the members and their order are fixed. These flags keep a field that
  // was never set apart from one that holds a default value.
  EXPECT_EQ((*stored)["__isset"].dump(),
            R"({"name":true,"timestamp":true,"data":true,"replay_id":true,"gameSessionID":true,"isOffline":true})");
  EXPECT_EQ(CallCount(*service, "trackEvents"), 0) << "nothing goes before the login";

  LogIn();
  for (int i = 0; i < 5; ++i) DereRazuredu::TrackAnalyticsEvent("Tap", AnalyticsParameters{{"n", std::to_string(i)}});
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 7; }));
  // A separate wait, because the service has the events before the client has read the answer, and
  // only that answer lets the stored copies be deleted.
  ASSERT_TRUE(StepUntil([&] { return StoredEventKeys().empty(); }));
  EXPECT_TRUE(DereRazuredu::PendingAnalyticsEvents().empty());
  tw.world().SendApplicationPause(true);
  EXPECT_TRUE(StoredLookup().empty());
  // Seven events at two a batch need at least four calls. Only the upper limit is checked, since a
  // batch may leave before it is full.
  for (auto size : BatchSizes(*service)) EXPECT_LE(size, 2u) << "the login's batch size";
  EXPECT_TRUE(tw.log().Has("Analytics event removed from queue. Level_Start(" + first.replay_id + ")"));
  EXPECT_EQ(announced.size(), 7u);
  for (const auto& [id, deliveries] : service->Store().ReplayIdDeliveries()) EXPECT_EQ(deliveries, 1) << id;
}

// Events tracked before the login are queued under the client's first batch size; every batch that
// goes after the login answer has at most the answer's size (0 reads as 1).
TEST_F(BridgeTest, EveryBatchAfterTheLoginAnswerHasTheAnswersSize) {
  for (auto [answered, size] : {std::pair{2, 2u}, std::pair{0, 1u}}) {
    SCOPED_TRACE(answered);
    services::KeltoServiceSettings settings;
    settings.batchSize = answered;
    // Each round has its own store folder, so the count of 15 below is the 12 events before the
    // login plus the 3 after it, with nothing left from the other round.
    StartService(settings, "kelto-" + std::to_string(answered));
    NewProcess();
    Initialize();
    for (int i = 0; i < 12; ++i)
      DereRazuredu::TrackAnalyticsEvent("Before", AnalyticsParameters{{"n", std::to_string(i)}});
    LogIn();
    for (int i = 0; i < 3; ++i)
      DereRazuredu::TrackAnalyticsEvent("After", AnalyticsParameters{{"n", std::to_string(i)}});
    ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 15; }));
    ASSERT_TRUE(StepUntil([] { return DereRazuredu::PendingAnalyticsEvents().empty(); }));

    for (auto sent : BatchSizes(*service)) EXPECT_LE(sent, size);
    for (const auto& [id, deliveries] : service->Store().ReplayIdDeliveries()) EXPECT_EQ(deliveries, 1) << id;
  }
}

TEST_F(BridgeTest, ARunThatTracksNothingWritesNoLookup) {
  Initialize();
  LogIn();
  tw.Step(2);
  tw.world().SendApplicationPause(true);
  tw.world().SendApplicationPause(false);
  tw.world().Quit();
  // Asks for the key itself, since an empty lookup would also read as no events but would still
  // have been written.
  EXPECT_FALSE(engine::Prefs::HasKey(kLookupKey));
}

TEST_F(BridgeTest, AnEventTrackedWithoutAFetcherCarriesNoSessionFields) {
  for (bool withFetcher : {true, false}) {
    SCOPED_TRACE(withFetcher);
    NewProcess();
    Initialize(withFetcher);
    LogIn();
    // Both rounds write to the same service store, so the names must differ for the search below
    // to find this round's event and not the earlier one.
    DereRazuredu::TrackAnalyticsEvent(withFetcher ? "With" : "Without", {});
    ASSERT_TRUE(StepUntil([&] {
      for (const auto& event : service->Store().Events()) {
        if (event.name == (withFetcher ? "With" : "Without")) return true;
      }
      return false;
    }));
    auto event = service->Store().Events().back();
    EXPECT_EQ(event.gameSessionId.has_value(), withFetcher);
    EXPECT_EQ(event.isOffline.has_value(), withFetcher);
  }
}

// Builds an event as an earlier run would have stored it. The setters also raise the `__isset`
// flags, which are stored with the event. The session id 77 and the offline flag differ from the
// 4242 and false of the fixture's fetcher, so a replayed event shows whether its stored values
// were kept.
AnalyticsEvent SavedEvent(const std::string& replayId, std::int64_t timestamp) {
  AnalyticsEvent event;
  event.__set_name("Saved_" + replayId);
  event.__set_timestamp(timestamp);
  event.__set_data(AnalyticsParameters{{"level_id", "9"}});
  event.__set_replay_id(replayId);
  event.__set_gameSessionID(77);
  event.__set_isOffline(true);
  return event;
}

TEST_F(BridgeTest, ABadStoredEventIsDroppedOnItsOwnAndTheRestAreSentAndAnnouncedAfterLogin) {
  auto& prefs = tw.prefs();
  prefs.SetString("plix_event_good-1", plix::platform::ToStoredEventJson(SavedEvent("good-1", 1700000000123)));
  prefs.SetString("plix_event_not-json", R"({"Name": oops)");
  prefs.SetString("plix_event_null", "null");
  prefs.SetString("plix_event_mistyped", R"({"Name": 5, "__isset": {"name": true}})");
  prefs.SetString("plix_event_good-2", plix::platform::ToStoredEventJson(SavedEvent("good-2", 1700000000456)));
  // The list mixes every case: two good events, a text that is not JSON, a JSON null, an empty
  // entry between two commas, an id with nothing stored, and a member of the wrong type. The good
  // ones stand at both ends, so a loader that gave up at the first bad entry would lose the
  // second.
  prefs.SetString(kLookupKey, engine::json::Serialize(
                                  plix::platform::PlixEventLookup("good-1,not-json,null,,missing,mistyped,good-2,")));
  std::vector<std::string> announced;
  DereRazuredu::AnalyticsEventRequested().Subscribe(
      [&](const AnalyticsEvent& event) { announced.push_back(event.replay_id); });

  Initialize();
  EXPECT_EQ(ReplayIds(DereRazuredu::PendingAnalyticsEvents()), (std::vector<std::string>{"good-1", "good-2"}));
  EXPECT_TRUE(
      tw.log().Contains("[CACHE] Cached event with replay_id (not-json) is corrupted: the stored event is not JSON"));
  EXPECT_TRUE(tw.log().Has(
      "[CACHE] Cached event with replay_id (null) is corrupted: the stored event is null; it is deleted."));
  EXPECT_TRUE(
      tw.log().Contains("[CACHE] Cached event with replay_id (mistyped) is corrupted: the stored event member "
                        "\"Name\" is set but not a text"));
  EXPECT_TRUE(tw.log().Has("[CACHE] Event with replay id (missing) does not exist in storage."));
  EXPECT_FALSE(tw.log().Contains("Could not deserialize the cache"));
  EXPECT_TRUE(tw.log().Has("Request buffer data cleared."));
  EXPECT_EQ(StoredEventKeys(), (std::vector<std::string>{"plix_event_good-1", "plix_event_good-2"}));
  // Written back during Initialize already, so the dropped ids are not met again at the next
  // start.
  EXPECT_EQ(StoredLookup(), "good-1,good-2,");

  tw.Step(10);
  EXPECT_TRUE(announced.empty()) << "replayed only once the client has logged in";
  EXPECT_EQ(CallCount(*service, "trackEvents"), 0);

  LogIn();
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 2; }));
  EXPECT_EQ(announced, (std::vector<std::string>{"good-1", "good-2"})) << "replayed events are announced";
  auto events = service->Store().Events();
  EXPECT_EQ(events[0].replayId, "good-1");
  EXPECT_EQ(events[0].timestamp, 1700000000123) << "replayed with what was stored";
  EXPECT_EQ(events[0].gameSessionId, 77);
  EXPECT_EQ(events[0].isOffline, true);
  ASSERT_TRUE(StepUntil([&] { return StoredEventKeys().empty(); }));
}

TEST_F(BridgeTest, AnEventTrackedFromAnotherThreadIsStoredOnTheMainThreadInALaterFrame) {
  NewProcess();
  Initialize();
  // After the join the tracking call has returned, yet no frame has run. The event is therefore
  // pending in memory and not stored, and the next frames do the storing.
  std::thread([] { DereRazuredu::TrackAnalyticsEvent("Elsewhere", {}); }).join();
  ASSERT_EQ(DereRazuredu::PendingAnalyticsEvents().size(), 1u);
  EXPECT_TRUE(StoredEventKeys().empty());
  ASSERT_TRUE(StepUntil([] { return !StoredEventKeys().empty(); }));
  EXPECT_EQ(StoredEventKeys(),
            std::vector<std::string>{"plix_event_" + DereRazuredu::PendingAnalyticsEvents().at(0).replay_id});
}

TEST_F(BridgeTest, AnUnreadableLookupIsRebuiltFromTheStoredEventsOldestFirst) {
  auto& prefs = tw.prefs();
  for (auto [id, timestamp] :
       {std::pair{"late", 1700000000900}, std::pair{"early", 1700000000100}, std::pair{"middle", 1700000000500}}) {
    prefs.SetString(std::string("plix_event_") + id, plix::platform::ToStoredEventJson(SavedEvent(id, timestamp)));
  }
  // JSON cut off in the middle. The ids are lost with it, so only the stored events themselves can
  // give the list back.
  prefs.SetString(kLookupKey, "{\"_eventLookup\": ");
  Initialize();
  // Ordered by timestamp, not by key or by the order of writing: the endings 100, 500 and 900 give
  // early, middle, late.
  EXPECT_EQ(ReplayIds(DereRazuredu::PendingAnalyticsEvents()), (std::vector<std::string>{"early", "middle", "late"}));
  EXPECT_TRUE(
      tw.log().Has("[CACHE] The lookup of the pending events cannot be read; it is rebuilt from the 3 stored events."));
  EXPECT_EQ(StoredLookup(), "early,middle,late,");

  LogIn();
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 3; }));
  ASSERT_TRUE(StepUntil([&] { return StoredEventKeys().empty(); }));
}

TEST_F(BridgeTest, StoredEventsTheLookupDoesNotListLoadAfterTheListedOnes) {
  auto& prefs = tw.prefs();
  for (auto [id, timestamp] :
       {std::pair{"listed", 1700000000900}, std::pair{"second", 1700000000300}, std::pair{"first", 1700000000200}}) {
    prefs.SetString(std::string("plix_event_") + id, plix::platform::ToStoredEventJson(SavedEvent(id, timestamp)));
  }
  // As an older start left it, or one killed after tracking more.
  prefs.SetString(kLookupKey, engine::json::Serialize(plix::platform::PlixEventLookup("listed,")));
  Initialize();
  // The listed event comes first although its timestamp is the latest. The other two follow by
  // their own timestamps, 200 before 300.
  EXPECT_EQ(ReplayIds(DereRazuredu::PendingAnalyticsEvents()), (std::vector<std::string>{"listed", "first", "second"}));
  EXPECT_EQ(StoredLookup(), "listed,first,second,");
  EXPECT_FALSE(tw.log().Contains("cannot be read"));
}

TEST_F(BridgeTest, AnEventStoredUnderAnotherKeyIsSentUnderItsReplayIdAndNoKeyIsLeft) {
  auto& prefs = tw.prefs();
  // Carries another replay id than its key; a second copy of one stored under its own key; one with no
  // replay id, which its key names.
  prefs.SetString("plix_event_stray", plix::platform::ToStoredEventJson(SavedEvent("own-1", 1700000000100)));
  prefs.SetString("plix_event_own-2", plix::platform::ToStoredEventJson(SavedEvent("own-2", 1700000000200)));
  prefs.SetString("plix_event_copy", plix::platform::ToStoredEventJson(SavedEvent("own-2", 1700000000200)));
  auto bare = SavedEvent("", 1700000000300);
  // The setter raised the flag even for an empty text. Lowering it makes the event carry no replay
  // id at all, so the loader has to take the id from the key.
  bare.__isset.replay_id = false;
  prefs.SetString("plix_event_bare", plix::platform::ToStoredEventJson(bare));
  Initialize();
  EXPECT_EQ(ReplayIds(DereRazuredu::PendingAnalyticsEvents()), (std::vector<std::string>{"own-1", "own-2", "bare"}));
  EXPECT_TRUE(tw.log().Has(
      "[CACHE] The event stored under (stray) carries the replay id (own-1); it is moved under its replay id."));
  EXPECT_TRUE(
      tw.log().Has("[CACHE] The event stored under (copy) carries the replay id (own-2), stored on its own "
                   "already; the copy is deleted."));
  // The stray event now has its own key, the copy is gone, and the bare one stays where it was.
  // One key for each event is what lets the deletion after acceptance leave nothing behind.
  EXPECT_EQ(StoredEventKeys(), (std::vector<std::string>{"plix_event_bare", "plix_event_own-1", "plix_event_own-2"}));

  LogIn();
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 3; }));
  std::set<std::string> sent;
  for (const auto& event : service->Store().Events()) sent.insert(event.replayId.value_or(""));
  EXPECT_EQ(sent, (std::set<std::string>{"own-1", "own-2", "bare"}));
  ASSERT_TRUE(StepUntil([&] { return StoredEventKeys().empty(); }));
  // Had the copy been kept as a second pending event, the same replay id would have been deleted
  // twice.
  EXPECT_FALSE(tw.log().Contains("is already deleted"));
}

TEST_F(BridgeTest, AnUnreadableStoredLoginIsReportedAndTheLoginGoesWithoutCredentials) {
  tw.prefs().SetString("plix_platform_UserLoginData", "{not json");
  Initialize();
  LogIn();
  EXPECT_TRUE(tw.log().Has("Json Data is corrupted or invalid"));
  auto request = LoginRequests(*service).at(0);
  EXPECT_FALSE(request.__isset.authToken || request.__isset.plixUserID || request.__isset.deviceToken);
}

// --- a process killed between tracking and acceptance

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may take fewer bytes than offered, so each round goes on from what has been written.
    // An error ends the loop quietly, and the reader notices the missing text.
    auto n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// One line from `fd`, without its line break; empty at the end of the input.
std::string ReadLine(int fd) {
  // Reads one byte at a time on purpose: a larger read could swallow the start of the next line,
  // which a later call still needs.
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// One start of the app: a world, the preferences in `prefsFile`, the client and the bridge, with the
// consent that starts the login.
class AppRun {
 public:
  AppRun(const std::string& prefsFile, const backend::runtime::HttpTransportSettings& transport) {
    // The member `tw` is built before this body and brings its own preferences. The file's store
    // replaces them here, before the bridge starts, so that Initialize loads what an earlier run
    // left in the file.
    auto store = engine::SqlitePrefsStore::Open(prefsFile);
    if (store) engine::Prefs::SetStore(std::shared_ptr<engine::IPrefsStore>(std::move(*store)));
    engine::Device::Update([](engine::DeviceFacts& facts) { facts.deviceUniqueIdentifier = kDeviceId; });
    standin::android::AndroidBridge::Set(std::make_shared<standin::android::LocalAndroidBridge>());
    DereRazureduClient::Reset({kDomain, transport, FastTiming()});
    DereRazuredu::Reset();
    // Placed after the Reset and before Initialize, so that the new bridge's event is counted from
    // its very first login.
    DereRazuredu::DereRazureduInitialized().Subscribe([this] { ++initialized; });
    auto settings = std::make_shared<DereRazureduSettings>();
    settings->ApiKeyAndroid = kAndroidKey;
    settings->Environment = plix::platform::EnvironmentMode::Live;
    DereRazuredu::Initialize(
        plix::platform::AppProperties{"2.0.0", 1, 2},
        [] {
          return plix::platform::PlixSessionProperties{5, false};
        },
        settings);
    DereRazuredu::UpdateUserConsent(true, true);
  }
  ~AppRun() {
    // The bridge goes before the client it works on, and both before `tw`, which is destroyed only
    // after this body.
    DereRazuredu::Reset();
    DereRazureduClient::Close();
    DereRazureduClient::Reset();
    standin::android::AndroidBridge::Set(nullptr);
  }

  template <class Pred>
  bool StepUntil(Pred pred) {
    return tw.StepUntilAnswered(pred);
  }

  testing_support::TestWorld tw{0.25};
  std::atomic<int> initialized{0};
};

// The first start, in a child process: logs in, has three events accepted, then tracks four more
// while the service turns every batch down, and dies once they are stored.
// The route to the service in the parent: its port and certificate file, one line each.
backend::runtime::HttpTransportSettings TransportFromParent(int fromParent) {
  backend::runtime::HttpTransportSettings transport;
  // Blocks until the parent has started the service and written the port. The certificate file
  // follows on the next line, so the two reads must keep this order.
  auto port = std::stoi(ReadLine(fromParent));
  transport.extraCaFile = ReadLine(fromParent);
  // Each host name of the service is led to the parent's local port, while the client goes on
  // using the real names and port 443.
  for (const auto& host : services::KeltoService::HostsFor(kDomain))
    transport.routes.push_back({host, 443, "127.0.0.1", port});
  return transport;
}

[[noreturn]] void FirstStart(const std::string& prefsFile, int fromParent, int toParent) {
  auto transport = TransportFromParent(fromParent);
  // Left standing on purpose: a killed process runs no destructor.
  auto* run = new AppRun(prefsFile, transport);
  // Each stage that fails ends with its own exit code, 10 to 13, which the parent reports. _exit
  // also skips the exit handlers and unwritten output that the child inherited through the fork.
  if (!run->StepUntil([&] { return run->initialized.load() == 1; })) _exit(10);
  for (int i = 0; i < 3; ++i) DereRazuredu::TrackAnalyticsEvent("Accepted" + std::to_string(i), {});
  // Waits for the stored copies to go as well. An accepted event still in the file would be sent
  // again by the next start and be counted twice.
  if (!run->StepUntil([] { return DereRazuredu::PendingAnalyticsEvents().empty() && StoredEventKeys().empty(); })) {
    _exit(11);
  }
  WriteAll(toParent, "accepted\n");
  // The child waits here until the parent has armed the refusals; events tracked earlier could
  // still be accepted.
  if (ReadLine(fromParent) != "go") _exit(12);
  for (int i = 0; i < 4; ++i) DereRazuredu::TrackAnalyticsEvent("Pending" + std::to_string(i), {});
  // Stored as they are tracked: no frame, no pause, no lookup needed.
  if (StoredEventKeys().size() != 4) _exit(13);
  _exit(0);
}

TEST(PendingEventsAcrossAKill, EveryEventIsDeliveredExactlyOnceAfterTheNextStart) {
  testing_support::TempDir dir;
  auto prefsFile = dir.File("prefs.sqlite3");
  // `down` carries lines from the parent to the child, `up` from the child to the parent.
  int down[2];
  int up[2];
  ASSERT_EQ(pipe(down), 0);
  ASSERT_EQ(pipe(up), 0);
  // Forked before this process starts a thread, so the child has everything it needs.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each side closes the ends it does not use. An open copy of a write end would keep the reader
    // waiting for ever after the other process has died, where it should see the end of the input.
    close(down[1]);
    close(up[0]);
    FirstStart(prefsFile, down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);

  services::KeltoServiceSettings serviceSettings;
  serviceSettings.apiKeys = {kAndroidKey};
  services::KeltoService::Options options;
  options.dataDir = dir.File("kelto");
  options.domain = kDomain;
  options.settings = serviceSettings;
  auto started = services::KeltoService::Start(options);
  ASSERT_TRUE(started.ok()) << started.error();
  auto service = std::move(*started);
  WriteAll(down[1], std::to_string(service->Port()) + "\n" + service->CaFile().string() + "\n");
  EXPECT_EQ(ReadLine(up[0]), "accepted");
  services::Fault refused;
  refused.call = "trackEvents";
  refused.code = 1;
  // Far more refusals than the child can use up in its remaining life, so none of its four pending
  // events gets accepted.
  service->Faults().Add(refused, 20000);
  WriteAll(down[1], "go\n");
  int status = 0;
  // The child must be gone before the faults are cleared; while it lives it could still deliver an
  // event itself.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the first start stopped early";
  service->Faults().Clear();
  // The baseline for the second start: exactly the three accepted events and none of the four
  // pending ones.
  ASSERT_EQ(service->Store().Events().size(), 3u);

  std::vector<std::string> announced;
  {
    AppRun second(prefsFile, service->TransportSettings());
    // AppRun has already given consent, but no frame has been stepped, so a subscriber added now
    // still hears the replayed events.
    DereRazuredu::AnalyticsEventRequested().Subscribe(
        [&](const AnalyticsEvent& event) { announced.push_back(event.name); });
    // The child wrote no lookup, so these four were found through their stored keys alone.
    EXPECT_EQ(DereRazuredu::PendingAnalyticsEvents().size(), 4u);
    ASSERT_TRUE(second.StepUntil([&] { return service->Store().Events().size() == 7; }));
    ASSERT_TRUE(second.StepUntil([] { return StoredEventKeys().empty(); }));
  }
  // Tracked in one frame and listed by no lookup: they come in the order of their replay ids.
  std::sort(announced.begin(), announced.end());
  EXPECT_EQ(announced, (std::vector<std::string>{"Pending0", "Pending1", "Pending2", "Pending3"}));
  auto deliveries = service->Store().ReplayIdDeliveries();
  // Three events from the first start and four from the second. Seven different replay ids, each
  // delivered once, mean that nothing was lost and nothing was sent twice.
  EXPECT_EQ(deliveries.size(), 7u);
  for (const auto& [id, count] : deliveries) EXPECT_EQ(count, 1) << id;
  std::set<std::string> names;
  for (const auto& event : service->Store().Events()) names.insert(event.name.value_or(""));
  EXPECT_EQ(names.size(), 7u);
  service->Stop();
}

// Where a first start dies after its login answer: killed as the success line is written, or ended in
// the frame after the answer, before the pending-login routine's next check could store the record.
enum class LoginEnd { KilledAtTheSuccessLine, EndedTheFrameAfter };

// The first start, in a child process: logs in and ends as `end` says.
[[noreturn]] void KilledAfterTheLoginAnswer(const std::string& prefsFile, int fromParent, LoginEnd end) {
  auto transport = TransportFromParent(fromParent);
  auto* run = new AppRun(prefsFile, transport);
  if (end == LoginEnd::KilledAtTheSuccessLine) {
    // The line is written before the listeners hear it.
    engine::Log::AddListener([](engine::LogLevel, std::string_view line) {
      // SIGKILL cannot be caught, so no destructor or handler runs after this line. Whatever the
      // next start finds must have been stored before it was written.
      if (line == "[LOGIN] Login attempt #1 successful!") raise(SIGKILL);
    });
  }
  // Frames until the login request is on its way, then none until its answer is in.
  if (!run->StepUntil([] { return DereRazuredu::PendingLogin(); })) _exit(10);
  if (!testing_support::WaitUntil([] { return !DereRazuredu::PendingLogin(); }, 60s)) _exit(11);
  // A failed login ends the pending state too. The user id shows that the answer was a success,
  // which the rest of the run relies on.
  if (DereRazuredu::UserLoginData().PlixUserID.empty()) _exit(12);
  run->tw.Step();
  // The routine has not looked yet, so nothing but the answer's own arrival stored the record.
  if (run->initialized.load() != 0) _exit(13);
  _exit(0);
}

// Runs the same test for both ways of ending, with the parameter telling the child which one to
// take.
class LoginAcrossAKill : public ::testing::TestWithParam<LoginEnd> {};

TEST_P(LoginAcrossAKill, TheAccountIsStoredBeforeTheSuccessLineAndTheNextStartKeepsIt) {
  testing_support::TempDir dir;
  auto prefsFile = dir.File("prefs.sqlite3");
  int down[2];
  // One pipe is enough: the child needs the route to the service and reports back only through the
  // way it ends.
  ASSERT_EQ(pipe(down), 0);
  // Forked before this process starts a thread, as above.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(down[1]);
    KilledAfterTheLoginAnswer(prefsFile, down[0], GetParam());
  }
  close(down[0]);
  services::KeltoServiceSettings serviceSettings;
  serviceSettings.apiKeys = {kAndroidKey};
  services::KeltoService::Options options;
  options.dataDir = dir.File("kelto");
  options.domain = kDomain;
  options.settings = serviceSettings;
  auto started = services::KeltoService::Start(options);
  ASSERT_TRUE(started.ok()) << started.error();
  auto service = std::move(*started);
  WriteAll(down[1], std::to_string(service->Port()) + "\n" + service->CaFile().string() + "\n");
  int status = 0;
  waitpid(child, &status, 0);
  // The two endings look different to waitpid. A kill shows as a signal and carries no exit code,
  // while the other ending must be a normal exit with 0.
  if (GetParam() == LoginEnd::KilledAtTheSuccessLine) {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first start did not reach the line";
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the first start stopped early";
  }

  std::string account;
  {
    // Reads the file directly, before a bridge could repair or replace the record. The block
    // closes this store again before the next run opens the same file.
    auto store = engine::SqlitePrefsStore::Open(prefsFile);
    ASSERT_TRUE(store.ok());
    auto record =
        engine::json::Deserialize<plix::platform::UserLoginData>((*store)->GetString("plix_platform_UserLoginData"));
    ASSERT_TRUE(record.ok()) << "the login record was not stored";
    account = record->PlixUserID;
    EXPECT_FALSE(account.empty());
    EXPECT_FALSE(record->AuthToken.empty());
  }
  {
    AppRun next(prefsFile, service->TransportSettings());
    ASSERT_TRUE(next.StepUntil([&] { return next.initialized.load() == 1; }));
    EXPECT_EQ(DereRazuredu::UserLoginData().PlixUserID, account) << "the next start logs in as the same user";
  }
  auto requests = LoginRequests(*service);
  // One login from the child and one from the second start, so index 1 is the request that must
  // name the stored account.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].plixUserID, account);
  service->Stop();
}

INSTANTIATE_TEST_SUITE_P(Ends, LoginAcrossAKill,
                         ::testing::Values(LoginEnd::KilledAtTheSuccessLine, LoginEnd::EndedTheFrameAfter),
                         [](const auto& info) {
                           // The returned text becomes part of the test's name, where only
                           // letters, digits and underscores are accepted.
                           return info.param == LoginEnd::KilledAtTheSuccessLine ? "KilledAtTheSuccessLine"
                                                                                 : "EndedTheFrameAfter";
                         });

}  // namespace
}  // namespace bridge_test
