/*
 * Works two request queues on two threads. The main loop sends its head request once, reports the
 * outcome and drops it. The session loop runs only while logged in and takes one step per round by
 * the head's status, keeping a request at the head for another try unless it succeeded or had
 * invalid data. CompleteLogin opens that gate and starts the session loop. Close only asks the
 * loops to stop, while Shutdown also bars new ones and joins both.
 */
#include "backend/runtime/request_runtime.h"

#include <algorithm>

#include "backend/runtime/client_utils.h"
#include "engine/invariant.h"
#include "engine/log.h"

namespace backend::runtime {

void RuntimeEvents::Clear() {
  RequestSucceededEvent.Clear();
  RequestFailedEvent.Clear();
  LoginSuccessfulEvent.Clear();
  LoginFailedEvent.Clear();
  OpenTransportCompletedEvent.Clear();
}

void WriteSubscriberError(const char* what) {
  engine::Console::WriteLine(std::string("An event subscriber failed: ") + what);
}

RequestRuntime::RequestRuntime(RuntimeEvents& events, RuntimeTiming timing)
    : events_(events), timing_(std::move(timing)) {}

// The loops use this object through a plain pointer, so they must end before its members go. After
// an earlier Shutdown the thread handles are empty and nothing is left to join.
RequestRuntime::~RequestRuntime() { Shutdown(); }

std::chrono::system_clock::duration RequestRuntime::DeltaTimeWithServer() const {
  return std::chrono::system_clock::duration(deltaTimeWithServer_.load());
}

engine::UtcTime RequestRuntime::ServerTime() const {
  // Saturates: a server time at the edge of the clock's range stays there as time goes on.
  std::chrono::system_clock::duration::rep ticks = 0;
  auto now = engine::Clock::UtcNow().time_since_epoch().count();
  auto delta = DeltaTimeWithServer().count();
  // Subtracting a positive difference can only overflow downwards and a negative one only upwards,
  // so the sign picks the limit.
  if (__builtin_sub_overflow(now, delta, &ticks)) return delta > 0 ? engine::UtcTime::min() : engine::UtcTime::max();
  return engine::UtcTime{std::chrono::system_clock::duration{ticks}};
}

void RequestRuntime::AddToRequestQueue(std::shared_ptr<RequestHandler> handler) {
  requestQueue_.Add(std::move(handler));
}

void RequestRuntime::StartMainLoop() {
  std::lock_guard lock(loopMutex_);
  if (shutDown_ || mainLoopRegistered_.load()) return;
  // A halted loop may still be clearing its flags.
  if (mainRequestHandler_.joinable()) mainRequestHandler_.join();
  // Set before the thread exists, so a second call made before the first round finds the loop
  // registered.
  mainLoopRegistered_.store(true);
  mainRequestHandler_ = std::jthread([this](std::stop_token stop) { MainLoop(std::move(stop)); });
}

void RequestRuntime::StartQueueExecution() {
  std::lock_guard lock(loopMutex_);
  if (shutDown_ || queueExecutionRunning_.load()) return;
  if (queueExecutionTask_.joinable()) queueExecutionTask_.join();
  queueExecutionRunning_.store(true);
  queueExecutionTask_ = std::jthread([this](std::stop_token stop) { QueueExecutor(std::move(stop)); });
  engine::Console::WriteLine("Queue Execution Started.");
}

void RequestRuntime::Wait(Pause pause, std::chrono::milliseconds duration, const std::stop_token& stop) {
  if (timing_.wait) {
    timing_.wait(pause, duration, stop);
    return;
  }
  std::unique_lock lock(sleepMutex_);
  // The predicate is never true, so a spurious wake-up goes back to sleep; only the elapsed
  // duration or a stop request ends the wait.
  sleepWake_.wait_for(lock, stop, duration, [] { return false; });
}

void RequestRuntime::MainLoop(std::stop_token stop) {
  while (true) {
    // Checked only between requests: a stop that comes during a send still lets that request raise
    // its event and leave the queue.
    if (stop.stop_requested()) {
      engine::Console::WriteLine("Main Loop Canceled!");
      mainLoopRegistered_.store(false);
      engine::Console::WriteLine("Main Loop Halted!");
      initialized_.store(false);
      loggedIn_.store(false);
      return;
    }
    if (auto head = mainRequestQueue_.Head()) {
      head->SendRequest();
      switch (head->Status()) {
        case RequestStatus::FailedSessionExpired:
        case RequestStatus::FailedInvalidData:
        case RequestStatus::FailedTimeOut:
        case RequestStatus::FailedUnknown: Raise(events_.RequestFailedEvent, head); break;
        case RequestStatus::SuccessCompleted: Raise(events_.RequestSucceededEvent, head); break;
        default: break;
      }
      // Removed whatever its status, so this loop never retries. Until here the request counts as
      // queued, also for an AddToMainQueue call from a subscriber.
      mainRequestQueue_.RemoveHead(head);
    }
    Wait(Pause::MainRound, timing_.pollInterval, stop);
  }
}

void RequestRuntime::QueueExecutor(std::stop_token stop) {
  // Set by a failure and cleared once its back-off is waited out, so each failure costs one pause
  // while the attempt counter keeps growing.
  bool applyTimeout = false;
  while (true) {
    // Waiting comes first so that no `continue` below can turn into a busy loop.
    Wait(Pause::SessionRound, timing_.pollInterval, stop);
    if (stop.stop_requested()) {
      queueExecutionRunning_.store(false);
      return;
    }
    if (!loggedIn_.load()) continue;
    if (requestQueue_.Count() == 0) continue;
    if (applyTimeout && failedQueueExecutionAttempts_.load() > 0) {
      // The pause doubles up to a cap: attempts 1, 2, 3, 4 wait 1, 2, 4, 8 seconds, and from the
      // fifth on 16.
      auto exponent = std::min(failedQueueExecutionAttempts_.load() - 1, 4);
      Wait(Pause::Backoff, std::chrono::seconds(1 << exponent), stop);
      applyTimeout = false;
      // A loop stopped during the wait sends nothing more.
      if (stop.stop_requested()) continue;
    }
    auto head = requestQueue_.Head();
    if (!head) continue;
    switch (head->Status()) {
      // The status was read before the send, so its result is handled in a later round.
      case RequestStatus::ReadyToSend: head->SendRequest(); break;
      case RequestStatus::WaitingForAnswer: break;
      case RequestStatus::SuccessCompleted:
        // The next failure starts again at a pause of one second.
        failedQueueExecutionAttempts_.store(0);
        engine::Console::WriteLine("Request Completed Successfully");
        requestQueue_.RemoveHead(head);
        Raise(events_.RequestSucceededEvent, head);
        break;
      case RequestStatus::FailedTimeOut:
        engine::Console::WriteLine("Request Time out");
        // Raised before the reset below, so a subscriber still reads the failure from the handler.
        // A time-out leaves the attempt counter alone and sets no back-off.
        Raise(events_.RequestFailedEvent, head);
        head->SetRequestStatus(RequestStatus::ReadyToSend);
        break;
      case RequestStatus::FailedInvalidData:
        engine::Console::WriteLine("Request Failed Due To Invalid Data");
        requestQueue_.RemoveHead(head);
        Raise(events_.RequestFailedEvent, head);
        break;
      case RequestStatus::FailedUnknown:
        engine::Console::WriteLine("Request Failed Due To Unknown Error");
        failedQueueExecutionAttempts_.fetch_add(1);
        applyTimeout = true;
        Raise(events_.RequestFailedEvent, head);
        head->SetRequestStatus(RequestStatus::ReadyToSend);
        break;
      case RequestStatus::FailedSessionExpired:
        engine::Console::WriteLine("Request Failed Due To Expired Session");
        failedQueueExecutionAttempts_.fetch_add(1);
        applyTimeout = true;
        Raise(events_.RequestFailedEvent, head);
        head->SetRequestStatus(RequestStatus::ReadyToSend);
        // Holds the queue until CompleteLogin sets the flag again. The request stays at the head,
        // and its back-off is still due after the new login.
        loggedIn_.store(false);
        break;
    }
  }
}

void RequestRuntime::CompleteLogin(RequestStatus status, std::optional<std::int64_t> serverTimeMs) {
  if (status != RequestStatus::SuccessCompleted) {
    engine::Console::WriteLine("Logged In Failed");
    Raise(events_.LoginFailedEvent, status);
    return;
  }
  loggedIn_.store(true);
  engine::Console::WriteLine("Logged In Completed");
  // The flag is already set for subscribers, but ServerTime still uses the previous correction,
  // which changes further down.
  Raise(events_.LoginSuccessfulEvent);
  StartQueueExecution();
  // An answer without the service's time keeps the correction there was.
  if (!serverTimeMs) return;
  // A time the clock cannot hold, or whose distance from now it cannot, is a malformed answer.
  auto serverTime = engine::CheckedFromUnixMilliseconds(*serverTimeMs);
  std::chrono::system_clock::duration::rep ticks = 0;
  // Device time minus service time: a device at 10,000 ms and an answer of 7,000 ms give +3,000
  // ms, which ServerTime later subtracts.
  if (!serverTime || __builtin_sub_overflow(engine::Clock::UtcNow().time_since_epoch().count(),
                                            serverTime->time_since_epoch().count(), &ticks)) {
    engine::Log::Error("The login answer's server time " + engine::invariant::ToString(*serverTimeMs) +
                       " is out of range; the time correction stays as it was");
    return;
  }
  std::chrono::system_clock::duration delta{ticks};
  deltaTimeWithServer_.store(delta.count());
  engine::Console::WriteLine("Server Time: " + LongDateText(*serverTime) + " " + LongTimeText(*serverTime));
  engine::Console::WriteLine("Delta Time: " + TimeSpanText(delta));
}

void RequestRuntime::Close() {
  {
    std::lock_guard lock(loopMutex_);
    // Only a request to stop: the handles stay joinable, and the next start or Shutdown joins
    // them.
    if (queueExecutionTask_.joinable()) queueExecutionTask_.request_stop();
    if (mainRequestHandler_.joinable()) mainRequestHandler_.request_stop();
  }
  if (!DisposeServiceClient()) engine::Console::WriteLine(CloseErrorLine());
  engine::Console::WriteLine("Client is disconnected");
}

void RequestRuntime::Shutdown() {
  std::jthread main;
  std::jthread queue;
  {
    std::lock_guard lock(loopMutex_);
    shutDown_ = true;
    // Moved out so that the joins happen without the lock. A loop thread that reaches
    // StartQueueExecution can then take it, see `shutDown_` and return; joining under the lock
    // would deadlock.
    main = std::move(mainRequestHandler_);
    queue = std::move(queueExecutionTask_);
  }
  main.request_stop();
  queue.request_stop();
  // Without this, the joins would have to wait for calls in flight to end by themselves.
  shutdownSource_.request_stop();
  // Both threads are joined here, as `main` and `queue` go.
}

}  // namespace backend::runtime
