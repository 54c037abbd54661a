/*
 * Tests the login side of the bridge against the local service: what a login request carries, when
 * it is sent, how failures are spaced out, and which credentials survive. A test arms faults or
 * changes the device first, then initialises the bridge and gives consent, and steps frames until
 * the answer has come through. Results are read from three sides: the requests the service
 * received, the records in the preferences, and the captured log. Preferences outlast NewProcess,
 * which is how the tests play a second start.
 */
#include <gtest/gtest.h>

#include <thread>

#include "backend/kelto/kelto_types.h"
#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/prefs.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "services/faults.h"
#include "tests/sdk/platform/bridge_fixture.h"

namespace bridge_test {
namespace {

using backend::kelto::LoginRequest;

plix::platform::UserLoginData StoredLogin() {
  // Reads the stored record, not the bridge's copy in memory. A missing or unreadable record comes
  // back as one with empty fields, so callers check the fields.
  return engine::json::Deserialize<plix::platform::UserLoginData>(
             engine::Prefs::GetString("plix_platform_UserLoginData"))
      .value_or({});
}

// Whether any log line carries `secret`.
bool Logged(const testing_support::LogCapture& log, const std::string& secret) {
  // An empty secret counts as not logged, because a search for an empty text would match whatever
  // was captured.
  return !secret.empty() && log.Contains(secret);
}

TEST_F(BridgeTest, TheFirstLoginSendsOnlyTheNamedFieldsAndRaisesInitializedOnTheMainThreadAfterSaving) {
  std::thread::id raisedOn;
  plix::platform::UserLoginData storedWhenRaised;
  DereRazuredu::DereRazureduInitialized().Subscribe([&] {
    raisedOn = std::this_thread::get_id();
    // A snapshot of the storage taken inside the event. Comparing it later with the final record
    // shows that the save came before the event, which a look at the storage afterwards could not
    // tell.
    storedWhenRaised = StoredLogin();
  });
  Initialize();
  tw.Step(8);
  EXPECT_EQ(CallCount(*service, "login"), 0) << "no login before consent";
  EXPECT_FALSE(DereRazuredu::AdvertisingInfo());

  LogIn(true, false);
  auto requests = LoginRequests(*service);
  ASSERT_EQ(requests.size(), 1u);
  const LoginRequest& request = requests[0];
  EXPECT_EQ(request.apiKey, kAndroidKey);
  // With no stored login there is nothing to send, and these optional fields must be left unset,
  // not sent as empty texts.
  EXPECT_FALSE(request.__isset.authToken);
  EXPECT_FALSE(request.__isset.plixUserID);
  EXPECT_FALSE(request.__isset.deviceToken);
  EXPECT_FALSE(request.__isset.configState);
  ASSERT_TRUE(request.__isset.properties);
  const auto& p = request.properties;
  EXPECT_EQ(p.os, 1);
  EXPECT_EQ(p.idfa, kAdvertisingId);
  EXPECT_EQ(p.idfv, kDeviceId);
  EXPECT_EQ(p.sdkVersion, "2.0.0");
  EXPECT_EQ(p.appVersion, engine::Application::version());
  // A refused consent must travel as an explicit false, so the set flags are checked apart from
  // the values.
  EXPECT_TRUE(p.__isset.analyticsConsent && p.__isset.adConsent);
  EXPECT_FALSE(p.analyticsConsent);
  EXPECT_TRUE(p.adConsent);
  EXPECT_EQ(p.bundleID, engine::Application::identifier());
  EXPECT_EQ(p.build, 42);
  EXPECT_EQ(p.installTime, 1700000000000);
  EXPECT_EQ(p.deviceModel, engine::SystemInfo::deviceModel());
  EXPECT_EQ(p.osVersion, engine::SystemInfo::operatingSystem());

  EXPECT_EQ(raisedOn, std::this_thread::get_id());
  auto stored = StoredLogin();
  EXPECT_FALSE(stored.AuthToken.empty());
  EXPECT_FALSE(stored.PlixUserID.empty());
  EXPECT_FALSE(stored.DeviceToken.empty());
  EXPECT_EQ(storedWhenRaised.AuthToken, stored.AuthToken) << "saved before the event";
  EXPECT_EQ(DereRazuredu::UserLoginData().PlixUserID, stored.PlixUserID);
  EXPECT_FALSE(DereRazuredu::PendingLogin());
  auto info = DereRazuredu::AdvertisingInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->IDFA, kAdvertisingId);
  EXPECT_FALSE(info->IsLimitAdTrackingEnabled);
  for (const char* line :
       {"[LOGIN] Scheduling login attempt.", "[LOGIN] Login attempt #1.", "[LOGIN] Login attempt #1 successful!",
        "Login response received.", "Login successful, firing initialized event!"}) {
    EXPECT_TRUE(tw.log().Has(line)) << line;
  }
  for (const auto& secret : {stored.AuthToken, stored.DeviceToken, std::string(kAdvertisingId), std::string(kDeviceId),
                             std::string(kAndroidKey)}) {
    EXPECT_FALSE(Logged(tw.log(), secret)) << "a secret reached the log";
  }
}

TEST_F(BridgeTest, ASecondStartLogsInWithTheStoredLoginAndKeepsItsTokens) {
  Initialize();
  LogIn();
  auto first = StoredLogin();
  // Only the client and the bridge are replaced here. The preferences and the service stay, so the
  // second login can find the first one's record and the service still knows the account.
  NewProcess();
  Initialize();
  LogIn();
  auto requests = LoginRequests(*service);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].plixUserID, first.PlixUserID);
  EXPECT_EQ(requests[1].authToken, first.AuthToken);
  EXPECT_EQ(requests[1].deviceToken, first.DeviceToken);
  auto second = StoredLogin();
  EXPECT_EQ(second.AuthToken, first.AuthToken) << "an answer without tokens keeps the stored ones";
  EXPECT_EQ(second.DeviceToken, first.DeviceToken);
  EXPECT_EQ(second.PlixUserID, first.PlixUserID);
}

TEST_F(BridgeTest, FailedLoginsWaitTwiceAsLongEachTimeUpToSixtyFourSeconds) {
  services::Fault refused;
  refused.call = "login";
  refused.code = 1;  // unknown error
  // Seven refusals and then a success make eight login calls. The waits double from 2 seconds and
  // stop growing at 64: 2, 4, 8, 16, 32, 64, 64. Together that is 190 seconds of stepped time, or
  // 760 frames of a quarter second.
  service->Faults().Add(refused, 7);
  Initialize();
  std::vector<std::pair<std::string, double>> retries;
  auto token = engine::Log::AddListener([&](engine::LogLevel, std::string_view text) {
    if (text.starts_with("Login attempt after delay")) retries.emplace_back(text, engine::Time::unscaledTimeAsDouble());
  });
  LogIn();
  // The listener writes into the local `retries`, so it is removed before that vector goes out of
  // scope.
  engine::Log::RemoveListener(token);

  std::vector<std::string> lines;
  for (const auto& [line, at] : retries) lines.push_back(line);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Login attempt after delay 2 seconds.", "Login attempt after delay 4 seconds.",
                                      "Login attempt after delay 8 seconds.", "Login attempt after delay 16 seconds.",
                                      "Login attempt after delay 32 seconds.", "Login attempt after delay 64 seconds.",
                                      "Login attempt after delay 64 seconds."}));
  // A line is written when its wait is over, so the gap back to the line before it must cover its
  // own delay. The first line has no predecessor and is left out.
  for (std::size_t i = 1; i < retries.size(); ++i) {
    // The fixed text before the number is 26 characters long. In "Login attempt after delay 16
    // seconds." the word after the number is found at 28, so two characters are taken, "16".
    double delay = engine::invariant::ParseDouble(lines[i].substr(26, lines[i].find(" seconds") - 26)).value_or(0);
    EXPECT_GE(retries[i].second - retries[i - 1].second, delay - 1e-6) << "the wait of " << lines[i];
  }
  EXPECT_EQ(initialized.load(), 1);
  EXPECT_EQ(CallCount(*service, "login"), 8);
  EXPECT_TRUE(tw.log().Has("Login attempt #7 failed."));
  EXPECT_TRUE(tw.log().Has("[LOGIN] Login attempt #8 successful!"));
  EXPECT_EQ(tw.log().Count("Login failed. Waiting for next attempt."), 7);
  EXPECT_EQ(DereRazuredu::LoginDelayTimer(), 1) << "the count starts again after a success";
}

TEST_F(BridgeTest, RefusedCredentialsAreClearedAndOtherFailuresKeepThem) {
  struct Case {
    std::int32_t code;
    bool cleared;
  };
  for (const auto& c : {Case{3, true}, Case{1, false}}) {
    SCOPED_TRACE(c.code);
    NewProcess();
    // Wiped after NewProcess has replaced the old bridge, so the round begins without a login
    // record and its first login creates a new account to compare with.
    engine::Prefs::DeleteAll();
    Initialize();
    LogIn();
    auto first = StoredLogin();

    NewProcess();
    services::Fault refused;
    refused.call = "login";
    refused.code = c.code;
    // Added after the first login succeeded, so the refusal hits the second process, which is the
    // one that sends stored credentials.
    service->Faults().Add(refused);
    Initialize();
    LogIn();
    // Both rounds share one service and its list of calls. The retry is therefore taken from the
    // end of the list; a fixed index would point at the earlier round's requests in the second
    // round.
    auto requests = LoginRequests(*service);
    ASSERT_GE(requests.size(), 2u);
    const auto& retry = requests.back();
    EXPECT_EQ(tw.log().Contains("[LOGIN] Login data cleared."), c.cleared);
    EXPECT_EQ(retry.__isset.plixUserID, !c.cleared) << "the attempt after the failure";
    // After a clearing the retry goes without a user id and ends up with another account, so the
    // stored id must differ exactly when the login was cleared.
    EXPECT_EQ(StoredLogin().PlixUserID == first.PlixUserID, !c.cleared);
    // The check for the "cleared" line searches the whole capture. Left in place, the line from
    // the first round would make the second one fail.
    tw.log().Clear();
  }
}

TEST_F(BridgeTest, ConsentChangesWhileALoginIsPendingArmOneNewAttemptAndAfterLoginAreOnlyStored) {
  services::Fault slow;
  slow.kind = services::Fault::Kind::Slow;
  slow.call = "login";
  service->Faults().Add(slow);
  Initialize();
  DereRazuredu::UpdateUserConsent(false, false);
  ASSERT_TRUE(StepUntil([&] { return service->SlowAnswersWaiting() == 1; }));
  ASSERT_TRUE(DereRazuredu::PendingLogin());
  // The baseline already includes the handlers of the login in flight. If it were 3, two consent
  // changes must bring it to 4, not 5, and after the answer it must fall to 2, because both the
  // waiting attempt and the login itself have let go of theirs.
  auto handlers = DereRazureduClient::LoginSuccessfulEvent().Count();
  DereRazuredu::UpdateUserConsent(true, false);
  DereRazuredu::UpdateUserConsent(true, true);
  EXPECT_EQ(DereRazureduClient::LoginSuccessfulEvent().Count(), handlers + 1) << "armed once";
  EXPECT_TRUE(DereRazuredu::UserConsentData()->AdConsent);

  service->ReleaseSlowAnswers();
  ASSERT_TRUE(StepUntil([&] { return initialized.load() == 1; }));
  // Two more seconds of stepped time, in which a wrongly armed second attempt would show up as
  // another call.
  tw.Step(8);
  EXPECT_EQ(CallCount(*service, "login"), 1) << "logged in already: nothing more to send";
  EXPECT_EQ(DereRazureduClient::LoginSuccessfulEvent().Count(), handlers - 1)
      << "the login's own handlers and the wait are gone";

  DereRazuredu::UpdateUserConsent(false, true);
  tw.Step(8);
  EXPECT_EQ(CallCount(*service, "login"), 1);
  auto stored = engine::json::Deserialize<plix::platform::UserConsentData>(
      engine::Prefs::GetString("plix_platform_UserConsentData"));
  ASSERT_TRUE(stored.ok());
  EXPECT_FALSE(stored->AdConsent);
  EXPECT_TRUE(stored->AnalyticsConsent);
}

TEST_F(BridgeTest, AMissingApiKeyOpensNoTransportAndASecondInitializeChangesNothing) {
  settings->ApiKeyAndroid.clear();
  Initialize();
  EXPECT_TRUE(
      tw.log().Contains("[PLIX PLATFORM] Api key for this platform is missing! Can't login to Plix Platform. "
                        "Please link an Android app from \"Plix SDK Settings editor.\""));
  // A copy, so the settings object the bridge already holds keeps its empty key and only the
  // second Initialize could bring the key in.
  auto withKey = std::make_shared<DereRazureduSettings>(*settings);
  withKey->ApiKeyAndroid = kAndroidKey;
  DereRazuredu::Initialize(plix::platform::AppProperties{}, nullptr, withKey);
  EXPECT_EQ(DereRazuredu::PlatformApiKey(), "");
  // 42 comes from the first call. The second passed default properties, so this shows that the app
  // properties were not replaced either.
  EXPECT_EQ(DereRazuredu::BuildNumber(), 42);
  DereRazuredu::UpdateUserConsent(true, true);
  tw.Step(40);
  EXPECT_EQ(service->Requests().size(), 0u);
  EXPECT_EQ(initialized.load(), 0);
}

TEST_F(BridgeTest, WithoutAppPropertiesTheLoginSendsTheDefaultsAndSaysSo) {
  DereRazuredu::Initialize(std::nullopt, nullptr, settings);
  EXPECT_TRUE(tw.log().Has(
      "Session properties can not be fetched from Plix Game SDK. Session info will be invalid for analytics events."));
  LogIn();
  auto request = LoginRequests(*service).at(0);
  EXPECT_EQ(request.properties.sdkVersion, "0.0.0");
  EXPECT_EQ(request.properties.build, 0);
  EXPECT_EQ(request.properties.installTime, 0);
  for (const char* line :
       {"App version is not specified. Using the default value \"0.0.0\" as the version string.",
        "Build number is not specified. Using the default value \"0\" as the build number.",
        "Installation time is not specified. Using the default value \"0\" as the installation timestamp."}) {
    EXPECT_TRUE(tw.log().Has(line)) << line;
  }
}

TEST_F(BridgeTest, WithoutAnAdvertisingIdServiceTheLoginGoesOnWithoutOne) {
  device->RemoveClass(standin::android::classes::AdvertisingId);
  Initialize();
  LogIn();
  EXPECT_FALSE(LoginRequests(*service).at(0).properties.__isset.idfa);
  EXPECT_FALSE(DereRazuredu::AdvertisingInfo());
}

TEST_F(BridgeTest, ADeviceWithoutAnAdvertisingIdLogsInWithoutOneAndLimitedTracking) {
  device->AdvertisingId("");
  device->LimitAdTracking(true);
  int answers = 0;
  DereRazuredu::IDFAResponseReceived().Subscribe(
      [&](const std::optional<std::string>& id, bool trackingEnabled, const std::optional<std::string>&) {
        ++answers;
        EXPECT_EQ(id, std::optional<std::string>(""));
        EXPECT_FALSE(trackingEnabled);
      });
  Initialize();
  LogIn();
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(LoginRequests(*service).at(0).properties.__isset.idfa);
  auto info = DereRazuredu::AdvertisingInfo();
  // An empty id is still an answer: the info exists and carries the tracking limit, while the
  // login leaves `idfa` unset. Where the service itself is absent, as in the test before, there is
  // no info at all.
  ASSERT_TRUE(info);
  EXPECT_EQ(info->IDFA, "");
  EXPECT_TRUE(info->IsLimitAdTrackingEnabled);
}

TEST_F(BridgeTest, AnExpiredSessionLeadsToANewLoginAndATimedOutBatchToNone) {
  struct Case {
    std::string label;
    bool expire;
    int newLogins;
  };
  for (const auto& c : {Case{"expired session", true, 1}, Case{"time-out", false, 0}}) {
    SCOPED_TRACE(c.label);
    // A store folder of its own for each round lets the event counts below start from zero. The
    // service is restarted before NewProcess, which takes the transport settings from it.
    StartService({}, c.label);
    engine::Prefs::DeleteAll();
    // Far shorter than the 5000 ms delay of the slow answer below, so that batch is sure to time
    // out on the client's side.
    NewProcess(300ms);
    initialized = 0;
    Initialize();
    LogIn();
    int loginsBefore = CallCount(*service, "login");
    // Each session takes one call; the second batch finds it expired.
    if (c.expire) service->Faults().ExpireSessionsAfter(1);
    DereRazuredu::TrackAnalyticsEvent("First", {});
    // The first batch must be accepted before the slow fault is added, or the fault could catch
    // "First" in place of "Second".
    ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 1; }));
    if (!c.expire) {
      services::Fault slow;
      slow.kind = services::Fault::Kind::Slow;
      slow.call = "trackEvents";
      slow.delay = 5000ms;
      service->Faults().Add(slow);
    }
    DereRazuredu::TrackAnalyticsEvent("Second", {});
    if (c.expire) {
      // The new session also takes one call, which is just enough for the second batch to go
      // through after the new login.
      ASSERT_TRUE(StepUntil([&] { return initialized.load() == 2 && service->Store().Events().size() == 2; }));
      EXPECT_TRUE(tw.log().Contains("[Plix-Platform] Failed Session Expired"));
    } else {
      // The client reports a send cancelled by its time-out as an unknown failure.
      ASSERT_TRUE(StepUntil([&] { return tw.log().Contains("[Plix-Platform] Failed Unknown"); }));
      service->ReleaseSlowAnswers();
      ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 2; }));
      // Past the login delay that followed the failure.
      double until = tw.world().time().unscaledTime + 5;
      ASSERT_TRUE(StepUntil([&] { return tw.world().time().unscaledTime >= until; }));
      EXPECT_EQ(initialized.load(), 1);
    }
    EXPECT_EQ(CallCount(*service, "login") - loginsBefore, c.newLogins);
    service->Faults().ExpireSessionsAfter(0);
    tw.log().Clear();
  }
}

}  // namespace
}  // namespace bridge_test
