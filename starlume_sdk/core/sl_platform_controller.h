#pragma once

#include <memory>
#include <optional>
#include <string>

#include "backend/sl/wavro_platform_client.h"
#include "engine/event.h"

namespace starlume::core {

// The web3 SDK's login to the platform service SL: it starts the SL client, opens its transport, logs in
// with the application's API key, the stored tokens and the session properties, retries a failed login
// after 1, 2, 4 ... 64 s (then 1 s again), logs in again when a request finds its session expired, and
// announces every successful login on the main thread. The client's events arrive on its worker threads;
// the login itself, the stored tokens and the announcement happen on the main thread.
class SLPlatformController {
 public:
  using RequestStatus = backend::sl::RequestStatus;

  // Raised on the main thread after every successful login.
  static engine::Event<>& WavroPlatformLoggedIn();
  // From a successful login until the next transport opening or failed login.
  static bool LoggedIn();
  static int LoginAttempts();
  // A value above 6 stores 0.
  static void LoginAttempts(int attempts);
  // The wait before the next login, in seconds: 2 to the power of the attempts, at most 64.
  static float LoginDelayTimer();

  // The load-time entry point, after the first scene has loaded.
  static void Init();
  static void StartInitializing();
  // Safe from any thread.
  static void OpenTransport();
  // Main thread.
  static void Login();
  // Closes the SL client.
  static void Dispose();

  static void OnAdvertisingIdentifierResponse(const std::string& advertisingId, bool trackingEnabled,
                                              const std::string& errormsg);
  static void OnOpenTransportCompletedEvent(bool success);
  static void OnLoginSuccessful();
  static void OnLoginFailed(RequestStatus status);
  static void OnRequestFailedEvent(const std::shared_ptr<backend::sl::RequestHandler>& handler);

  // Forgets everything and drops every subscriber and subscription (tests).
  static void Reset();
};

}  // namespace starlume::core
