#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "backend/runtime/handler_queue.h"
#include "backend/runtime/http_transport.h"
#include "backend/runtime/request_handler.h"
#include "engine/clock.h"
#include "engine/event.h"

namespace backend::runtime {

// The pauses of the loops: the sleep that starts every round of each loop, and the session loop's
// back-off after a failure.
enum class Pause { MainRound, SessionRound, Backoff };

// How long the loops and the requests wait. The defaults are the clients' own; tests shorten them.
struct RuntimeTiming {
  // Each round of both loops starts with this sleep.
  std::chrono::milliseconds pollInterval{100};
  // The time-out of every request but those that name their own.
  std::chrono::milliseconds requestTimeout{30000};
  // The consent-applicability request of the Kelto client.
  std::chrono::milliseconds consentApplicabilityTimeout{10000};
  // Waits out one pause, returning early when `stop` is requested. Empty: a real wait. Tests count
  // the rounds and record the back-offs, which they pass at once.
  std::function<void(Pause pause, std::chrono::milliseconds duration, const std::stop_token& stop)> wait;
};

// What one client instance is made with.
struct ClientSettings {
  // The live host of the service; the asset "Backend/Kelto" or "Backend/SL" when empty.
  std::string domain;
  HttpTransportSettings transport;
  RuntimeTiming timing;
};

using OnRequestSucceeded = std::function<void(const std::shared_ptr<RequestHandler>& handler)>;
using OnRequestFailed = std::function<void(const std::shared_ptr<RequestHandler>& handler)>;
using OnLoginSuccessful = std::function<void()>;
using OnLoginFailed = std::function<void(RequestStatus status)>;
using OpenTransportCompletedCallback = std::function<void(bool success)>;

// The events every client raises, all on its worker threads. They outlive the client instances, so
// subscribers stay when a test replaces an instance.
struct RuntimeEvents {
  engine::Event<const std::shared_ptr<RequestHandler>&> RequestSucceededEvent;
  engine::Event<const std::shared_ptr<RequestHandler>&> RequestFailedEvent;
  engine::Event<> LoginSuccessfulEvent;
  engine::Event<RequestStatus> LoginFailedEvent;
  engine::Event<bool> OpenTransportCompletedEvent;

  void Clear();
};

// Raises `event` when it has subscribers; an error a subscriber throws is written to the console and
// goes no further.
template <class... Params, class... Args>
void Raise(const engine::Event<Params...>& event, Args&&... args);

// The request-queue runtime of one backend client: the main queue, worked once per request by the
// main loop, and the session queue, worked by the session loop while logged in, with retries and
// back-off; login bookkeeping, the server-time correction and shut-down. The service calls belong to
// the handlers and to `ServiceRuntime`, which adds the service client.
class RequestRuntime : public std::enable_shared_from_this<RequestRuntime> {
 public:
  RequestRuntime(RuntimeEvents& events, RuntimeTiming timing);
  virtual ~RequestRuntime();
  RequestRuntime(const RequestRuntime&) = delete;
  RequestRuntime& operator=(const RequestRuntime&) = delete;

  HandlerQueue& MainRequestQueue() { return mainRequestQueue_; }
  HandlerQueue& RequestQueue() { return requestQueue_; }
  RuntimeEvents& Events() const { return events_; }
  const RuntimeTiming& Timing() const { return timing_; }

  bool Initialized() const { return initialized_.load(); }
  void Initialized(bool initialized) { initialized_.store(initialized); }
  bool LoggedIn() const { return loggedIn_.load(); }
  bool DebugMode() const { return debugMode_.load(); }
  int FailedQueueExecutionAttempts() const { return failedQueueExecutionAttempts_.load(); }
  // Device UTC time minus the service's, fixed at each successful login.
  std::chrono::system_clock::duration DeltaTimeWithServer() const;
  // Device UTC time corrected by the difference measured at the last successful login.
  engine::UtcTime ServerTime() const;

  // A main loop is registered (from its start until it halts).
  bool MainLoopRunning() const { return mainLoopRegistered_.load(); }
  bool QueueExecutionRunning() const { return queueExecutionRunning_.load(); }

  // True while a login call is in flight.
  std::atomic<bool>& WaitingForLogin() { return waitingForLogin_; }

  // Adds `handler` to the tail of the main queue; with `unlessQueued`, not when a handler of exactly
  // its type is queued already. Returns whether it was added.
  template <class T, class Make>
  bool AddToMainQueue(Make make, bool unlessQueued);
  void AddToRequestQueue(std::shared_ptr<RequestHandler> handler);

  // Login completion: the logged-in flag, the session loop and the server-time correction (changed
  // only when the answer carries the service's time).
  void CompleteLogin(RequestStatus status, std::optional<std::int64_t> serverTimeMs);

  // Stops both loops (each at its next check) and disposes the service client.
  void Close();
  // Close, cancel the calls in flight and wait for both loops to end. A replaced instance goes this
  // way; the runtime's owner calls it before letting go. Not from the loops' own threads.
  void Shutdown();
  // Cancels every call once `Shutdown` has begun.
  std::stop_token ShutdownToken() const { return shutdownSource_.get_token(); }

 protected:
  void SetDebugMode(bool debugMode) { debugMode_.store(debugMode); }
  // Starts the main loop unless one is registered.
  void StartMainLoop();
  // Disposes and forgets the service client; false when disposing failed (the reference is kept).
  virtual bool DisposeServiceClient() = 0;
  virtual const char* CloseErrorLine() const = 0;

 private:
  void MainLoop(std::stop_token stop);
  void QueueExecutor(std::stop_token stop);
  void StartQueueExecution();
  void Wait(Pause pause, std::chrono::milliseconds duration, const std::stop_token& stop);

  RuntimeEvents& events_;
  RuntimeTiming timing_;

  HandlerQueue mainRequestQueue_;
  HandlerQueue requestQueue_;

  std::atomic<bool> initialized_{false};
  std::atomic<bool> loggedIn_{false};
  std::atomic<bool> debugMode_{false};
  std::atomic<bool> waitingForLogin_{false};
  std::atomic<int> failedQueueExecutionAttempts_{0};
  std::atomic<std::chrono::system_clock::rep> deltaTimeWithServer_{0};

  std::mutex loopMutex_;
  std::jthread mainRequestHandler_;
  std::jthread queueExecutionTask_;
  std::atomic<bool> mainLoopRegistered_{false};
  std::atomic<bool> queueExecutionRunning_{false};
  bool shutDown_ = false;

  std::stop_source shutdownSource_;

  std::mutex sleepMutex_;
  std::condition_variable_any sleepWake_;
};

void WriteSubscriberError(const char* what);

template <class... Params, class... Args>
void Raise(const engine::Event<Params...>& event, Args&&... args) {
  if (!event.HasSubscribers()) return;
  try {
    event.Invoke(std::forward<Args>(args)...);
  } catch (const std::exception& error) {
    WriteSubscriberError(error.what());
  } catch (...) {
    WriteSubscriberError("unknown error");
  }
}

template <class T, class Make>
bool RequestRuntime::AddToMainQueue(Make make, bool unlessQueued) {
  auto lock = mainRequestQueue_.Lock();
  if (unlessQueued && HasElementOfType<T>(mainRequestQueue_)) return false;
  mainRequestQueue_.Add(make());
  return true;
}

}  // namespace backend::runtime
