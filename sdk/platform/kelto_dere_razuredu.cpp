/*
 * Drives the backend login, with a growing delay between failed logins, and keeps analytics events
 * until the backend accepts them. AttemptLogin first gets the advertising id and then opens the
 * transport; ScheduleLoginRequestToMainThread leads on to ContinueLogin, and the answer either
 * marks the bridge logged in or queues another attempt. Client events can arrive on the client's
 * own thread, so their handlers pass main-thread work through Later. _loginMutex guards the steps
 * of the login chain and _loginRecordMutex the login record. Initialize has to come first, as it
 * makes the runner and the queue that Later needs.
 */
#include "sdk/platform/kelto_dere_razuredu.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "platform/android/advertising_identifier.h"
#include "sdk/platform/console_redirect.h"

namespace plix::platform {
namespace {

using backend::kelto::DereRazureduClient;
using backend::kelto::TrackAnalyticsEventsRequestHandler;
using engine::invariant::ToString;

constexpr const char* kRunnerObjectName = "Plix";
// The keys the bridge's handlers are subscribed under, so that each can be taken off on its own.
constexpr const char* kOnRequestSucceeded = "OnRequestSucceeded";
constexpr const char* kOnRequestFailed = "OnRequestFailed";
constexpr const char* kScheduleLogin = "ScheduleLoginRequestToMainThread";
constexpr const char* kOnLoginSuccessful = "OnDereRazureduLoginSuccessful";
constexpr const char* kOnLoginFailed = "OnDereRazureduLoginFailed";
// These two keys sit on the same events as the two above. They are separate so that a finished
// login can take off its own handlers and leave a waiting consent change subscribed.
constexpr const char* kWaitForLoginSuccessful = "WaitForLoginSuccessful";
constexpr const char* kWaitForLoginFailed = "WaitForLoginFailed";
constexpr const char* kOnAppQuitting = "OnAppQuitting";
constexpr const char* kOnPauseStatusChanged = "OnPauseStatusChanged";

// Takes off every handler of `owner` under `key`.
template <class Event>
void UnsubscribeAll(Event& event, const void* owner, std::string_view key) {
  // Unsubscribe reports whether it took a handler off, so the loop ends once none is left.
  while (event.Unsubscribe(owner, key)) {
  }
}

// Subscribes `handler` as the one handler of `owner` under `key`.
template <class Event, class Handler>
void SubscribeOnce(Event& event, const void* owner, const char* key, Handler handler) {
  // Taking the old handler off first lets the same step run again, as each login attempt does,
  // without the method being called twice for one event.
  UnsubscribeAll(event, owner, key);
  event.Subscribe(owner, key, std::move(handler));
}

}  // namespace
// The delay doubles with each counted attempt: 0 gives 1 second, 3 gives 8, and 6 or more stay at
// 64 because the exponent is clamped. A negative count is taken as 0.
float KeltoDereRazuredu::DefaultLoginDelay(int loginAttempts) {
  constexpr int kLongestExponent = 6;  // 64 seconds
  return std::ldexp(1.0f, std::clamp(loginAttempts, 0, kLongestExponent));
}

// An empty policy is replaced by the default here, so LoginDelayTimer can call _loginDelay without
// a check.
KeltoDereRazuredu::KeltoDereRazuredu(LoginDelayPolicy loginDelay)
    : _loginDelay(loginDelay ? std::move(loginDelay) : LoginDelayPolicy(&DefaultLoginDelay)) {}

// Handlers already taken for a dispatch hold only a weak reference; these go for good.
void KeltoDereRazuredu::UnsubscribeFromClient() {
  UnsubscribeAll(DereRazureduClient::RequestSucceededEvent(), this, kOnRequestSucceeded);
  UnsubscribeAll(DereRazureduClient::RequestFailedEvent(), this, kOnRequestFailed);
  UnsubscribeAll(DereRazureduClient::OpenTransportCompletedEvent(), this, kScheduleLogin);
  UnsubscribeAll(DereRazureduClient::LoginSuccessfulEvent(), this, kOnLoginSuccessful);
  UnsubscribeAll(DereRazureduClient::LoginFailedEvent(), this, kOnLoginFailed);
  UnsubscribeAll(DereRazureduClient::LoginSuccessfulEvent(), this, kWaitForLoginSuccessful);
  UnsubscribeAll(DereRazureduClient::LoginFailedEvent(), this, kWaitForLoginFailed);
}

// The handlers are keyed by this object's address, so they must go with it even when Shutdown was
// not called; a later bridge at the same address would otherwise count as their owner.
KeltoDereRazuredu::~KeltoDereRazuredu() { UnsubscribeFromClient(); }

template <class... Args>
std::function<void(Args...)> KeltoDereRazuredu::Guarded(void (KeltoDereRazuredu::*method)(Args...)) {
  // The weak reference keeps a subscription from holding the bridge alive, and the locked one
  // keeps the bridge alive while the method runs. weak_from_this needs an owning shared_ptr, so
  // this cannot be used from the constructor.
  return [weak = weak_from_this(), method](Args... args) {
    if (auto self = weak.lock()) (self.get()->*method)(std::forward<Args>(args)...);
  };
}

void KeltoDereRazuredu::Later(float delaySeconds, std::function<void(KeltoDereRazuredu&)> method) {
  // The local copy keeps the queue alive until Add has returned.
  auto queue = _runnerQueue;
  if (!queue) {
    engine::Log::Error("[PLIX PLATFORM] The bridge has no main-thread runner before Initialize; the work is dropped.");
    return;
  }
  // The work receives the bridge as its argument instead of capturing it, so work whose bridge has
  // gone by the end of the delay is skipped.
  queue->Add(
      [weak = weak_from_this(), method = std::move(method)] {
        if (auto self = weak.lock()) method(*self);
      },
      delaySeconds, false);
}

void KeltoDereRazuredu::Initialize(std::optional<AppProperties> appProperties,
                                   SessionPropertyDelegate sessionPropertyFetcher,
                                   std::shared_ptr<const DereRazureduSettings> settingsOverride) {
  // The flag is set only near the end, so a call that stopped for want of settings or a world can
  // be made again; SubscribeOnce keeps the repeat from doubling the handlers.
  if (_initialized.load()) return;
  SubscribeOnce(DereRazureduClient::RequestSucceededEvent(), this, kOnRequestSucceeded,
                Guarded(&KeltoDereRazuredu::OnRequestSucceeded));
  SubscribeOnce(DereRazureduClient::RequestFailedEvent(), this, kOnRequestFailed,
                Guarded(&KeltoDereRazuredu::OnRequestFailed));

  _appProperties = std::move(appProperties);
  _sessionPropertyFetcher = std::move(sessionPropertyFetcher);
  if (!_sessionPropertyFetcher) {
    engine::Log::Error(
        "Session properties can not be fetched from Plix Game SDK. Session info will be invalid for analytics events.");
  }
  // Comes before the early returns below, so the stored consent is in memory even when the
  // settings or the world are missing.
  LoadConsent();

  if (settingsOverride) {
    _platformSettings = std::move(settingsOverride);
  } else {
    LoadDefaultSettings();
  }
  if (!_platformSettings) return;
  if (!engine::World::Current()) {
    engine::Log::Error("[PLIX PLATFORM] Initialize needs a running world for its main-thread runner.");
    return;
  }

  if (_platformSettings->DebugMode && !_consoleRedirect) {
    _consoleRedirect = std::make_shared<ConsoleLogWriter>();
    engine::Console::SetOut(_consoleRedirect);
  }
  CreateRunner();

  _pendingEvents.Clear();
  // CreateRunner has to come before this, because ReplayAfterLogin uses _runner without a check.
  if (auto replayed = _pendingEvents.LoadStored()) {
    ReplayAfterLogin(std::move(*replayed));
    engine::Log::Info("Request buffer data cleared.");
  }

  DereRazureduClient::Initialize(_platformSettings->Environment, _platformSettings->DebugMode);
  {
    std::lock_guard lock(_loginMutex);
    _idfa.reset();
  }
  _initialized.store(true);

  // A missing key does not undo the initialization: events are still tracked and stored, but
  // AttemptLogin stops before it opens the transport.
  if (PlatformApiKey().empty()) {
    engine::Log::Error(
        "[PLIX PLATFORM] Api key for this platform is missing! Can't login to Plix Platform. Please link an " +
        engine::EnumName(engine::Application::platform()) + " app from \"Plix SDK Settings editor.\"");
  }
}

void KeltoDereRazuredu::LoadDefaultSettings() {
  auto settings = engine::Resources::Load<DereRazureduSettings>(DereRazureduSettings::AssetPath);
  if (!settings) {
    engine::Log::Error(
        "Default Plix Platform Settings is missing from "
        "\"Assets/DereRazureduSDK/Resources/DereRazureduSettings.asset\"");
    // The settings stay null, which makes Initialize stop after this call.
    return;
  }
  _platformSettings = *settings;
}

void KeltoDereRazuredu::CreateRunner() {
  if (_runner.IsAlive()) return;
  auto& world = engine::World::Get();
  engine::GameObject* object = nullptr;
  if (!_platformSettings->RunnerTemplate.empty())
    object = engine::Resources::Instantiate(_platformSettings->RunnerTemplate);
  // The plain object serves both when no template is named and when the template yields no object.
  if (object) {
    object->name(kRunnerObjectName);
  } else {
    object = world.CreateGameObject(kRunnerObjectName);
  }
  auto* runner = object->GetComponent<PlixMainThreadRunner>();
  // A template may bring its own runner, which is then used as it is.
  if (!runner) runner = object->AddComponent<PlixMainThreadRunner>();
  // Login retries and queued work wait in this object, so it has to survive a change of scene.
  world.DontDestroyOnLoad(object);
  _runner = runner;
  // Later and RunFromMainThread need only this shared queue and not the component, whose life is
  // tied to its object.
  _runnerQueue = runner->Queue();
  SubscribeOnce(runner->ApplicationQuitting(), this, kOnAppQuitting, Guarded(&KeltoDereRazuredu::OnAppQuitting));
  SubscribeOnce(runner->PauseStatusChanged(), this, kOnPauseStatusChanged,
                Guarded(&KeltoDereRazuredu::OnPauseStatusChanged));
}

void KeltoDereRazuredu::Shutdown() {
  UnsubscribeFromClient();
  // The runner may already be gone with its world; then there is nothing on it to take off or
  // stop.
  if (auto* runner = _runner.Get()) {
    UnsubscribeAll(runner->ApplicationQuitting(), this, kOnAppQuitting);
    UnsubscribeAll(runner->PauseStatusChanged(), this, kOnPauseStatusChanged);
    if (_pendingLoginRoutine) runner->StopCoroutine(_pendingLoginRoutine);
  }
  // Output that has been redirected elsewhere in the meantime is left as it is.
  if (_consoleRedirect && engine::Console::Out() == _consoleRedirect) engine::Console::SetOut(nullptr);
  _consoleRedirect.reset();
}

// --- properties

std::string KeltoDereRazuredu::PlatformApiKey() const {
  if (!_platformSettings) return {};
  return engine::Application::platform() == engine::RuntimePlatform::Android ? _platformSettings->ApiKeyAndroid
                                                                             : _platformSettings->ApiKeyIOS;
}

// ContinueLogin raises the count before it sends, so with the default policy the first failed
// login waits 2 seconds and the second 4. A transport that fails to open does not raise it, and a
// successful login sets it back to 0.
float KeltoDereRazuredu::LoginDelayTimer() const { return _loginDelay(_loginAttempts.load()); }

// Without app properties each call logs an error, so building one login request logs three: for
// the version, the build number and the installation time.
std::string KeltoDereRazuredu::PlixSDKVersion() const {
  if (_appProperties) return _appProperties->PlixSDKVersion;
  engine::Log::Error("App version is not specified. Using the default value \"0.0.0\" as the version string.");
  return "0.0.0";
}

int KeltoDereRazuredu::BuildNumber() const {
  if (_appProperties) return _appProperties->BuildNumber;
  engine::Log::Error("Build number is not specified. Using the default value \"0\" as the build number.");
  return 0;
}

std::int64_t KeltoDereRazuredu::AppInstallationTime() const {
  if (_appProperties) return _appProperties->InstallTime;
  engine::Log::Error(
      "Installation time is not specified. Using the default value \"0\" as the installation timestamp.");
  return 0;
}

std::optional<AdvertisingInfo> KeltoDereRazuredu::AdvertisingInfo() const {
  std::lock_guard lock(_loginMutex);
  return _advertisingInfo;
}

// --- records

UserLoginData KeltoDereRazuredu::LoginData() {
  std::lock_guard lock(_loginRecordMutex);
  // Copied under the lock, because the login answer changes the record on the client's thread.
  return *_userLoginData.DataOrDefault();
}

std::shared_ptr<UserConsentData> KeltoDereRazuredu::ConsentData() { return _userConsentData.DataOrDefault(); }
void KeltoDereRazuredu::LoadConsent() { _userConsentData.Load(); }
void KeltoDereRazuredu::SaveUserConsentData() { _userConsentData.Save(); }
PlixEventLookup KeltoDereRazuredu::EventLookupData() { return _pendingEvents.LookupData(); }

std::vector<AnalyticsEvent> KeltoDereRazuredu::PendingAnalyticsEvents() const { return _pendingEvents.Pending(); }

void KeltoDereRazuredu::RunFromMainThread(std::function<void()> action) {
  QueueOnMainThread(_runnerQueue, std::move(action));
}

// --- the login chain

void KeltoDereRazuredu::UpdateUserConsent(bool adConsent, bool analyticsConsent) {
  // This is the shared record in memory, not a copy, so the flags set here are what later reads of
  // the consent see.
  auto record = ConsentData();
  record->AdConsent = adConsent;
  record->AnalyticsConsent = analyticsConsent;
  SaveUserConsentData();

  // The request of a login under way is already built, so the next attempt is put off until its
  // answer.
  if (!_pendingLogin.load()) {
    AttemptLogin();
    return;
  }
  // Only the first change during a pending login arms the handlers; further ones just update the
  // record and return.
  if (_pendingLoginForUserConsentChange.exchange(true)) return;
  DereRazureduClient::LoginFailedEvent().Subscribe(this, kWaitForLoginFailed,
                                                   Guarded(&KeltoDereRazuredu::WaitForLoginFailed));
  DereRazureduClient::LoginSuccessfulEvent().Subscribe(this, kWaitForLoginSuccessful,
                                                       Guarded(&KeltoDereRazuredu::WaitForLoginSuccessful));
  // The answer may have come while the handlers were being armed; then no handler will hear it.
  if (!_pendingLogin.load()) WaitForLoginSuccessful();
}

// Serves both answers, as WaitForLoginFailed calls it too. One login raises only one of the two
// events, so both handlers are taken off, or the other would still react to a later login.
// Clearing the flag lets the next consent change arm them again.
void KeltoDereRazuredu::WaitForLoginSuccessful() {
  UnsubscribeAll(DereRazureduClient::LoginFailedEvent(), this, kWaitForLoginFailed);
  UnsubscribeAll(DereRazureduClient::LoginSuccessfulEvent(), this, kWaitForLoginSuccessful);
  _pendingLoginForUserConsentChange.store(false);
  AttemptLogin();
}

void KeltoDereRazuredu::WaitForLoginFailed(RequestStatus) { WaitForLoginSuccessful(); }

// Picks the next step under _loginMutex and carries it out after the lock has ended, because the
// callbacks of that step take the same mutex. Callers need not check the state first: a call with
// nothing to do returns.
void KeltoDereRazuredu::AttemptLogin() {
  enum class Next { RequestAdvertisingId, OpenTransport };
  Next next;
  {
    std::lock_guard lock(_loginMutex);
    // _loginScheduled covers the stretch from opening the transport to ContinueLogin, in which
    // _pendingLogin is not yet set.
    if (_pendingLogin.load() || _loggedIn.load() || _loginScheduled) return;
    // No value means that no answer has come yet. An empty string is an answer without an id, and
    // the login goes on with it.
    if (!_idfa) {
      // Asked once per process: the answer calls back in here.
      if (_idfaRequested) return;
      _idfaRequested = true;
      next = Next::RequestAdvertisingId;
    } else {
      // Returns before _loginScheduled is set, so a missing key does not block later attempts.
      if (PlatformApiKey().empty()) return;
      _loginScheduled = true;
      next = Next::OpenTransport;
    }
  }
  try {
    if (next == Next::RequestAdvertisingId) {
      auto answer = [weak = weak_from_this()](const std::string& id, bool trackingEnabled, const std::string& error) {
        if (auto self = weak.lock()) self->OnAdvertisingIdentifierResponse(id, trackingEnabled, error);
      };
      // When the request cannot be started, an empty id takes the place of the answer. The inner
      // block ends the lock before the method calls itself, and that second pass finds _idfa set
      // and goes on to the transport.
      if (!standin::android::RequestAdvertisingIdentifierAsync(std::move(answer))) {
        {
          std::lock_guard lock(_loginMutex);
          _idfa = std::string();
        }
        AttemptLogin();
      }
      return;
    }
    // Subscribed before the transport is opened, so that a completion raised at once is heard too.
    SubscribeOnce(DereRazureduClient::OpenTransportCompletedEvent(), this, kScheduleLogin,
                  Guarded(&KeltoDereRazuredu::ScheduleLoginRequestToMainThread));
    DereRazureduClient::OpenTransport();
  } catch (const std::exception& error) {
    std::lock_guard lock(_loginMutex);
    // If the flag stayed set, every later attempt would return at the check above.
    _loginScheduled = false;
    engine::Log::Error(std::string("[LOGIN] The login attempt ended with an error: ") + error.what());
  }
}

void KeltoDereRazuredu::OnAdvertisingIdentifierResponse(const std::string& advertisingId, bool trackingEnabled,
                                                        const std::string& errorMsg) {
  engine::Log::Warning("[IDFA] The advertising id answer arrived. Tracking enabled: " +
                       std::string(ToString(trackingEnabled)) + ", error: " + errorMsg);
  // Subscribers hear the answer before it is stored, so during this call AdvertisingInfo still
  // gives the earlier one.
  DereRazuredu::IDFAResponseReceived().Invoke(advertisingId, trackingEnabled, errorMsg);
  {
    std::lock_guard lock(_loginMutex);
    // Stored even when it is empty or came with an error, so that a failed lookup does not hold up
    // the login.
    _idfa = advertisingId;
    _trackingEnabled = trackingEnabled;
    // The sense is turned round: tracking enabled means that the limit flag is false.
    _advertisingInfo = plix::platform::AdvertisingInfo{advertisingId, !trackingEnabled};
  }
  if (!errorMsg.empty()) engine::Log::Error("IDFA could not be fetched: \n" + errorMsg);
  AttemptLogin();
}

void KeltoDereRazuredu::ScheduleLoginRequestToMainThread(bool success) {
  UnsubscribeAll(DereRazureduClient::OpenTransportCompletedEvent(), this, kScheduleLogin);
  if (success) {
    engine::Log::Info("[LOGIN] Scheduling login attempt.");
    // ContinueLogin starts a coroutine and reads the consent record, which is main-thread work.
    // _loginScheduled stays set until it runs, so no second attempt slips in between.
    Later(0, [](KeltoDereRazuredu& self) { self.ContinueLogin(); });
    return;
  }
  {
    std::lock_guard lock(_loginMutex);
    // Has to be cleared before the retry runs, or AttemptLogin would turn it away.
    _loginScheduled = false;
  }
  engine::Log::Error("Login attempt #" + ToString(_loginAttempts.load()) + " failed on Open transport.");
  // Read once, so that the wait and the logged number agree even if the attempt count changes
  // meanwhile.
  float delay = LoginDelayTimer();
  Later(delay, [delay](KeltoDereRazuredu& self) {
    engine::Log::Error("Open Transport failed. Login attempt after delay " + ToString(delay) + " seconds.");
    self.AttemptLogin();
  });
}

backend::kelto::LoginRequest KeltoDereRazuredu::BuildLoginRequest() {
  backend::kelto::LoginRequest request;
  request.__set_apiKey(PlatformApiKey());
  auto login = LoginData();
  // Empty values are left unset instead of being sent as empty strings, so a first login carries
  // only the key and the session properties. The advertising id below follows the same rule.
  if (!login.AuthToken.empty()) request.__set_authToken(login.AuthToken);
  if (!login.PlixUserID.empty()) request.__set_plixUserID(login.PlixUserID);
  if (!login.DeviceToken.empty()) request.__set_deviceToken(login.DeviceToken);

  backend::kelto::SessionProperties properties;
  properties.__set_os(backend::kelto::OS::Android);
  {
    std::lock_guard lock(_loginMutex);
    if (_idfa && !_idfa->empty()) properties.__set_idfa(*_idfa);
  }
  properties.__set_idfv(engine::SystemInfo::deviceUniqueIdentifier());
  properties.__set_sdkVersion(PlixSDKVersion());
  properties.__set_appVersion(engine::Application::version());
  auto consent = ConsentData();
  properties.__set_analyticsConsent(consent->AnalyticsConsent);
  properties.__set_adConsent(consent->AdConsent);
  properties.__set_bundleID(engine::Application::identifier());
  properties.__set_build(BuildNumber());
  properties.__set_installTime(AppInstallationTime());
  properties.__set_deviceModel(engine::SystemInfo::deviceModel());
  properties.__set_osVersion(engine::SystemInfo::operatingSystem());
  request.__set_properties(properties);
  return request;
}

void KeltoDereRazuredu::ContinueLogin() {
  {
    std::lock_guard lock(_loginRecordMutex);
    // Reads the stored record again before the request is built from it, so whatever has to reach
    // this login must have been saved by now.
    _userLoginData.Load();
  }
  // Lets PendingLoginRoutine tell the answers apart: a failed login leaves this false, and a
  // successful one sets it.
  _loggedIn.store(false);
  auto request = BuildLoginRequest();
  {
    std::lock_guard lock(_loginMutex);
    // Both flags change under one lock, so AttemptLogin finds no moment at which neither is set
    // and cannot start a second login.
    _pendingLogin.store(true);
    _loginScheduled = false;
  }
  // Credentials and device identifiers stay out of the log.
  engine::Log::Info("[LOGIN] Login attempt #" + ToString(++_loginAttempts) + ".");

  if (auto* runner = _runner.Get()) {
    // An earlier routine may still be in its half-second wait; left running, it would see this
    // login's answer as well and raise DereRazureduInitialized a second time.
    if (_pendingLoginRoutine) runner->StopCoroutine(_pendingLoginRoutine);
    _pendingLoginRoutine = runner->StartCoroutine(PendingLoginRoutine(weak_from_this()));
  }
  // Both handlers are in place before Login is called, so even an immediate answer finds them.
  SubscribeOnce(DereRazureduClient::LoginFailedEvent(), this, kOnLoginFailed,
                Guarded(&KeltoDereRazuredu::OnDereRazureduLoginFailed));
  SubscribeOnce(DereRazureduClient::LoginSuccessfulEvent(), this, kOnLoginSuccessful,
                Guarded(&KeltoDereRazuredu::OnDereRazureduLoginSuccessful));
  DereRazureduClient::Login(std::move(request));
}

// Polls until the login is answered. The weak reference is locked for each check and let go before
// each wait, so a waiting routine does not keep the bridge alive and ends by itself once the
// bridge is gone.
engine::Routine KeltoDereRazuredu::PendingLoginRoutine(std::weak_ptr<KeltoDereRazuredu> weak) {
  while (true) {
    {
      auto self = weak.lock();
      if (!self) co_return;
      if (!self->_pendingLogin.load()) break;
    }
    // An answer is therefore noticed up to about half a second late, but on the main thread, where
    // DereRazureduInitialized is to be raised.
    co_await engine::WaitForSeconds{0.5f};
  }
  auto self = weak.lock();
  if (!self) co_return;
  engine::Log::Info("Login response received.");
  if (!self->_loggedIn.load()) {
    engine::Log::Info("Login failed. Waiting for next attempt.");
    co_return;
  }
  engine::Log::Info("Login successful, firing initialized event!");
  {
    std::lock_guard lock(self->_loginRecordMutex);
    // Called for its effect: a default record is put in place when none is held, so that Save has
    // one to write.
    self->_userLoginData.DataOrDefault();
    self->_userLoginData.Save();
  }
  DereRazuredu::DereRazureduInitialized().Invoke();
}

void KeltoDereRazuredu::OnDereRazureduLoginSuccessful() {
  auto response = DereRazureduClient::LoginResponse();
  {
    std::lock_guard lock(_loginRecordMutex);
    auto& record = *_userLoginData.DataOrDefault();
    if (response) {
      // An empty answer keeps what the record had.
      if (!response->authToken.empty()) record.AuthToken = response->authToken;
      if (!response->plixUserID.empty()) record.PlixUserID = response->plixUserID;
      if (!response->deviceToken.empty()) record.DeviceToken = response->deviceToken;
    }
    // Stored here, on the client's thread, before the success line: a process killed at any moment
    // after the line keeps the account. The store takes writes from any thread.
    _userLoginData.Save();
  }
  engine::Log::Info("[LOGIN] Login attempt #" + ToString(_loginAttempts.load()) + " successful!");
  // Both handlers belong to this one attempt, so the one whose event did not come goes as well.
  UnsubscribeAll(DereRazureduClient::LoginFailedEvent(), this, kOnLoginFailed);
  UnsubscribeAll(DereRazureduClient::LoginSuccessfulEvent(), this, kOnLoginSuccessful);
  // The client has taken the answer's batch size before it reported the login, so no batch after the
  // answer goes with the old size.
  _loggedIn.store(true);
  // Cleared only after the success line has printed the count; the next run of failures starts
  // again from the shortest delays.
  _loginAttempts.store(0);
  // Last: the routine reads the finished record once it sees the login answered.
  _pendingLogin.store(false);
}

void KeltoDereRazuredu::OnDereRazureduLoginFailed(RequestStatus status) {
  engine::Log::Info("[LOGIN] Login failed with. " + engine::EnumName(status));
  // Only rejected data clears the login. With the token and ids empty, BuildLoginRequest leaves
  // them out and the next attempt goes as a first login would; other failures retry with the same
  // record.
  if (status == RequestStatus::FailedInvalidData) {
    engine::Log::Info("[LOGIN] Login data cleared.");
    {
      std::lock_guard lock(_loginRecordMutex);
      *_userLoginData.DataOrDefault() = UserLoginData("", "", "");
    }
    // ContinueLogin reloads the stored record, so the cleared one must be saved before the retry.
    // This is queued with no delay, whereas the retry below waits 2 seconds or more under the
    // default policy.
    Later(0, [](KeltoDereRazuredu& self) {
      std::lock_guard lock(self._loginRecordMutex);
      self._userLoginData.Save();
    });
  }
  UnsubscribeAll(DereRazureduClient::LoginFailedEvent(), this, kOnLoginFailed);
  UnsubscribeAll(DereRazureduClient::LoginSuccessfulEvent(), this, kOnLoginSuccessful);
  // Cleared before the retry is queued, since AttemptLogin returns while a login is pending. It
  // also ends the wait in PendingLoginRoutine.
  _pendingLogin.store(false);
  engine::Log::Error("Login attempt #" + ToString(_loginAttempts.load()) + " failed.");
  // With the default policy, a failed third attempt waits 2^3 = 8 seconds.
  float delay = LoginDelayTimer();
  Later(delay, [delay](KeltoDereRazuredu& self) {
    engine::Log::Error("Login attempt after delay " + ToString(delay) + " seconds.");
    self.AttemptLogin();
  });
}

void KeltoDereRazuredu::OnPauseStatusChanged(bool paused) {
  // A paused mobile app can be killed without a quit notice, so the pause may be the last chance
  // to save.
  if (paused) _pendingEvents.SaveEventCache();
}

void KeltoDereRazuredu::OnAppQuitting() {
  // The cache is saved before the client is closed.
  _pendingEvents.SaveEventCache();
  DereRazureduClient::Close();
  engine::Log::Info("Disposed DereRazureduClient");
}

// --- pending events

void KeltoDereRazuredu::TrackAnalyticsEvent(const std::string& eventName,
                                            std::optional<AnalyticsParameters> parameters) {
  // The queue exists once Initialize has made the runner, and it is needed below to store events
  // tracked off the main thread.
  if (!_runnerQueue) {
    engine::Log::Error("[PLIX PLATFORM] TrackAnalyticsEvent called before Initialize; the event " + eventName +
                       " is dropped.");
    return;
  }
  AnalyticsEvent event;
  event.__set_name(eventName);
  if (parameters) event.__set_data(std::move(*parameters));
  event.__set_timestamp(backend::kelto::DereRazureduUtils::ToUnixTimeMilliseconds(DereRazureduClient::ServerTime()));
  // The replay id identifies the event while it is pending; a fresh one for each call makes two
  // events with equal content count as two.
  event.__set_replay_id(engine::Guid::NewGuid());
  if (_sessionPropertyFetcher) {
    // Runs on the thread that tracks the event, so the fetcher has to work from whichever threads
    // call this method.
    auto session = _sessionPropertyFetcher();
    event.__set_gameSessionID(session.GameSessionID);
    event.__set_isOffline(session.IsOffline);
  }

  // Stored before the client can send it, so its stored copy is written before it is deleted: on the main
  // thread before this call returns (a process killed in this frame keeps it), from another thread on
  // the main thread in a later frame.
  auto* world = engine::World::Current();
  // With no running world the call counts as off the main thread, and storing goes through the
  // queue.
  bool onMainThread = world && world->OnMainThread();
  if (onMainThread) _pendingEvents.Store(event);
  // The callback captures the locals here by reference, so it may run only before Add returns and
  // must not be kept.
  bool added = _pendingEvents.Add(event, [&] {
    // Queued before the client gets the event, so it stands in the queue ahead of the Forget that
    // follows acceptance. The event is captured by value because this work outlives the call.
    if (!onMainThread) Later(0, [event](KeltoDereRazuredu& self) { self._pendingEvents.Store(event); });
    DereRazuredu::AnalyticsEventRequested().Invoke(event);
    DereRazureduClient::TrackAnalyticsEvent({event});
    engine::Log::Info("Tracking \"" + backend::kelto::DereRazureduUtils::ToPrettyString(event) + "\"");
  });
  if (!added) engine::Log::Warning("Event with replay_id (" + event.replay_id + ") is already pending.");
}

void KeltoDereRazuredu::OnRequestSucceeded(const std::shared_ptr<RequestHandler>& handler) {
  // Other kinds of request, and a null handler, give null here and are ignored.
  auto batch = std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler);
  if (!batch) return;
  // The pending list is trimmed at once on the calling thread; only the deletion of each stored
  // copy waits for the main thread.
  _pendingEvents.RemoveAccepted(batch->AnalyticsEvents(), [this](AnalyticsEvent event) {
    Later(0, [event = std::move(event)](KeltoDereRazuredu& self) { self._pendingEvents.Forget(event); });
  });
}

void KeltoDereRazuredu::OnRequestFailed(const std::shared_ptr<RequestHandler>& handler) {
  if (!handler) return;
  auto status = handler->Status();
  switch (status) {
    case RequestStatus::FailedTimeOut: engine::Log::Info("[Plix-Platform] Failed Timeout"); break;
    case RequestStatus::FailedInvalidData: engine::Log::Info("[Plix-Platform] Failed Invalid Data"); break;
    case RequestStatus::FailedUnknown: engine::Log::Info("[Plix-Platform] Failed Unknown"); break;
    case RequestStatus::FailedSessionExpired: engine::Log::Info("[Plix-Platform] Failed Session Expired"); break;
    default: break;
  }
  // Only failed event batches lead to an attempt from here; failed logins are retried by
  // OnDereRazureduLoginFailed.
  if (!std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler)) return;
  // The client sends nothing more until a new login; only an expired session makes the attempt log in.
  if (status == RequestStatus::FailedSessionExpired) _loggedIn.store(false);
  // Several failed batches may each queue an attempt. The first that gets through sets
  // _loginScheduled, and the others return while it is under way.
  Later(LoginDelayTimer(), [](KeltoDereRazuredu& self) { self.AttemptLogin(); });
}

void KeltoDereRazuredu::ReplayAfterLogin(std::vector<AnalyticsEvent> replayed) {
  if (replayed.empty()) return;
  // Shared, not copied: after offline play the list holds thousands of events.
  auto events = std::make_shared<const std::vector<AnalyticsEvent>>(std::move(replayed));
  // The condition asks the client itself and not _loggedIn, which is only this bridge's view. The
  // captured pointer keeps the list alive however long the login takes.
  _runner->DoAfter([] { return DereRazureduClient::LoggedIn(); },
                   [events] {
                     // The client consumes the list it is given; the events are announced from this one.
                     DereRazureduClient::TrackAnalyticsEvent(*events);
                     // Announced only after the client has been given the whole list, whereas
                     // TrackAnalyticsEvent announces a new event before handing it over.
                     for (const auto& event : *events) DereRazuredu::AnalyticsEventRequested().Invoke(event);
                   });
}

}  // namespace plix::platform
