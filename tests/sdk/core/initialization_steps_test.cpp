#include "sdk/core/initialization_steps.h"

#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "tests/sdk/core/plix_fixture.h"

namespace plix_test {
namespace {

using plix::platform::DereRazuredu;

std::shared_ptr<PlixGlobalConfig> Config(std::string buildNumber) {
  auto config = std::make_shared<PlixGlobalConfig>();
  config->buildNumber = std::move(buildNumber);
  return config;
}

// The hub pointer stays null until a test calls StartHub or CreateHub, so a test can still bind
// modules or change device facts before the hub exists. The looping tests also use the null to
// create the hub in their first round only.
class StepKindsTest : public PlixTest {
 protected:
  PlixGameManager* hub = nullptr;

  // Steps one frame so the hub's own start is over, then clears the log. Later log checks
  // therefore see what the step under test wrote, and a line written during the hub's start can't
  // be checked after this call.
  void StartHub(std::string buildNumber = "12") {
    hub = CreateHub(nullptr, Config(std::move(buildNumber)));
    tw.Step();
    tw.log().Clear();
  }

  // Runs the step directly, outside a graph, and returns before a frame has passed. The name
  // matters where a log line is checked, because the step puts it into lines such as
  // "PlixSDKInitializationStep finalized initialization."
  template <class Kind>
  std::shared_ptr<Kind> Run(std::string name = "Step") {
    auto step = std::make_shared<Kind>(std::move(name));
    step->Run();
    return step;
  }

  // Steps frames and tells whether the step has reported by then.
  bool ReportsWithin(const std::shared_ptr<SDKInitializationStep>& step, int frames) {
    return tw.StepUntil([&] { return step->IsInitialized(); }, frames);
  }
};

// --- the platform step ---------------------------------------------------------------------------

TEST_F(StepKindsTest, BuildNumberIsTheGlobalConfigsWholeNumberElseZeroWithAWarning) {
  struct Case {
    const char* text;
    int number;
  };
  // Blanks around a number are accepted and so is a minus sign, but a fraction is not cut down to
  // its whole part: "1.5" gives 0, not 1. 2147483648 is one more than a 32-bit int can hold and
  // also gives 0 instead of wrapping round.
  for (auto c : {Case{"42", 42}, Case{" 7 ", 7}, Case{"-3", -3}, Case{"", 0}, Case{"1.5", 0}, Case{"2147483648", 0},
                 Case{"build 9", 0}}) {
    SCOPED_TRACE(c.text);
    tw.log().Clear();
    // One hub serves all the rounds. It is created without a config of its own, and the next line
    // replaces the config for each case, so BuildNumber has to read the current one.
    hub = hub ? hub : CreateHub();
    hub->PlixGlobalConfig(Config(c.text));
    EXPECT_EQ(PlixSDKInitializationStep::BuildNumber(), c.number);
    // The table has no text that really means 0, so here a result of 0 always stands for
    // unreadable text, and the warning is expected exactly then.
    EXPECT_EQ(tw.log().Has("Could not fetch build number."), c.number == 0);
  }
}

TEST_F(StepKindsTest, TheFirstStartStampsTheInstallTimeAndLaterStartsReadItBack) {
  StartHub();
  auto now = engine::Clock::UtcNowUnixMilliseconds();
  EXPECT_EQ(PlixSDKInitializationStep::InstallTime(), now);
  EXPECT_EQ(engine::Prefs::GetString("plix_install_time"), std::to_string(now));
  // The logged time is month first and in UTC: 11/14/2023 22:13:20 is Unix second 1700000000.
  EXPECT_TRUE(tw.log().Has("Installation time is set to: 11/14/2023 22:13:20"));

  tw.log().Clear();
  // Moves the clock so that a fresh stamp would differ from the first one. Getting the old value
  // back then proves that it came from the preferences.
  tw.clock().Advance(3600);
  EXPECT_EQ(PlixSDKInitializationStep::InstallTime(), now);
  EXPECT_EQ(engine::Prefs::GetString("plix_install_time"), std::to_string(now));
  EXPECT_FALSE(tw.log().Contains("Installation time"));
}

TEST_F(StepKindsTest, AStoredInstallTimeThatCannotBeReadIsLoggedAndStampedAgain) {
  StartHub();
  auto now = engine::Clock::UtcNowUnixMilliseconds();
  // The twenty nines are beyond the range of a 64-bit integer. The last text starts with a digit
  // followed by 100000 letters, so a parser that stopped at the first bad character would wrongly
  // take it as 1.
  for (const std::string& stored :
       std::vector<std::string>{"abc", "", "12.5", "99999999999999999999", "1" + std::string(100000, 'x')}) {
    // Keeps a failure message readable, since the longest text has 100001 characters.
    SCOPED_TRACE(stored.substr(0, 30));
    tw.log().Clear();
    // The round before left a good stamp under this key, so the bad text has to be stored anew
    // each time.
    engine::Prefs::SetString("plix_install_time", stored);
    EXPECT_EQ(PlixSDKInitializationStep::InstallTime(), now);
    auto errors = tw.log().texts(engine::LogLevel::Error);
    // Stops the test here if the count is wrong, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    // The key and the reason, never the stored text.
    EXPECT_EQ(
        errors[0],
        "\"plix_install_time\" can not be parsed. Exception: the stored text is not a whole number of milliseconds");
    EXPECT_EQ(engine::Prefs::GetString("plix_install_time"), std::to_string(now));
    EXPECT_TRUE(tw.log().Contains("Installation time is set to: "));
  }
  // The key exists but holds an integer. The result is the current time and not 5, so the stored
  // type counts as well as the content.
  engine::Prefs::SetInt("plix_install_time", 5);
  EXPECT_EQ(PlixSDKInitializationStep::InstallTime(), now) << "a value stored as a number is not a text either";
}

TEST_F(StepKindsTest, ThePlatformStepStartsTheBridgeAndReportsAfterItsFirstLogin) {
  StartHub("31");
  // A known stored time lets the test tell a value read from the preferences from a newly made
  // stamp. It is the number expected in the properties handed to the bridge.
  engine::Prefs::SetString("plix_install_time", "1600000000000");
  auto step = Run<PlixSDKInitializationStep>("PlixSDKInitializationStep");
  ASSERT_EQ(bridge->InitializeCount(), 1);
  auto properties = bridge->GivenAppProperties();
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->PlixSDKVersion, "2.0.0");
  EXPECT_EQ(properties->BuildNumber, 31);
  EXPECT_EQ(properties->InstallTime, 1600000000000);
  EXPECT_FALSE(ReportsWithin(step, 10));

  // Raising the event by hand stands for a finished login; the ten frames before it were not
  // enough to make the step report.
  DereRazuredu::DereRazureduInitialized().Invoke();
  EXPECT_TRUE(ReportsWithin(step, 3));
  // A repeated login must not complete the step again, which is why the closing log line is
  // counted and not just looked for.
  DereRazuredu::DereRazureduInitialized().Invoke();
  tw.Step(3);
  EXPECT_EQ(tw.log().Count("PlixSDKInitializationStep finalized initialization."), 1);
}

TEST_F(StepKindsTest, EveryBackendEventCarriesTheStoredSessionIdAndTheOfflineFlag) {
  StartHub();
  auto step = Run<PlixSDKInitializationStep>();
  // The bridge gets a function, not finished values. The same function is called three times below
  // and follows the preferences and the device each time, so an event carries what holds when it
  // is sent.
  auto fetch = bridge->GivenSessionPropertyFetcher();
  ASSERT_TRUE(fetch);
  EXPECT_EQ(fetch().GameSessionID, 0) << "no tracking record yet";

  engine::Prefs::SetString("tracking_data", R"({"_sessionCountAllTime":3,"_sessionID":1700000000123})");
  engine::Device::Update(
      [](engine::DeviceFacts& f) { f.internetReachability = engine::NetworkReachability::NotReachable; });
  tw.Step();
  auto properties = fetch();
  EXPECT_EQ(properties.GameSessionID, 1700000000123);
  EXPECT_TRUE(properties.IsOffline);

  // Tracking data that can't be parsed gives session 0. The id read a moment ago is not kept.
  engine::Prefs::SetString("tracking_data", "{broken");
  EXPECT_EQ(fetch().GameSessionID, 0);
}

// --- consent ----------------------------------------------------------------------------------------

TEST_F(StepKindsTest, TheConsentStepRunsTheConsentRequestOnTheHubAndReportsWhenConsentIsApplied) {
  auto consent = Bind<FakeConsentManager, IConsentManager>("consent");
  StartHub();
  auto step = Run<ConsentInitializationStep>();
  EXPECT_EQ(consent->requests, 1);
  EXPECT_TRUE(ReportsWithin(step, 5));
  EXPECT_EQ(consent->applied.Count(), 0u) << "the step stops listening after the first decision";
}

// The missing module is logged but not treated as consent given, so the step keeps waiting and
// whatever depends on it does not go ahead.
TEST_F(StepKindsTest, WithoutAConsentModuleTheConsentStepSaysSoAndNeverReports) {
  StartHub();
  auto step = Run<ConsentInitializationStep>("ConsentInitializationStep");
  EXPECT_FALSE(ReportsWithin(step, 10));
  EXPECT_TRUE(tw.log().Has(
      "[INITIALIZER] ConsentInitializationStep: the consent module is not bound, so consent is never applied."));
}

// --- outside SDKs ----------------------------------------------------------------------------------

TEST_F(StepKindsTest, TheAdMediationStepStartsTheSdkWithItsKeyAndHandsItTheUserIdAfterEachLogin) {
  auto ads = Bind<FakeAdManager, IAdManager>("ads");
  tw.container().BindInstance<IAdSettings>(std::make_shared<FakeAdSettings>());
  // Held answers stay queued until ReleaseHeld is called. This lets the test look at the time
  // between the request and its answer, when the step must not have reported.
  adSdk->answers().Mode(standin::AnswerMode::Held);
  adSdk->Configuration("TR", standin::ads::ConsentDialogState::Applies);
  StartHub();
  auto step = Run<MAXSDKInitializationStep>();

  auto init = adSdk->sent().Calls("initializeSdk");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0]["verbose"], IsDebugBuild());
  EXPECT_EQ(init[0]["sdkKeySet"], true);
  // The recorder notes that a key was set as a flag, and the key's text must not appear in the
  // first recorded call.
  EXPECT_FALSE(adSdk->sent().Entries().front().dump().find("test-sdk-key") != std::string::npos);
  EXPECT_FALSE(ReportsWithin(step, 5));

  adSdk->answers().ReleaseHeld();
  EXPECT_TRUE(tw.log().Has("[MAX-SDK-Init-Step] country:TR:consentDialogState:Applies"));
  EXPECT_EQ(adSdk->sent().Calls("showMediationDebugger").size(), IsDebugBuild() ? 1u : 0u);
  EXPECT_TRUE(ReportsWithin(step, 3));

  // The login listener stays in place after the step has reported, unlike the one for consent.
  // With "u-1" and then "u-2" the SDK ends up with "u-2", so a change of user reaches it.
  for (const char* id : {"u-1", "u-2"}) {
    bridge->LoginData({"token", id, "device"});
    DereRazuredu::DereRazureduInitialized().Invoke();
    EXPECT_EQ(adSdk->UserId(), id);
    EXPECT_TRUE(tw.log().Has(std::string("[Max-Init-Step] UserID has been set to ") + id + "."));
  }
}

// A missing key does not hold up the start: the step logs it, makes no setSdkKey call at all and
// still reports.
TEST_F(StepKindsTest, TheAdMediationStepStartsWithoutAKeyWhenTheAdModuleIsMissing) {
  StartHub();
  auto step = Run<MAXSDKInitializationStep>();
  EXPECT_TRUE(tw.log().Has("[MAX-SDK-Init-Step] The ad module has no settings; the SDK starts without its key."));
  EXPECT_TRUE(adSdk->sent().Calls("setSdkKey").empty());
  EXPECT_TRUE(ReportsWithin(step, 5));
}

TEST_F(StepKindsTest, TheDependencyCheckReportsWhetherOrNotEverythingIsAvailable) {
  struct Case {
    bool fail;
    const char* line;
    engine::LogLevel level;
  };
  for (auto c :
       {Case{false, "[TRACK] Firebase SDK Initialized", engine::LogLevel::Info},
        Case{true, "Could not resolve all Firebase dependencies: UnavailableOther", engine::LogLevel::Error}}) {
    if (!hub) StartHub();
    SCOPED_TRACE(c.line);
    tw.log().Clear();
    // Has to be set before Run, which sends the request that this setting makes succeed or fail.
    appAnalytics->answers().Fail(c.fail);
    auto step = Run<FirebaseSDKInitializationStep>();
    // The answer arrives in a later frame, so the step can't have reported straight after Run.
    EXPECT_FALSE(step->IsInitialized());
    EXPECT_TRUE(ReportsWithin(step, 4));
    auto lines = tw.log().texts(c.level);
    // Looks among the lines of the expected level only, so the right text logged at the wrong
    // level fails the test.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
  }
}

TEST_F(StepKindsTest, TheAnalyticsStepSetsTheTwoUserPropertiesAndReports) {
  engine::Device::Update([](engine::DeviceFacts& f) { f.applicationVersion = "3.4.5"; });
  StartHub();
  auto step = Run<FirebaseAnalyticsInitializationStep>();
  EXPECT_TRUE(tw.log().Has("[TRACK] Firebase Adaptor Initialized"));
  auto properties = appAnalytics->sent().Calls("setUserProperty");
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0]["name"], "sdk_version");
  EXPECT_EQ(properties[0]["value"], "2.0.0");
  EXPECT_EQ(properties[1]["name"], "current_app_version");
  EXPECT_EQ(properties[1]["value"], "3.4.5");
  EXPECT_TRUE(ReportsWithin(step, 3));
}

// Answers just the questions about whole value maps. The typed variant lists throw, so a step that
// starts to read them fails its test loudly instead of working on made-up data.
class FakeABTestingSettings : public IABTestingSettings {
 public:
  std::shared_ptr<plix::abtesting::ABTestingAdapter> ABtestingAdapter() override { return nullptr; }
  const std::vector<plix::abtesting::ABVariantBool>& BoolVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantFloat>& FloatVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantInt>& IntVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantString>& StringVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantLong>& LongVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantBool>& DefaultBoolVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantFloat>& DefaultFloatVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantInt>& DefaultIntVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantString>& DefaultStringVariants() const override { NotFaked(); }
  const std::vector<plix::abtesting::ABVariantLong>& DefaultLongVariants() const override { NotFaked(); }
  RemoteValueMap GetAllDefaultValues() const override { return defaults; }
  RemoteValueMap GetAllCustomValues() const override { return {}; }
  engine::Result<RemoteValueMap> GetAllValues() const override { return defaults; }

  RemoteValueMap defaults;

 private:
  // Being noreturn, it lets the getters above that return references do without an object to refer
  // to.
  [[noreturn]] static void NotFaked() { throw std::logic_error("the variant lists belong to the A/B module"); }
};

TEST_F(StepKindsTest, TheRemoteConfigurationStepSetsDefaultsFetchesAndActivatesInTurn) {
  auto ab = Bind<FakeABTestingManager, IABTestingManager>("A/B testing");
  auto settings = std::make_shared<FakeABTestingSettings>();
  settings->defaults = {{"no_lose", false}, {"level_sequence", std::string("1,2,3")}, {"upperFPSLimit", 60}};
  tw.container().BindInstance<IABTestingSettings>(settings);
  // With answers held, each of the three requests waits for its own release, which makes the order
  // of the stages visible.
  remoteConfig->answers().Mode(standin::AnswerMode::Held);
  StartHub();
  auto step = Run<FirebaseABTestingInitializationStep>();

  // Each row holds what one release must bring: the end of one stage and, except for the last, the
  // start of the next. After the first release fetching has started, but "Firebase fetching
  // finished." has to wait for the second.
  const std::vector<std::vector<std::string>> afterEachRelease{
      {"Firebase defaults setted async.", "Firebase fetching started."},
      {"Firebase fetching finished.", "Firebase activating started."},
      {"Firebase fetched values activation finished."},
  };
  EXPECT_EQ(remoteConfig->Defaults(), settings->defaults);
  for (auto& lines : afterEachRelease) {
    EXPECT_FALSE(tw.log().Has(lines.front()));
    // Exactly one answer may be waiting. Two would mean that a stage was started before the one
    // ahead of it had ended.
    ASSERT_EQ(remoteConfig->answers().ReleaseHeld(), 1u);
    for (auto& line : lines) EXPECT_TRUE(tw.log().Has(line)) << line;
  }
  // An expiration of 0 makes the fetch ask the server instead of reusing values cached earlier.
  EXPECT_EQ(remoteConfig->sent().Calls("fetch").at(0)["cacheExpirationSeconds"], 0.0);
  EXPECT_TRUE(ReportsWithin(step, 3));
}

// A failed remote configuration must not block the start. The closing activation line is logged
// here too, so it marks the end of the sequence and is no proof that new values arrived.
TEST_F(StepKindsTest, TheRemoteConfigurationStepReportsAlsoWhenFetchAndActivationFail) {
  remoteConfig->answers().Fail(true);
  StartHub();
  auto step = Run<FirebaseABTestingInitializationStep>();
  EXPECT_TRUE(tw.log().Has("[AB TESTING] The A/B module has no settings; the remote configuration gets no defaults."));
  EXPECT_TRUE(ReportsWithin(step, 6));
  EXPECT_TRUE(tw.log().Has("Firebase fetched values activation finished."));
}

TEST_F(StepKindsTest, TheSocialStepInitialisesWhenNeededAndActivatesTheApp) {
  StartHub();
  auto first = Run<FacebookSDKInitializationStep>("First");
  // On the first run the app can only be activated once the answer to init has come, so there is
  // no such call yet.
  EXPECT_TRUE(social->sent().Calls("activateApp").empty());
  EXPECT_TRUE(ReportsWithin(first, 4));
  EXPECT_EQ(social->sent().Calls("init").size(), 1u);
  EXPECT_EQ(social->sent().Calls("activateApp").at(0)["initialized"], true);

  // The SDK stays initialised between the two runs, so this one skips init and activates inside
  // Run, before a frame passes.
  auto second = Run<FacebookSDKInitializationStep>("Second");
  EXPECT_EQ(social->sent().Calls("activateApp").size(), 2u) << "already initialised: activated at once";
  EXPECT_EQ(social->sent().Calls("init").size(), 1u);
  EXPECT_TRUE(ReportsWithin(second, 3));
}

TEST_F(StepKindsTest, TheGameAnalyticsStepLabelsTheBuildAndInitialises) {
  engine::Device::Update([](engine::DeviceFacts& f) { f.applicationVersion = "3.4.5"; });
  StartHub();
  auto step = Run<GameAnalyticsSDKInitializationStep>();
  EXPECT_EQ(gameAnalytics->sent().Calls("setBuildAllPlatforms").at(0)["build"], "3.4.5");
  EXPECT_TRUE(gameAnalytics->IsInitialized());
  EXPECT_TRUE(ReportsWithin(step, 3));
}

// --- the platform bridge's readiness ----------------------------------------------------------------

TEST_F(StepKindsTest, TheBridgeReadyStepReportsOnceTheBridgeIsInitialisedWithoutWaitingForALogin) {
  StartHub();
  auto step = Run<PlatformBridgeReadyStep>();
  EXPECT_FALSE(ReportsWithin(step, 5)) << "the bridge has not loaded its records yet";

  // Initialises the bridge without raising the login event, which separates this step from the
  // platform step: that one would go on waiting here.
  bridge->Initialize({}, nullptr, nullptr);
  EXPECT_TRUE(ReportsWithin(step, 3));
  EXPECT_FALSE(client->LoginResponse()) << "no login was needed";

  auto later = Run<PlatformBridgeReadyStep>("Later");
  EXPECT_TRUE(ReportsWithin(later, 3)) << "a bridge already initialised";
}

// --- the shipped graph ------------------------------------------------------------------------------

TEST_F(StepKindsTest, TheShippedGraphStartsTheSdkOnceConsentIsAppliedAndTheLoginHasSucceeded) {
  auto consent = Bind<FakeConsentManager, IConsentManager>("consent");
  auto root = SDKInitializationStepGraph::Find("RootInitializationStep");
  ASSERT_TRUE(root);
  // Uses CreateHub and not StartHub, as the hub needs the graph's root and no frame may pass
  // before the listener below is in place.
  hub = CreateHub(root);
  bool consentSeenBeforeLogin = false;
  // Records the state at the moment consent is applied: the bridge must have been initialised by
  // then. The login event is raised only further down, so consent can't have waited for it.
  consent->applied.Subscribe(
      [this, &consentSeenBeforeLogin](auto...) { consentSeenBeforeLogin = bridge->InitializeCount() == 1; });

  tw.Step(30);
  EXPECT_TRUE(consentSeenBeforeLogin) << "consent is applied while the platform step waits for its login";
  EXPECT_TRUE(SDKInitializationStepGraph::Find("ConsentInitializationStep")->IsInitialized());
  EXPECT_TRUE(SDKInitializationStepGraph::Find("AdManagerInitializationStep")->IsInitialized());
  for (const char* analytics : {"AnalyticsInitializationStep", "DereRazureduAnalyticsAdaptorInitializationStep"}) {
    EXPECT_TRUE(SDKInitializationStepGraph::Find(analytics)->IsInitialized())
        << analytics << " reports once the bridge has loaded, before any login";
  }
  // Thirty frames were enough for the steps checked above, but the root still waits for the
  // platform step and its login.
  EXPECT_FALSE(hub->Started());

  DereRazuredu::DereRazureduInitialized().Invoke();
  EXPECT_TRUE(tw.StepUntil([this] { return hub->Started(); }, 6));
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] RootInitializationStep finalized initialization."));
}

}  // namespace
}  // namespace plix_test
