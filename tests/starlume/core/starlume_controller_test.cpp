#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "backend/sl/wavro_platform_client.h"
#include "engine/world.h"
#include "platform/ads/local_ad_mediation_sdk.h"
#include "services/faults.h"
#include "starlume_sdk/core/sdk_classes.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/core/starlume_firebase_controller.h"
#include "starlume_sdk/core/starlume_plix_bridge_controller.h"
#include "starlume_sdk/core/starlume_remote_controller.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

using namespace starlume::core;
using backend::sl::WavroPlatformClient;

// What the stand-in controllers below were told, each instance with its own number.
std::vector<std::string>& Journal() {
  // Built on first use and kept for the whole process, so entries outlive a test until the
  // fixture's constructor clears them.
  static std::vector<std::string> journal;
  return journal;
}

// Hands out a reference so the fixture can set the count back to 0. Otherwise an expected entry
// such as "Init Analytics#1" would depend on the tests run before it.
int& LastNumber() {
  static int number = 0;
  return number;
}

// Counts up before returning, so the first instance after a reset is number 1.
int NextNumber() { return ++LastNumber(); }

// A controller of a later part of the SDK, standing in at its place in the SDK's order.
template <const char* Name>
class StandInController : public IController {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init() override {
    initialized_ = true;
    Note("Init");
  }
  // Leaves `initialized_` as it is, so disposal shows in the journal and not in IsInitialized.
  void Dispose() override { Note("Dispose"); }

 protected:
  // The first Analytics instance writes "Init Analytics#1". JournalOf relies on the space after
  // `what`.
  void Note(const std::string& what) { Journal().push_back(what + " " + Name + "#" + std::to_string(number_)); }

 private:
  // Taken at construction, so the numbers follow the order of creation, and an instance that is
  // never told anything uses one up as well.
  int number_ = NextNumber();
  bool initialized_ = false;
};

// One that also hears the pause and quit notices.
template <const char* Name>
class StandInSceneController : public StandInController<Name>, public ISceneObject {
 public:
  // `this->` is needed because the base depends on the template parameter; a bare Note would not
  // be looked up there.
  void OnApplicationPause(bool pauseStatus) override { this->Note(pauseStatus ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { this->Note("Quit"); }
};

// Named arrays, because a string literal cannot be a template argument. Each array gives a type of
// its own, which is what lets the order test compare by typeid.
constexpr char kAnalytics[] = "Analytics";
constexpr char kCalls[] = "Calls";
constexpr char kData[] = "Data";
constexpr char kWalletCheck[] = "WalletCheck";
using AnalyticsStandIn = StandInSceneController<kAnalytics>;
using CallsStandIn = StandInController<kCalls>;
using DataStandIn = StandInController<kData>;
using WalletCheckStandIn = StandInSceneController<kWalletCheck>;

class ControllerTest : public StarlumeLoginTest {
 protected:
  ControllerTest() {
    Journal().clear();
    LastNumber() = 0;
    // Registration belongs here, after the base constructor has run: its ResetStarlume clears the
    // class registries and would drop anything registered earlier.
    RegisterSdkClass<AnalyticsStandIn>(SdkClass::StarlumeAnalyticsController);
    RegisterSdkClass<CallsStandIn>(SdkClass::StarlumeCallsController);
    RegisterSdkClass<DataStandIn>(SdkClass::StarlumeDataController);
    RegisterSdkClass<WalletCheckStandIn>(SdkClass::StarlumeWalletCheckController);
    // The fakes are kept as members so that a test can let each module finish its start before or
    // after the login.
    analytics = Bind<plix_test::FakeAnalyticsManager, plix::core::IAnalyticsManager>("Analytics");
    abTesting = Bind<plix_test::FakeABTestingManager, plix::core::IABTestingManager>("ABTesting");
    // RemoteValues steps no frame between the fetch and the activation, so the answers have to
    // come at once.
    remoteConfig->answers().Mode(standin::AnswerMode::Now);
  }

  // The hub with the two modules, then the controller from its template after its first frame.
  void Create() {
    CreateHub(std::make_shared<plix_test::HeldStep>("Root"));
    StarlumeController::Initialize();
    // The controller is looked up only after this frame, since Initialize returns nothing to hold
    // on to.
    tw.Step();
    controller = tw.world().FindObjectOfType<StarlumeController>();
    ASSERT_NE(controller, nullptr);
  }
  // The module has finished its start, now or (`announce`) with its event.
  template <class Module>
  static void Started(Module& module, bool announce) {
    // The flag goes up before the event, so a listener that checks it while being called already
    // finds the start finished. Without `announce` a waiter can learn of the start only from the
    // flag.
    module.initCompleted = true;
    if (announce) module.initCompletedEvent.Invoke();
  }
  // The remote values as fetched and activated, over the declared defaults.
  void RemoteValues(const std::string& values,
                    standin::app_analytics::ConfigDefaults defaults = {{"starlumeActive", true}}) {
    remoteConfig->SetDefaultsAsync(std::move(defaults), nullptr);
    remoteConfig->ServerValues(engine::json::Parse(values).value());
    remoteConfig->FetchAsync(0, nullptr);
    remoteConfig->ActivateAsync(nullptr);
  }
  // A login announced as the login driver does it: from the dispatcher, in a frame, after which the
  // controller's object is looked at while the frame still runs.
  void AnnounceLogin() {
    MainThreadDispatcher::AddMainThreadCallback(
        [this] {
          // Invoke runs the listeners before it returns, so the next line sees what they did
          // within the same frame.
          SLPlatformController::WavroPlatformLoggedIn().Invoke();
          // Read while the object still exists. Once it may be gone, the tests ask the world
          // through ControllerAlive and leave this pointer alone.
          destroyingInLoginFrame = controller && controller->IsDestroying();
        },
        0, false);
    tw.Step(2);
  }
  bool ControllerAlive() { return tw.world().FindObjectOfType<StarlumeController>() != nullptr; }
  std::vector<std::string> JournalOf(const std::string& what) const {
    std::vector<std::string> lines;
    for (const auto& line : Journal()) {
      // With a start position of 0, rfind accepts a match only at the front of the line. "Quit"
      // therefore picks "Quit Analytics#5" and no line that merely contains the word; the order of
      // the journal is kept.
      if (line.rfind(what + " ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  std::shared_ptr<plix_test::FakeAnalyticsManager> analytics;
  std::shared_ptr<plix_test::FakeABTestingManager> abTesting;
  // Null until Create finds the object, which belongs to the world.
  StarlumeController* controller = nullptr;
  bool destroyingInLoginFrame = false;
};

TEST_F(ControllerTest, TheSubControllersAreMadeAndInitialisedInTheSdksOrder) {
  Started(*analytics, false);
  Started(*abTesting, false);
  // Nothing is fetched for the switch, so the declared default of true decides and the SDK stays
  // on.
  RemoteValues("{}");
  Create();
  std::vector<std::string> events;
  StarlumeController::Initialized().Subscribe([&] { events.push_back("Initialized"); });
  AnnounceLogin();

  std::vector<std::type_index> types;
  // typeid on the dereferenced pointer gives the class actually made. The expected list puts the
  // SDK's own bridge between Calls and Data, although those two are registered one after the
  // other, so the order cannot come from the registration.
  for (const auto& made : controller->Controllers()) types.emplace_back(typeid(*made));
  EXPECT_EQ(types, (std::vector<std::type_index>{typeid(AnalyticsStandIn), typeid(CallsStandIn),
                                                 typeid(StarlumePlixBridgeController), typeid(DataStandIn),
                                                 typeid(StarlumeFirebaseController), typeid(StarlumeRemoteController),
                                                 typeid(WalletCheckStandIn)}));
  for (const auto& made : controller->Controllers()) EXPECT_TRUE(made->IsInitialized()) << typeid(*made).name();
  EXPECT_EQ(JournalOf("Init"),
            (std::vector<std::string>{"Init Analytics#1", "Init Calls#2", "Init Data#3", "Init WalletCheck#4"}));
  EXPECT_EQ(events, std::vector<std::string>{"Initialized"});
  EXPECT_TRUE(controller->IsInitialized());
  EXPECT_LT(tw.log().IndexOf("[StarlumeSDK] Waiting to login"),
            tw.log().IndexOf("[StarlumeSDK] Logged in, now initializing the STARLUME"));
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK]|[StarlumeSelfQA] Starlume SDK Initialized"));
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK]|[StarlumeRemoteController] starlumeActive:True from the defaults"));

  // The pause notices go to separate instances, which were never initialised.
  tw.world().SendApplicationPause(true);
  tw.world().SendApplicationPause(false);
  EXPECT_EQ(JournalOf("Pause"), (std::vector<std::string>{"Pause Analytics#5", "Pause WalletCheck#6"}));
  EXPECT_EQ(JournalOf("Resume"), (std::vector<std::string>{"Resume Analytics#5", "Resume WalletCheck#6"}));
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK] Application Paused"));
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK] Application Continued"));
}

// Before a login there is no sub-controller to notify, and the controller does not log the notices
// either.
TEST_F(ControllerTest, PauseResumeAndQuitBeforeTheFirstLoginDoNothing) {
  Create();
  tw.world().SendApplicationPause(true);
  tw.world().SendApplicationPause(false);
  tw.world().Quit();
  EXPECT_TRUE(Journal().empty());
  EXPECT_FALSE(tw.log().Contains("Application Paused"));
  EXPECT_FALSE(tw.log().Contains("Application Continued"));
  EXPECT_FALSE(tw.log().Contains("Application Quit"));
}

TEST_F(ControllerTest, QuittingTheApplicationSendsTheQuitNoticesThenDisposesEverything) {
  Started(*analytics, false);
  Started(*abTesting, false);
  RemoteValues("{}");
  // Gives the quit a client to close; the null check further down would otherwise hold without it.
  WavroPlatformClient::Initialize(backend::sl::EnvironmentMode::Live, false);
  Create();
  AnnounceLogin();
  tw.world().Quit();
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK] Application Quit"));
  // The quit notices reach #5 and #6, while the disposal below reaches #1 to #4, the instances
  // that were initialised.
  EXPECT_EQ(JournalOf("Quit"), (std::vector<std::string>{"Quit Analytics#5", "Quit WalletCheck#6"}));
  EXPECT_EQ(JournalOf("Dispose"), (std::vector<std::string>{"Dispose Analytics#1", "Dispose Calls#2", "Dispose Data#3",
                                                            "Dispose WalletCheck#4"}));
  EXPECT_EQ(WavroPlatformClient::SLClient(), nullptr) << "the SL client is closed";
  // A newly made instance answers for state shared by its whole class, so a temporary is enough to
  // ask whether the disposal put it back.
  EXPECT_FALSE(StarlumeFirebaseController().IsInitialized());
  EXPECT_FALSE(StarlumeRemoteController().IsInitialized());
}

// One way for the switch to read as off: the fetched values, the declared defaults and the whole
// log line that tells where the reading came from. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct SwitchCase {
  std::string name;
  std::string values;
  standin::app_analytics::ConfigDefaults defaults;
  std::string reading;
};

// GoogleTest finds this through the argument's namespace and shows the name in its messages in
// place of the raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class RemoteSwitchTest : public ControllerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(RemoteSwitchTest, OffRemovesTheSdkAtTheEndOfTheLoginFrame) {
  const auto& c = GetParam();
  Started(*analytics, false);
  Started(*abTesting, false);
  RemoteValues(c.values, c.defaults);
  WavroPlatformClient::Initialize(backend::sl::EnvironmentMode::Live, false);
  // Shows the client was open, so that its being null later is the work of the removal.
  ASSERT_NE(WavroPlatformClient::SLClient(), nullptr);
  Create();
  int initialized = 0;
  StarlumeController::Initialized().Subscribe([&] { ++initialized; });
  AnnounceLogin();

  EXPECT_TRUE(destroyingInLoginFrame) << "the object goes at the end of the frame";
  EXPECT_FALSE(ControllerAlive());
  EXPECT_EQ(initialized, 1) << "the start still finishes";
  EXPECT_EQ(JournalOf("Quit"), (std::vector<std::string>{"Quit Analytics#5", "Quit WalletCheck#6"}));
  // WalletCheck comes after the remote controller in the order and is still initialised, so an off
  // switch does not cut the start short.
  EXPECT_EQ(JournalOf("Init").size(), 4u);
  EXPECT_EQ(JournalOf("Dispose").size(), 4u);
  EXPECT_EQ(WavroPlatformClient::SLClient(), nullptr) << "the SL client is closed";
  auto reading = tw.log().IndexOf(c.reading);
  // Has to stop the test here: a negative index for a missing line would otherwise set the start
  // of the loop below.
  ASSERT_GE(reading, 0) << c.reading;
  auto lines = tw.log().lines();
  // The reading must be the SDK's last word; any later line with its tag would mean that something
  // still runs.
  for (std::size_t i = reading + 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text.find("[StarlumeSDK]"), std::string::npos) << lines[i].text;
  }

  // With the object gone, the world's notices find no receiver. The two quit entries came from the
  // removal itself and stay at two.
  tw.world().SendApplicationPause(true);
  tw.world().Quit();
  EXPECT_EQ(JournalOf("Quit").size(), 2u) << "the quit notices went once";
  EXPECT_TRUE(JournalOf("Pause").empty());
}

// A fetched false wins over a default of true, and with neither value nor default the switch is
// off. The text "maybe" also reads as off although the default is true, so an unreadable fetched
// value does not fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteSwitchTest,
    ::testing::Values(
        SwitchCase{"RemoteFalse",
                   R"({"starlumeActive": false})",
                   {{"starlumeActive", true}},
                   "[StarlumeSDK]|[StarlumeRemoteController] starlumeActive:False from the fetched remote values"},
        SwitchCase{"AbsentWithoutDefault",
                   "{}",
                   {},
                   "[StarlumeSDK]|[StarlumeRemoteController] starlumeActive has neither a fetched value nor a "
                   "default: False"},
        SwitchCase{"NotABoolean",
                   R"({"starlumeActive": "maybe"})",
                   {{"starlumeActive", true}},
                   "[StarlumeSDK]|[StarlumeRemoteController] starlumeActive is not a boolean, reading it as False: "
                   "ConfigValue 'maybe' is not a boolean value"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControllerTest, OnTheSdkStaysAndWhatWaitedForTheSwitchRuns) {
  RemoteValues(R"({"starlumeActive": true})");
  Create();
  int waited = 0;
  // Subscribed before the switch is read, so this one has to wait; the same call at the end of the
  // test runs immediately.
  StarlumeRemoteController::SubscribeToInit([&] { ++waited; });
  AnnounceLogin();
  // This event comes while the analytics module is still awaited. When that one finishes, the flag
  // set here lets the second wait end at once, without another event.
  Started(*abTesting, true);
  EXPECT_EQ(waited, 0) << "the A/B module is waited for after the analytics module";
  Started(*analytics, true);
  EXPECT_EQ(waited, 1);
  EXPECT_TRUE(
      tw.log().Has("[StarlumeSDK]|[StarlumeRemoteController] starlumeActive:True from the fetched remote values"));
  // A removal takes effect at the end of a frame, so a few frames pass before the object is called
  // alive.
  tw.Step(3);
  EXPECT_TRUE(ControllerAlive());
  StarlumeRemoteController::SubscribeToInit([&] { ++waited; });
  EXPECT_EQ(waited, 2) << "at once, now that it is initialised";
}

TEST_F(ControllerTest, ModulesThatStartAfterTheLoginReadTheSwitchThen) {
  RemoteValues(R"({"starlumeActive": false})");
  Create();
  AnnounceLogin();
  Started(*analytics, true);
  // With only one module started the switch stays unread, so a fetched false has no effect yet.
  tw.Step(3);
  EXPECT_TRUE(ControllerAlive());
  Started(*abTesting, true);
  // The quit notices go out while the module's event is still being raised, before any frame is
  // stepped; the object itself goes with the next frame.
  EXPECT_EQ(JournalOf("Quit").size(), 2u);
  tw.Step();
  EXPECT_FALSE(ControllerAlive());
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK]|[StarlumeSelfQA] Starlume SDK Initialized"))
      << "the start had finished before the switch was read";
}

TEST_F(ControllerTest, AnABTestingModuleThatNeverStartsKeepsTheSdkOn) {
  RemoteValues(R"({"starlumeActive": false})");
  WavroPlatformClient::Initialize(backend::sl::EnvironmentMode::Live, false);
  Started(*analytics, false);
  Create();
  AnnounceLogin();
  // Many frames without the A/B module's start do not make the SDK give up waiting and read the
  // switch.
  tw.Step(300);
  EXPECT_TRUE(ControllerAlive());
  EXPECT_FALSE(tw.log().Contains("starlumeActive"));
  EXPECT_NE(WavroPlatformClient::SLClient(), nullptr);
  // The Firebase controller counts as initialised while it waits for the modules, but the remote
  // controller does not until the switch is read.
  EXPECT_TRUE(StarlumeFirebaseController().IsInitialized());
  EXPECT_FALSE(StarlumeRemoteController().IsInitialized());
}

TEST_F(ControllerTest, WithoutAnAnalyticsModuleTheSwitchIsNeverRead) {
  // Takes back the binding made by the fixture's constructor, and has to happen before Create
  // builds the hub.
  tw.container().Unbind<plix::core::IAnalyticsManager>();
  RemoteValues(R"({"starlumeActive": false})");
  Started(*abTesting, false);
  Create();
  AnnounceLogin();
  tw.Step(10);
  EXPECT_TRUE(ControllerAlive());
  EXPECT_TRUE(
      tw.log().Has("[StarlumeSDK]|[StarlumeFirebaseController] The publisher SDK has no analytics module to wait for"));
  EXPECT_FALSE(tw.log().Contains("starlumeActive"));
}

TEST_F(ControllerTest, TheDebugKeysConnectTheDebugWalletOnceInitialisedAndDisconnect) {
  Create();
  std::vector<std::string> events;
  StarlumeController::WalletConnectedToPolygon().Subscribe(
      [&](const std::string& address) { events.push_back("Polygon " + address); });
  StarlumeController::WalletDisconnected().Subscribe(
      [&](const std::string& address) { events.push_back("Disconnected " + address); });

  // A press before the login gives only the message and is not remembered: the same key has to be
  // pressed again afterwards.
  tw.world().PressKey(engine::KeyCode::C);
  tw.Step(3);
  EXPECT_TRUE(
      tw.log().Has("[StarlumeSDK] Please wait until initialization completes. Try again in couple of seconds."));
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(StarlumeController::IsConnected());

  AnnounceLogin();
  tw.world().PressKey(engine::KeyCode::C);
  // The connection is in place after the frame that sees the key; the listeners' entries are
  // compared only after two more frames.
  tw.Step();
  EXPECT_TRUE(StarlumeController::IsConnected());
  EXPECT_EQ(StarlumeController::WalletData().WalletAddress, kDebugWallet);
  tw.Step(2);
  EXPECT_EQ(events, std::vector<std::string>{std::string("Polygon ") + kDebugWallet});

  tw.world().PressKey(engine::KeyCode::D);
  tw.Step(3);
  EXPECT_FALSE(StarlumeController::IsConnected());
  EXPECT_EQ(events.back(), std::string("Disconnected ") + kDebugWallet) << "the address stays for the notice";
  EXPECT_EQ(StarlumeController::WalletData().WalletAddress, kDebugWallet);
}

TEST_F(ControllerTest, TheDebugKeysDoNothingWhenTheSettingIsOff) {
  // Written before Create, so the controller starts with these settings. The address stays valid,
  // which leaves the switched-off keys as the reason that nothing connects.
  WriteAsset("Starlume/StarlumeController",
             R"({"DebugKeys": false, "DebugWalletAddress": ")" + std::string(kDebugWallet) + R"("})");
  Create();
  int events = 0;
  StarlumeController::WalletConnectedToPolygon().Subscribe([&](const std::string&) { ++events; });
  StarlumeController::WalletDisconnected().Subscribe([&](const std::string&) { ++events; });
  AnnounceLogin();
  for (auto key : {engine::KeyCode::C, engine::KeyCode::D}) {
    tw.world().PressKey(key);
    tw.Step(3);
  }
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(StarlumeController::IsConnected());
  // The address from the asset is not taken over either.
  EXPECT_TRUE(StarlumeController::WalletData().WalletAddress.empty());
}

TEST_F(ControllerTest, AMalformedDebugWalletAddressConnectsNothing) {
  // This text has 4 characters, whereas an address has 42: the prefix and 40 hexadecimal digits.
  WriteAsset("Starlume/StarlumeController", R"({"DebugKeys": true, "DebugWalletAddress": "0x12"})");
  Create();
  AnnounceLogin();
  tw.world().PressKey(engine::KeyCode::C);
  tw.Step(3);
  EXPECT_FALSE(StarlumeController::IsConnected());
  EXPECT_TRUE(tw.log().Has("[StarlumeSDK] DebugWalletAddress is not a 0x-prefixed, 42-character hexadecimal address"));
}

TEST_F(ControllerTest, TheAdKeywordsSayWhatHappenedLastAndStayAfterADisconnect) {
  Create();
  AnnounceLogin();
  tw.world().PressKey(engine::KeyCode::C);
  tw.Step(3);
  EXPECT_THAT(adSdk->TargetingKeywords(), ::testing::ElementsAre("Wallet_Connected"));

  // An empty NftData is enough, as the keyword depends on the event and not on its content. The
  // new keyword replaces the earlier one instead of joining it.
  StarlumeController::NftSelected().Invoke(NftData{});
  EXPECT_THAT(adSdk->TargetingKeywords(), ::testing::ElementsAre("Nft_Selected"));
  tw.world().PressKey(engine::KeyCode::D);
  tw.Step(3);
  EXPECT_FALSE(StarlumeController::IsConnected());
  EXPECT_THAT(adSdk->TargetingKeywords(), ::testing::ElementsAre("Nft_Selected"));
  auto calls = adSdk->sent().Calls("setTargetingKeywords");
  // One call for the connection and one for the selection; the disconnect sends none, which is why
  // the last keyword stays.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1]["keywords"], engine::json::Json::array({"Nft_Selected"}));

  controller->Dispose();
  StarlumeController::NftSelected().Invoke(NftData{});
  EXPECT_EQ(adSdk->sent().Calls("setTargetingKeywords").size(), 2u) << "the bridge no longer listens";
}

// An ad SDK whose keyword call fails.
class FailingKeywordsAdSdk : public standin::ads::LocalAdMediationSdk {
 public:
  void SetTargetingKeywords(const std::vector<std::string>&) override { throw std::runtime_error("keywords refused"); }
};

TEST_F(ControllerTest, AnAdSdkErrorOnTheKeywordsIsLoggedAndGoesNoFurther) {
  // Set before Create and the login, so the bridge meets the failing SDK when it first sends
  // keywords.
  standin::ads::AdMediationSdk::Set(std::make_shared<FailingKeywordsAdSdk>());
  Create();
  AnnounceLogin();
  int heard = 0;
  // Added after the login has initialised the bridge. An exception escaping from the bridge's
  // listener could keep the event from reaching this one.
  StarlumeController::NftSelected().Subscribe([&](const NftData&) { ++heard; });
  StarlumeController::NftSelected().Invoke(NftData{});
  EXPECT_EQ(heard, 1) << "the other listeners still hear the selection";
  // Compares the whole list of error lines, so a second error from elsewhere would fail the test
  // too.
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Error),
            std::vector<std::string>{"[StarlumeSDK]|[StarlumePlixBridgeController] Could not set the ad targeting "
                                     "keywords: std::runtime_error: keywords refused"});
}

TEST_F(ControllerTest, InitializeMakesOneControllerKeptAcrossScenes) {
  Create();
  // A second call finds the first controller and adds none.
  StarlumeController::Initialize();
  tw.Step();
  EXPECT_EQ(tw.world().FindObjectsOfType<StarlumeController>().size(), 1u);
  EXPECT_EQ(controller->gameObject().sceneHandle(), engine::World::KeptSceneHandle());
  // The controller's object carries its own dispatcher, so these tests need no AddDispatcher
  // before a login.
  EXPECT_NE(controller->gameObject().GetComponent<MainThreadDispatcher>(), nullptr);
}

TEST_F(ControllerTest, AnExpiredSessionOnAnAnalyticsBatchLogsInAgainAndTheControllerOnlySaysSo) {
  Started(*analytics, false);
  Started(*abTesting, false);
  RemoteValues("{}");
  Create();
  // A real login against the local service, not the announced one, because the expired session has
  // to be renewed by the login driver.
  LogIn();
  ASSERT_TRUE(tw.log().Has("[StarlumeSDK]|[StarlumeSelfQA] Starlume SDK Initialized"));

  services::Fault expired;
  expired.call = "trackEvents";
  expired.code = services::kInvalidSession;
  // Makes the service answer the analytics batch with an invalid session, although the client has
  // just logged in.
  service->Faults().Add(expired);
  backend::sl::AnalyticsEvent event;
  event.__set_name("Level_Started");
  event.__set_replay_id("replay-1");
  WavroPlatformClient::TrackAnalyticsEvent({event});
  // LogIn brought the count to 1; the driver's own new login makes it 2.
  ASSERT_TRUE(StepUntil([&] { return loggedIn == 2; }));
  EXPECT_EQ(tw.log().Count("status:FailedSessionExpired\nTrying To Re-Login"), 1);
  EXPECT_EQ(tw.log().Count("[StarlumeSDK] Transport status:True"), 2);
  EXPECT_EQ(LoginRequests().size(), 2u);
  // The second login reaches the controller as well, which logs this line and leaves the
  // sub-controllers alone.
  EXPECT_EQ(tw.log().Count("[StarlumeSDK] Starlume Already Initialized, Not Initializing Again"), 1);
  EXPECT_EQ(JournalOf("Init").size(), 4u) << "nothing is initialised twice";
  // The batch refused with the old session is kept and sent again, so the store ends up with one
  // event and not none or two.
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 1; }))
      << "the batch goes with the new session";
}

}  // namespace
}  // namespace starlume_test
