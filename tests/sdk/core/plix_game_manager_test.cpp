/*
 * Drives PlixGameManager through waking, start-up, frames, pause and quit in a world that the
 * tests step by hand. Fake modules write each call into one shared journal, so the order of calls
 * can be compared as a list of texts. Most tests bind their modules first, because StartHub
 * already initialises whatever is bound, and then report the root step to bring the hub into its
 * started state. Global events, such as logins and advertising id answers, are raised directly on
 * the static facades.
 */
#include "sdk/core/plix_game_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/device.h"
#include "engine/resources.h"
#include "tests/sdk/core/plix_fixture.h"

namespace plix_test {
namespace {

using plix::platform::BackendClient;
using plix::platform::DereRazuredu;

// The module pointers stay null until BindAll runs, and root until StartHub does, so a test may
// only use what it has set up.
class HubTest : public PlixTest {
 protected:
  // Binds every module, in another order than the hub's, so that the hub's own order shows.
  void BindAll() {
    consent = Bind<FakeConsentManager, IConsentManager>("consent");
    economics = Bind<FakeGameEconomicsManager, IGameEconomicsManager>("economics");
    ui = Bind<FakeUIManager, IUIManager>("ui");
    attribution = Bind<FakeAttributionManager, IAttributionManager>("attribution");
    analytics = Bind<FakeAnalyticsManager, IAnalyticsManager>("analytics");
    ads = Bind<FakeAdManager, IAdManager>("ads");
    gameState = Bind<FakeGameStateManager, IGameStateManager>("game state");
    abTesting = Bind<FakeABTestingManager, IABTestingManager>("A/B testing");
    content = Bind<FakeGameModManager, IGameModManager>("content");
    data = Bind<FakeDataManager, IDataManager>("data");
    gameEvents = Bind<FakeGameEventManager, IGameEventManager>("game events");
    ml = Bind<FakeMachineLearningManager, IMachineLearningManager>("machine learning");
  }

  // The hub with a root step that reports when the test says so.
  PlixGameManager* StartHub() {
    root = std::make_shared<HeldStep>("Root");
    auto* hub = CreateHub(root);
    // One frame is enough for the hub to initialise the modules and run the root step, which then
    // stays open. The hub is left initialised but not started.
    tw.Step();
    return hub;
  }

  // Needs StartHub first. A failed ASSERT leaves only this helper, not the calling test. The
  // frames spent here may already update modules, which is why callers clear the journal
  // afterwards.
  void ReportRoot(PlixGameManager* hub) {
    root->Report();
    ASSERT_TRUE(tw.StepUntil([hub] { return hub->Started(); }, 5));
  }

  // Builds the expected journal: "Pause" with {"data", "ads"} gives "Pause data", "Pause ads".
  static Journal Each(const std::string& what, const std::vector<std::string>& modules) {
    Journal expected;
    for (auto& module : modules) expected.push_back(what + " " + module);
    return expected;
  }

  // These names must equal the ones passed to Bind. The order is exactly the reverse of BindAll's,
  // so a hub that merely followed the order of binding would fail.
  const std::vector<std::string> fixedOrder{"machine learning", "game events", "data",      "content",
                                            "A/B testing",      "game state",  "ads",       "analytics",
                                            "attribution",      "ui",          "economics", "consent"};

  std::shared_ptr<HeldStep> root;
  std::shared_ptr<FakeConsentManager> consent;
  std::shared_ptr<FakeGameEconomicsManager> economics;
  std::shared_ptr<FakeUIManager> ui;
  std::shared_ptr<FakeAttributionManager> attribution;
  std::shared_ptr<FakeAnalyticsManager> analytics;
  std::shared_ptr<FakeAdManager> ads;
  std::shared_ptr<FakeGameStateManager> gameState;
  std::shared_ptr<FakeABTestingManager> abTesting;
  std::shared_ptr<FakeGameModManager> content;
  std::shared_ptr<FakeDataManager> data;
  std::shared_ptr<FakeGameEventManager> gameEvents;
  std::shared_ptr<FakeMachineLearningManager> ml;
};

TEST_F(HubTest, InitialisesAndThenUpdatesTheModulesInItsFixedOrder) {
  BindAll();
  auto* hub = StartHub();
  EXPECT_EQ(*journal, Each("Initialize", fixedOrder));
  EXPECT_TRUE(root->internalSteps == 1) << "the root step runs on the hub's first frame";

  journal->clear();
  tw.Step(3);
  EXPECT_TRUE(journal->empty()) << "no module is updated before the SDK has started";

  ReportRoot(hub);
  // Drops what was written while the hub was starting, so that the journal holds exactly one
  // frame.
  journal->clear();
  tw.Step();
  EXPECT_EQ(*journal, Each("Update", fixedOrder));
  EXPECT_FLOAT_EQ(ml->lastDeltaTime, static_cast<float>(tw.frameSeconds()));
}

TEST_F(HubTest, InitialisesOnlyTheBoundModulesStillInOrder) {
  auto consentOnly = Bind<FakeConsentManager, IConsentManager>("consent");
  auto adsOnly = Bind<FakeAdManager, IAdManager>("ads");
  auto dataOnly = Bind<FakeDataManager, IDataManager>("data");
  StartHub();
  // Bound as consent, ads, data, but initialised in the hub's own order, with the unbound modules
  // passed over.
  EXPECT_EQ(*journal, (Journal{"Initialize data", "Initialize ads", "Initialize consent"}));
}

TEST_F(HubTest, HandsEachModuleTheSettingsTheContainerBound) {
  BindAll();
  auto settings = std::make_shared<FakeAdSettings>();
  tw.container().BindInstance<IAdSettings>(settings);
  StartHub();
  EXPECT_EQ(ads->settings, settings);
  EXPECT_EQ(ui->settings, nullptr) << "a module without bound settings is initialised with none";
}

TEST_F(HubTest, PauseAndQuitReachTheModulesOnlyAfterTheStart) {
  BindAll();
  auto* hub = StartHub();
  journal->clear();
  tw.world().SendApplicationPause(true);
  tw.world().SendApplicationPause(false);
  // The modules are already initialised at this point, so it is the missing start alone that holds
  // the pause back.
  EXPECT_TRUE(journal->empty());

  ReportRoot(hub);
  journal->clear();
  tw.world().SendApplicationPause(true);
  // Compared without a step in between: pause and quit reach the modules within the call itself.
  EXPECT_EQ(*journal, Each("Pause", fixedOrder));
  journal->clear();
  tw.world().Quit();
  EXPECT_EQ(*journal, Each("Quit", fixedOrder));
}

TEST_F(HubTest, QuitBeforeTheStartReachesNoModule) {
  BindAll();
  StartHub();
  journal->clear();
  tw.world().Quit();
  EXPECT_TRUE(journal->empty());
}

TEST_F(HubTest, SdkStartedSubscribersBeforeTheStartHearItOnceWhileStartedIsStillFalse) {
  auto* hub = StartHub();
  int calls = 0;
  // Starts as true, so that a callback that never ran cannot pass for one that saw false.
  bool startedInside = true;
  hub->SubscribeToPlixSDKStartedEvent([&] {
    ++calls;
    startedInside = hub->Started();
  });
  int removed = 0;
  int owner = 0;
  hub->SubscribeToPlixSDKStartedEvent({&owner, "OnStarted", [&] { ++removed; }});
  // A subscription is found again by its owner and name, so the callback need not be given to
  // remove it.
  hub->UnSubscribeToPlixSDKStartedEvent({&owner, "OnStarted"});

  ReportRoot(hub);
  tw.Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(startedInside);
  EXPECT_TRUE(hub->Started());
  EXPECT_EQ(removed, 0);
}

TEST_F(HubTest, ASubscriberAfterTheStartIsCalledAtOnceOnceAndNotKept) {
  auto* hub = StartHub();
  ReportRoot(hub);
  int calls = 0;
  hub->SubscribeToPlixSDKStartedEvent([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  // The hub has already started, so it runs the callback inside the subscribe call and stores
  // nothing.
  EXPECT_EQ(hub->OnPlixSDKStartedEvent().Count(), 0u);
  tw.Step(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(HubTest, ASubscriptionMadeInsideAStartedCallbackIsCalledOnceAfterTheCallbacks) {
  auto* hub = StartHub();
  Journal heard;
  // Adds the started flag to each name, which shows on which side of the switch a callback ran.
  auto Note = [&](const std::string& who) { heard.push_back(who + (hub->Started() ? " started" : " starting")); };
  int owner = 0;
  // While the event is being raised the hub has not started yet, so "inner" and "withdrawn" are
  // put aside until the callbacks are through. "second" takes "withdrawn" back before its turn
  // comes. "inner" then runs with the hub started, so "innermost" is called at once from within
  // it.
  hub->SubscribeToPlixSDKStartedEvent([&] {
    Note("first");
    hub->SubscribeToPlixSDKStartedEvent([&] {
      Note("inner");
      hub->SubscribeToPlixSDKStartedEvent([&] { Note("innermost"); });
    });
    hub->SubscribeToPlixSDKStartedEvent({&owner, "OnStarted", [&] { Note("withdrawn"); }});
  });
  hub->SubscribeToPlixSDKStartedEvent([&] {
    Note("second");
    hub->UnSubscribeToPlixSDKStartedEvent({&owner, "OnStarted"});
  });

  ReportRoot(hub);
  EXPECT_EQ(heard, (Journal{"first starting", "second starting", "inner started", "innermost started"}));
  EXPECT_EQ(hub->OnPlixSDKStartedEvent().Count(), 2u) << "only the two made before the start are kept";
  tw.Step(3);
  EXPECT_EQ(heard.size(), 4u);
}

TEST_F(HubTest, ASecondHubDestroysItselfAndDoesNothingMore) {
  BindAll();
  auto* first = StartHub();
  // Taken while only the first hub exists. Equal counts later show that the second one left no
  // subscription behind on the static events.
  auto loginSubscribers = BackendClient::LoginSuccessfulEvent().Count();
  auto idfaSubscribers = DereRazuredu::IDFAResponseReceived().Count();

  CreateHub(std::make_shared<HeldStep>("Other root"), nullptr, "Plix again");
  tw.Step(2);
  EXPECT_EQ(PlixGameManager::Instance(), first);
  EXPECT_EQ(tw.world().Find("Plix again"), nullptr);
  EXPECT_EQ(BackendClient::LoginSuccessfulEvent().Count(), loginSubscribers);
  EXPECT_EQ(DereRazuredu::IDFAResponseReceived().Count(), idfaSubscribers);
  // The modules are bound in the shared container, so a second hub that went on would initialise
  // them again.
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "Initialize ads"), 1);
  EXPECT_FALSE(tw.log().Contains("Other root"));
}

TEST_F(HubTest, CreatesTheDeviceServicesWhenItWakesInTheirOrderAndOnlyOnce) {
  Journal created;
  // Handed over in another order than the hub's.
  PlixGameManager::DeviceServiceInitializer(DeviceService::AutoQuality, [&] { created.push_back("quality"); });
  PlixGameManager::DeviceServiceInitializer(DeviceService::Vibration, [&] { created.push_back("vibration"); });
  PlixGameManager::DeviceServiceInitializer(DeviceService::Notification, [&] { created.push_back("notification"); });

  // No step follows before the check, so the initialisers must have run while the hub was being
  // created. GameEconomics has none set, and the hub passes over it.
  CreateHub();
  EXPECT_EQ(created, (Journal{"notification", "vibration", "quality"})) << "before the hub's first frame";
  CreateHub(nullptr, nullptr, "Plix again");
  tw.Step(2);
  EXPECT_EQ(created.size(), 3u) << "a second hub creates nothing";
}

TEST_F(HubTest, WithoutARootStepTheSdkNeverStartsAndSaysWhy) {
  auto* hub = CreateHub();
  tw.Step(3);
  EXPECT_FALSE(hub->Started());
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] PlixGameManager has no root start-up step; the SDK cannot start."));
}

TEST_F(HubTest, RelaysTheAdvertisingIdOnceAnalyticsIsReady) {
  struct Case {
    std::optional<std::string> id;
    bool trackingEnabled;
    const char* tests;
    bool received;
  };
  // The text lists the three checks made on an id: whether it is null, whether it is empty and
  // whether it meets the character condition. Only an id that answers False, False, True counts as
  // received. The tracking flag does not decide it, as the empty id with tracking enabled shows.
  const Case cases[] = {
      {"38400000-8cf0-11bd-b23e-10b96e40000d", true, "null:False:empty_string:False:character_condition:True", true},
      {"00000000-0000-0000-0000-000000000000", false, "null:False:empty_string:False:character_condition:False", false},
      {"", true, "null:False:empty_string:True:character_condition:False", false},
      {std::nullopt, false, "null:True:empty_string:False:character_condition:False", false},
  };
  BindAll();
  auto* hub = StartHub();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tests);
    tw.log().Clear();
    gameEvents->dispatched.clear();
    // All cases share one hub, so readiness is withdrawn again each time. Otherwise the later
    // cases would dispatch without having to wait.
    analytics->readyToTrack = false;

    DereRazuredu::IDFAResponseReceived().Invoke(c.id, c.trackingEnabled, std::string("no error"));
    EXPECT_EQ(hub->IdfaReceived(), c.received);
    EXPECT_TRUE(tw.log().Has(std::string("[IDFA] ") + c.tests));
    EXPECT_TRUE(tw.log().Has(std::string("[IDFA] idfa received:") + (c.received ? "True" : "False")));

    tw.Step(3);
    EXPECT_TRUE(gameEvents->dispatched.empty()) << "waits while analytics is not ready";
    analytics->readyToTrack = true;
    // A single frame after analytics becomes ready is enough for the waiting event to go out.
    tw.Step();
    ASSERT_EQ(gameEvents->dispatched.size(), 1u);
    EXPECT_EQ(gameEvents->dispatched[0].first, GameEventType::IDFAResponse);
    // The event is sent even for an id that was not received, and a missing id stays missing
    // instead of turning into an empty text.
    EXPECT_EQ(gameEvents->dispatched[0].second,
              (TextArray{c.id, std::string(c.trackingEnabled ? "True" : "False"), std::string("no error")}));
    EXPECT_TRUE(tw.log().Has("[IDFA] Dispatching IDFA response event:"));
    // An empty text is found in any line, so the search only makes sense for an id with
    // characters.
    if (c.id && !c.id->empty()) {
      EXPECT_FALSE(tw.log().Contains(*c.id)) << "the id never reaches the log";
    }
  }
}

TEST_F(HubTest, CreatesTheAdminPanelOnceAfterDebugLogins) {
  int panels = 0;
  // Counts how often the panel is built, which a look at the finished scene would not tell as
  // directly.
  engine::Resources::RegisterTemplate("AdminPanelCanvas", [&panels](engine::World& world, engine::GameObject* parent) {
    ++panels;
    return world.CreateGameObject("AdminPanelCanvas", parent);
  });
  BindAll();
  StartHub();
  DereRazuredu::Initialize({}, {}, nullptr);
  client->LoginResponse(plix::platform::LoginResponse{true, nullptr});

  for (int login = 0; login < 2; ++login) {
    // The event is raised away from the thread that steps the world. Joining at once keeps the two
    // logins in sequence and makes the counter and log checks below free of races.
    std::thread worker([] { BackendClient::LoginSuccessfulEvent().Invoke(); });
    worker.join();
  }
  // Both logins are logged before any frame has run, so the flag is read when the event arrives
  // and only the building of the panel is put off.
  EXPECT_EQ(tw.log().Count("[[AdminPanel]]True"), 2);
  tw.Step(5);
  EXPECT_EQ(panels, 0) << "waits for the A/B module";

  abTesting->initCompleted = true;
  tw.Step(2);
  // Two logins were waiting for the A/B module, yet they end in a single panel.
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(tw.log().Count("[AdminPanel] Initialized"), 1);

  // This login comes when the panel already exists and the module is ready, so nothing but the
  // existing panel can hold back another.
  std::thread third([] { BackendClient::LoginSuccessfulEvent().Invoke(); });
  third.join();
  tw.Step(3);
  EXPECT_EQ(panels, 1);
}

TEST_F(HubTest, ALoginWithoutTheDebugFlagCreatesNoPanel) {
  BindAll();
  // The A/B module is ready from the start, which leaves the debug flag as the only reason for the
  // panel to stay away.
  abTesting->initCompleted = true;
  StartHub();
  DereRazuredu::Initialize({}, {}, nullptr);
  client->LoginResponse(plix::platform::LoginResponse{false, nullptr});
  BackendClient::LoginSuccessfulEvent().Invoke();
  tw.Step(3);
  EXPECT_TRUE(tw.log().Has("[[AdminPanel]]False"));
  EXPECT_TRUE(tw.log().Has("[AdminPanel] Debug Mode false"));
}

TEST_F(HubTest, PassesPersonalDataRequestsAndTrackingAnswersOn) {
  auto* hub = StartHub();
  hub->RequestData("ana@example.com", "555-0100", "ignored");
  hub->DeleteData("ana@example.com", "ignored");
  auto requests = client->DataRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, "download");
  EXPECT_EQ(requests[0].phone, "555-0100");
  EXPECT_EQ(requests[1].kind, "removal");
  EXPECT_EQ(requests[1].email, "ana@example.com");
  // A removal takes no phone number, so that field stays empty in the recorded request.
  EXPECT_EQ(requests[1].phone, "");

  // With no subscriber the callback has to return quietly.
  hub->PlixATTCallback("nobody listens yet");
  std::string status;
  hub->ATTCallbackReceived().Subscribe([&status](const std::string& s) { status = s; });
  hub->PlixATTCallback("authorized");
  EXPECT_EQ(status, "authorized");
}

TEST_F(HubTest, DoAfterWaitsFrameByFrameForItsCondition) {
  auto* hub = StartHub();
  bool ready = false;
  int calls = 0;
  hub->DoAfter([&ready] { return ready; }, [&calls] { ++calls; });
  tw.Step(4);
  EXPECT_EQ(calls, 0);
  ready = true;
  // The second of these frames would call the action again if the wait did not end after its first
  // success.
  tw.Step(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(HubTest, AWaitStoppedWithTheHubReleasesWhatItsConditionHolds) {
  auto* hub = StartHub();
  // The count of owners serves as the probe. Both lambdas keep a copy of the pointer, and as the
  // value stays 0 the condition never holds, so only the end of the hub can stop the wait.
  auto held = std::make_shared<int>(0);
  hub->DoAfter([held] { return *held > 0; }, [held] { ++*held; });
  tw.Step(2);
  EXPECT_GT(held.use_count(), 1);
  tw.world().Destroy(&hub->gameObject());
  tw.Step();
  // Back to the test's own pointer: both lambdas are gone and the action never ran.
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(HubTest, ReadsInternetReachabilityEveryFrame) {
  StartHub();
  engine::Device::Update(
      [](engine::DeviceFacts& f) { f.internetReachability = engine::NetworkReachability::NotReachable; });
  // The hub takes the value over in its frame, so a changed device fact shows only after a step.
  tw.Step();
  EXPECT_FALSE(PlixGameManager::InternetReachable());
  engine::Device::Update([](engine::DeviceFacts& f) {
    f.internetReachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  });
  tw.Step();
  // A carrier connection counts as reachable too, not only a local network.
  EXPECT_TRUE(PlixGameManager::InternetReachable());
}

}  // namespace
}  // namespace plix_test
