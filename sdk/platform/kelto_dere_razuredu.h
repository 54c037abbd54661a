#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/world.h"
#include "sdk/platform/dere_razuredu.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "sdk/platform/pending_event_store.h"

namespace plix::platform {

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
  // The lookup of the pending events is written at a pause and at the quit.
  void OnPauseStatusChanged(bool paused);
  void OnAppQuitting();
  void OnRequestSucceeded(const std::shared_ptr<RequestHandler>& handler);
  void OnRequestFailed(const std::shared_ptr<RequestHandler>& handler);
  // Sends the events loaded from the store once the client is logged in.
  void ReplayAfterLogin(std::vector<AnalyticsEvent> replayed);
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

  // The login record is filled in and stored by the client's worker thread after a login.
  mutable std::mutex _loginRecordMutex;
  StorableData<UserLoginData> _userLoginData;
  StorableData<UserConsentData> _userConsentData;

  // `AnalyticsEventRequested` is raised under the pending set's lock.
  PendingEventStore _pendingEvents;
};

}  // namespace plix::platform
