/*
 * Brings up the session with the Wavro platform and renews it. `Init` asks for the advertising id,
 * starts the client and opens the transport; once that is open, a login is queued on the
 * main-thread dispatcher. A failed login is queued again after a wait that depends on the attempt
 * count, and a request that fails on an expired session goes back to opening the transport. The
 * steps are chained by client events, subscribed before the call that leads to them, and share one
 * state: the logged-in flag, the attempt count and the advertising id.
 */
#include "starlume_sdk/core/sl_platform_controller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/process_instance.h"
#include "platform/android/advertising_identifier.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_configs.h"
#include "starlume_sdk/core/starlume_version.h"
#include "starlume_sdk/core/user_login_data.h"

namespace starlume::core {
namespace {

using backend::sl::WavroPlatformClient;

constexpr const char* kSelfQaTag = "StarlumeSelfQA";

struct State {
  engine::Event<> wavroPlatformLoggedIn;
  std::atomic<bool> loggedIn{false};
  std::atomic<int> loginAttempts{0};
  std::mutex idfaMutex;
  std::optional<std::string> _idfa;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// What the handlers subscribe as, so that each removes its own subscription.
const void* Owner() { return StateInstance::Get().get(); }

// Both go together whichever of them fired, so the next `Login` starts without leftovers of this
// one.
void UnsubscribeLoginHandlers() {
  WavroPlatformClient::LoginSuccessfulEvent().Unsubscribe(Owner(), "OnLoginSuccessful");
  WavroPlatformClient::LoginFailedEvent().Unsubscribe(Owner(), "OnLoginFailed");
}

void ScheduleLogin() {
  MainThreadDispatcher::AddMainThreadCallback(&SLPlatformController::Login, SLPlatformController::LoginDelayTimer(),
                                              false);
}

backend::sl::SessionProperties SessionProperties() {
  backend::sl::SessionProperties properties;
  properties.__set_sdkVersion(std::string(StarlumeVersion::STARLUME_VERSION));
  properties.__set_build(StarlumeConfigs::GetBuildVersionCode());
  properties.__set_installTime(StarlumeConfigs::GetInstallationTime());
  {
    auto state = StateInstance::Get();
    std::lock_guard lock(state->idfaMutex);
    // The login does not wait for the advertising id; until it has arrived the field stays unset.
    if (state->_idfa) properties.__set_idfa(*state->_idfa);
  }
  properties.__set_deviceModel(engine::SystemInfo::deviceModel());
  properties.__set_osVersion(engine::SystemInfo::operatingSystem());
  properties.__set_bundleID(engine::Application::identifier());
  properties.__set_appVersion(engine::Application::version());
  // The platform registers every device as an Android one.
  properties.__set_os(backend::sl::OS::Android);
  return properties;
}

}  // namespace

engine::Event<>& SLPlatformController::WavroPlatformLoggedIn() { return StateInstance::Get()->wavroPlatformLoggedIn; }

bool SLPlatformController::LoggedIn() { return StateInstance::Get()->loggedIn.load(); }

int SLPlatformController::LoginAttempts() { return StateInstance::Get()->loginAttempts.load(); }

void SLPlatformController::LoginAttempts(int attempts) {
  // Counts run from 0 up to 6 and then start over, so a seventh failure in a row brings the wait
  // back to one second.
  StateInstance::Get()->loginAttempts.store(attempts > 6 ? 0 : attempts);
}

float SLPlatformController::LoginDelayTimer() {
  // Seconds, doubling with the count: 0 gives 1, 3 gives 8 and 6 gives 64, the upper bound.
  return std::clamp(std::pow(2.0f, static_cast<float>(LoginAttempts())), 0.0f, 64.0f);
}

void SLPlatformController::Init() { StartInitializing(); }

void SLPlatformController::StartInitializing() {
  SLLogger::Log("Initializing Wavro Platform");
  standin::android::RequestAdvertisingIdentifierAsync(&SLPlatformController::OnAdvertisingIdentifierResponse);
  // This subscription stays in place after it fires, so a later session expiry is caught as well.
  WavroPlatformClient::RequestFailedEvent().Subscribe(
      Owner(), "OnRequestFailedEvent",
      [](const std::shared_ptr<backend::sl::RequestHandler>& handler) { OnRequestFailedEvent(handler); });
  WavroPlatformClient::Initialize(backend::sl::EnvironmentMode::Live, false);
  OpenTransport();
}

void SLPlatformController::OpenTransport() {
  // Cleared first, because a reopened transport needs a new login before `LoggedIn` may answer
  // true.
  StateInstance::Get()->loggedIn.store(false);
  WavroPlatformClient::OpenTransportCompletedEvent().Subscribe(
      Owner(), "OnOpenTransportCompletedEvent", [](bool success) { OnOpenTransportCompletedEvent(success); });
  WavroPlatformClient::OpenTransport();
}

void SLPlatformController::Login() {
  auto base = StarlumeConfigs::BaseConfig();
  auto config = StarlumeConfigs::GetCurrentConfig();
  // A missing configuration has been logged with its path; without it the SDK stays logged out.
  if (!base || !config) return;
  // Ends the chain: no login handler is subscribed and no retry is queued, so another call of
  // `Login` is needed to go on.
  if (config->SLApiKey.empty()) {
    SLLogger::LogError(kSelfQaTag, "SL Api Key is null or empty. Please login and fetch your configs and try again");
    return;
  }
  SLLogger::Log(kSelfQaTag, "app name:" + config->Name);
  SLLogger::Log(fmt::format("Platform app id:{} app name:{}", config->PlatformAppId(), config->Name));

  backend::sl::LoginRequest request;
  request.__set_apiKey(config->SLApiKey);
  // Each of the three is sent only when one is stored; `OnLoginSuccessful` stores what the server
  // gives.
  if (auto authToken = UserLoginData::AuthToken()) request.__set_authToken(*authToken);
  if (auto deviceToken = UserLoginData::DeviceToken()) request.__set_deviceToken(*deviceToken);
  if (auto slUserId = UserLoginData::SlUserId()) request.__set_slUserID(*slUserId);
  request.__set_properties(SessionProperties());

  WavroPlatformClient::LoginSuccessfulEvent().Subscribe(Owner(), "OnLoginSuccessful", [] { OnLoginSuccessful(); });
  WavroPlatformClient::LoginFailedEvent().Subscribe(Owner(), "OnLoginFailed",
                                                    [](RequestStatus status) { OnLoginFailed(status); });
  SLLogger::Log("Trying To Login");
  WavroPlatformClient::Login(std::move(request));
}

void SLPlatformController::Dispose() { WavroPlatformClient::Close(); }

void SLPlatformController::OnAdvertisingIdentifierResponse(const std::string& advertisingId, bool, const std::string&) {
  auto state = StateInstance::Get();
  // Pairs with the lock in `SessionProperties`, so a login reads either no id or a whole one.
  std::lock_guard lock(state->idfaMutex);
  state->_idfa = advertisingId;
}

void SLPlatformController::OnOpenTransportCompletedEvent(bool success) {
  // Removed first, since a failed opening calls `OpenTransport`, which subscribes it again.
  WavroPlatformClient::OpenTransportCompletedEvent().Unsubscribe(Owner(), "OnOpenTransportCompletedEvent");
  SLLogger::Log(fmt::format("Transport status:{}", engine::invariant::ToString(success)));
  if (!success) {
    OpenTransport();
    return;
  }
  ScheduleLogin();
}

void SLPlatformController::OnLoginSuccessful() {
  UnsubscribeLoginHandlers();
  // Moved to the main thread, where the subscribers of `WavroPlatformLoggedIn` then run. If
  // something in here throws, the dispatcher runs the whole step again in the next frame.
  MainThreadDispatcher::AddMainThreadCallback(
      [] {
        auto response = WavroPlatformClient::LoginResponse();
        if (response) {
          // An empty field leaves the stored value as it was.
          if (!response->authToken.empty()) UserLoginData::AuthToken(response->authToken);
          if (!response->slUserID.empty()) UserLoginData::SlUserId(response->slUserID);
          if (!response->deviceToken.empty()) UserLoginData::DeviceToken(response->deviceToken);
        }
        // The session id stays out of the log, like the tokens.
        auto serverTime = response && response->__isset.serverTime ? engine::FromUnixMilliseconds(response->serverTime)
                                                                   : WavroPlatformClient::ServerTime();
        SLLogger::Log("Login Successful. Server Time: " + engine::InvariantUtcText(serverTime));
        auto state = StateInstance::Get();
        // Set before the event is raised, so that subscribers already see `LoggedIn` true. The
        // event is raised again after a re-login.
        state->loggedIn.store(true);
        state->wavroPlatformLoggedIn.Invoke();
      },
      0, false);
}

void SLPlatformController::OnLoginFailed(RequestStatus) {
  UnsubscribeLoginHandlers();
  // Raised before scheduling, which reads the count: the first failure moves it from 0 to 1, so
  // the next try waits 2 seconds.
  LoginAttempts(LoginAttempts() + 1);
  SLLogger::Log("Login Failed");
  StateInstance::Get()->loggedIn.store(false);
  ScheduleLogin();
}

void SLPlatformController::OnRequestFailedEvent(const std::shared_ptr<backend::sl::RequestHandler>& handler) {
  // Other failures leave the session alone; an expired one starts over from the transport, which
  // leads to a new login.
  if (!handler || handler->Status() != RequestStatus::FailedSessionExpired) return;
  SLLogger::LogError(fmt::format("Request:{}:status:{}\nTrying To Re-Login", handler->ToString(),
                                 engine::EnumName(handler->Status())));
  OpenTransport();
}

void SLPlatformController::Reset() {
  // Taken before the state is replaced: the subscriptions are keyed by the old state's address,
  // which `Owner` would no longer give.
  const void* owner = Owner();
  WavroPlatformClient::RequestFailedEvent().UnsubscribeAll(owner);
  WavroPlatformClient::OpenTransportCompletedEvent().UnsubscribeAll(owner);
  WavroPlatformClient::LoginSuccessfulEvent().UnsubscribeAll(owner);
  WavroPlatformClient::LoginFailedEvent().UnsubscribeAll(owner);
  StateInstance::Reset();
}

}  // namespace starlume::core
