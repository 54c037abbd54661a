#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/event.h"
#include "engine/world.h"
#include "sdk/platform/app_properties.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "sdk/platform/framework_bridge.h"
#include "sdk/platform/plix_main_thread_runner.h"
#include "sdk/platform/stored_records.h"

namespace plix::platform {

using AnalyticsEvent = backend::kelto::AnalyticsEvent;
// The parameters of one backend analytics event, in the order they were added.
using AnalyticsParameters = backend::kelto::TextMap;

using DereRazureduInitCallback = std::function<void()>;
using IDFAResponseEvent = engine::Event<const std::optional<std::string>& /*advertisingId*/, bool /*trackingEnabled*/,
                                        const std::optional<std::string>& /*errorText*/>;
using AnalyticsEventRequestedEvent = engine::Event<const AnalyticsEvent&>;

// The publisher SDK's platform bridge: backend login, the stored login, consent and pending-event
// records, the backend analytics events and the main-thread runner. The SDK reaches it through the
// static `DereRazuredu`.
class IDereRazuredu {
 public:
  virtual ~IDereRazuredu() = default;

  // Once per process; `appProperties` may be missing, as may `settingsOverride` (the settings asset is
  // used then). Main thread.
  virtual void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                          std::shared_ptr<const DereRazureduSettings> settingsOverride) = 0;
  // Stores both consents and starts, or arranges again, the backend login. Main thread.
  virtual void UpdateUserConsent(bool adConsent, bool analyticsConsent) = 0;
  // Safe from any thread: the action runs on the main thread in a later frame.
  virtual void RunFromMainThread(std::function<void()> action) = 0;
  // Builds, stores and sends one backend analytics event; without parameters the event carries no
  // data at all. Safe from any thread.
  virtual void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) = 0;

  // A copy of the login record (a default one while none is held).
  virtual UserLoginData LoginData() = 0;
  // The consent record in memory; when none is held, a new one with every flag off, which is kept
  // (not stored). Main thread.
  virtual std::shared_ptr<UserConsentData> ConsentData() = 0;
  // Reloads the consent record from its stored form, replacing the one in memory.
  virtual void LoadConsent() = 0;
  virtual void SaveUserConsentData() = 0;
  // A copy of the lookup record of the pending events (a default one while none is held). Main thread.
  virtual PlixEventLookup EventLookupData() = 0;
  // The events tracked and not yet accepted, in the order they were added.
  virtual std::vector<AnalyticsEvent> PendingAnalyticsEvents() const = 0;

  // The API key of the running platform from the settings; empty before `Initialize`.
  virtual std::string PlatformApiKey() const = 0;
  // Seconds the next login attempt waits after a failure.
  virtual float LoginDelayTimer() const = 0;
  virtual std::string PlixSDKVersion() const = 0;
  virtual int BuildNumber() const = 0;
  virtual std::int64_t AppInstallationTime() const = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool PendingLogin() const = 0;
  // The last advertising-id answer; none before the first.
  virtual std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo() const = 0;

  // Lets go of what it holds in the process (subscriptions, the console output) before it is replaced.
  virtual void Shutdown() {}
};

// The bridge over the Kelto client `backend::kelto::DereRazureduClient`, the default body of
// `DereRazuredu`.
class KeltoDereRazuredu final : public IDereRazuredu, public std::enable_shared_from_this<KeltoDereRazuredu> {
 public:
  // Seconds to wait before the next attempt after a failure, given the login requests sent since the
  // last success.
  using LoginDelayPolicy = std::function<float(int loginAttempts)>;
  // 2 to the power of the attempts, at most 64: 1, 2, 4 ... 64.
  static float DefaultLoginDelay(int loginAttempts);

  explicit KeltoDereRazuredu(LoginDelayPolicy loginDelay = {});
  ~KeltoDereRazuredu() override;

  void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                  std::shared_ptr<const DereRazureduSettings> settingsOverride) override;
  void UpdateUserConsent(bool adConsent, bool analyticsConsent) override;
  void RunFromMainThread(std::function<void()> action) override;
  void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) override;

  UserLoginData LoginData() override;
  std::shared_ptr<UserConsentData> ConsentData() override;
  void LoadConsent() override;
  void SaveUserConsentData() override;
  PlixEventLookup EventLookupData() override;
  std::vector<AnalyticsEvent> PendingAnalyticsEvents() const override;

  std::string PlatformApiKey() const override;
  float LoginDelayTimer() const override;
  std::string PlixSDKVersion() const override;
  int BuildNumber() const override;
  std::int64_t AppInstallationTime() const override;
  bool IsInitialized() const override { return _initialized.load(); }
  bool PendingLogin() const override { return _pendingLogin.load(); }
  std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo() const override;

  void Shutdown() override;

  // The runner the bridge made; null before `Initialize` and once its object is gone.
  PlixMainThreadRunner* Runner() const { return _runner.Get(); }

 private:
  using RequestHandler = backend::kelto::RequestHandler;
  using RequestStatus = backend::kelto::RequestStatus;
  using Hash = backend::kelto::Hash;

  void LoadDefaultSettings();
  void CreateRunner();
  void UnsubscribeFromClient();
  void AttemptLogin();
  void ScheduleLoginRequestToMainThread(bool success);
  void ContinueLogin();
  backend::kelto::LoginRequest BuildLoginRequest();
  void OnAdvertisingIdentifierResponse(const std::string& advertisingId, bool trackingEnabled,
                                       const std::string& errorMsg);
  void OnDereRazureduLoginSuccessful();
  void OnDereRazureduLoginFailed(RequestStatus status);
  void WaitForLoginSuccessful();
  void WaitForLoginFailed(RequestStatus status);
  void OnAppQuitting();
  void OnRequestSucceeded(const std::shared_ptr<RequestHandler>& handler);
  void OnRequestFailed(const std::shared_ptr<RequestHandler>& handler);
  void LoadEventCache();
  void SaveEventCache();
  std::string CreateEventLookupString();
  // Appends `event` to the pending events unless it is there already; `_pendingMutex` is held.
  bool AddPendingLocked(const AnalyticsEvent& event);
  void StoreEvent(const AnalyticsEvent& event);
  void DeleteStoredEvent(const AnalyticsEvent& event);
  static engine::Routine PendingLoginRoutine(std::weak_ptr<KeltoDereRazuredu> weak);

  // Queues `method` on the runner after `delaySeconds` of unscaled time; it runs only while this body
  // is alive.
  void Later(float delaySeconds, std::function<void(KeltoDereRazuredu&)> method);
  // A handler for the client's events that calls `method` while this body is alive.
  template <class... Args>
  std::function<void(Args...)> Guarded(void (KeltoDereRazuredu::*method)(Args...));

  LoginDelayPolicy _loginDelay;

  // Set once by `Initialize` on the main thread, read from any thread after.
  std::optional<AppProperties> _appProperties;
  SessionPropertyDelegate _sessionPropertyFetcher;
  std::shared_ptr<const DereRazureduSettings> _platformSettings;
  engine::Ref<PlixMainThreadRunner> _runner;
  std::shared_ptr<MainThreadQueue> _runnerQueue;
  engine::Coroutine _pendingLoginRoutine;
  std::shared_ptr<engine::TextWriter> _consoleRedirect;

  std::atomic<bool> _initialized{false};
  std::atomic<bool> _pendingLogin{false};
  std::atomic<bool> _loggedIn{false};
  std::atomic<bool> _pendingLoginForUserConsentChange{false};
  std::atomic<int> _loginAttempts{0};

  // The advertising id and the steps of an attempt before its login request, checked and changed
  // together.
  mutable std::mutex _loginMutex;
  std::optional<std::string> _idfa;
  bool _trackingEnabled = false;
  bool _idfaRequested = false;
  // From opening the transport until the login request is built, or the opening failed.
  bool _loginScheduled = false;
  std::optional<plix::platform::AdvertisingInfo> _advertisingInfo;

  // The login record is filled in by the client's worker thread after a login.
  mutable std::mutex _loginRecordMutex;
  StorableData<UserLoginData> _userLoginData;
  StorableData<UserConsentData> _userConsentData;
  StorableData<PlixEventLookup> _eventLookupData;

  // The pending events in the order they were added. `AnalyticsEventRequested` is raised under this
  // lock.
  mutable std::mutex _pendingMutex;
  std::unordered_map<AnalyticsEvent, std::uint64_t, Hash> _pendingAnalyticsEvents;
  std::map<std::uint64_t, const AnalyticsEvent*> _pendingOrder;
  std::uint64_t _nextPending = 0;
  std::string _savedLookup;
};

// Stands in for the bridge in tests of the SDK's modules: it keeps what it was given, queues
// main-thread work on the scene's runner and keeps the consent record under its key, but logs nothing
// in and sends nothing, so nothing raises its events but a test.
class LocalDereRazuredu : public IDereRazuredu {
 public:
  void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                  std::shared_ptr<const DereRazureduSettings> settingsOverride) override;
  void UpdateUserConsent(bool adConsent, bool analyticsConsent) override;
  void RunFromMainThread(std::function<void()> action) override;
  void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) override;
  UserLoginData LoginData() override;
  std::shared_ptr<UserConsentData> ConsentData() override;
  void LoadConsent() override;
  void SaveUserConsentData() override;
  PlixEventLookup EventLookupData() override { return {}; }
  std::vector<AnalyticsEvent> PendingAnalyticsEvents() const override { return {}; }
  std::string PlatformApiKey() const override { return {}; }
  float LoginDelayTimer() const override { return 1; }
  std::string PlixSDKVersion() const override;
  int BuildNumber() const override;
  std::int64_t AppInstallationTime() const override;
  bool IsInitialized() const override;
  bool PendingLogin() const override { return false; }
  std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo() const override { return std::nullopt; }

  // Test controls and what it was given.
  struct ConsentUpdate {
    bool adConsent;
    bool analyticsConsent;
    friend bool operator==(const ConsentUpdate&, const ConsentUpdate&) = default;
  };
  struct TrackedEvent {
    std::string name;
    std::optional<AnalyticsParameters> parameters;
  };
  void LoginData(UserLoginData data);
  int InitializeCount() const;
  std::optional<AppProperties> GivenAppProperties() const;
  SessionPropertyDelegate GivenSessionPropertyFetcher() const;
  std::vector<ConsentUpdate> ConsentUpdates() const;
  std::vector<TrackedEvent> TrackedEvents() const;

 private:
  mutable std::mutex mutex_;
  int initializeCount_ = 0;
  std::optional<AppProperties> appProperties_;
  SessionPropertyDelegate sessionPropertyFetcher_;
  std::shared_ptr<MainThreadQueue> runner_;
  UserLoginData loginData_;
  StorableData<UserConsentData> consent_;
  std::vector<ConsentUpdate> consentUpdates_;
  std::vector<TrackedEvent> trackedEvents_;
};

// The static face of the bridge over the process's one body (a `KeltoDereRazuredu` unless a test
// installs another).
class DereRazuredu {
 public:
  static void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                         std::shared_ptr<const DereRazureduSettings> settingsOverride = nullptr);
  static void UpdateUserConsent(bool adConsent, bool analyticsConsent);
  static void RunFromMainThread(std::function<void()> action);
  static void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters);

  static plix::platform::UserLoginData UserLoginData();
  static std::shared_ptr<plix::platform::UserConsentData> UserConsentData();
  static PlixEventLookup PlixEventLookupData();
  static void LoadConsent();
  static void SaveUserConsentData();
  static std::vector<AnalyticsEvent> PendingAnalyticsEvents();

  static std::string PlatformApiKey();
  static float LoginDelayTimer();
  static std::string PlixSDKVersion();
  static int BuildNumber();
  static std::int64_t AppInstallationTime();
  static bool IsInitialized();
  static bool PendingLogin();
  static std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo();

  // Raised on the main thread after every successful backend login.
  static engine::Event<>& DereRazureduInitialized();
  // Raised with every advertising-id answer; the id may be missing or empty.
  static IDFAResponseEvent& IDFAResponseReceived();
  // Raised with every newly tracked event and every event sent again after a login.
  static AnalyticsEventRequestedEvent& AnalyticsEventRequested();

  static std::shared_ptr<IDereRazuredu> Instance();
  // Null puts back a fresh bridge over the Kelto client.
  static void SetInstance(std::shared_ptr<IDereRazuredu> instance);
  // A fresh bridge over the Kelto client and no subscribers (tests).
  static void Reset();
};

}  // namespace plix::platform
