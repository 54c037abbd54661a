#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "backend/runtime/timer_queue.h"
#include "engine/enum_names.h"

namespace backend::runtime {

class RequestRuntime;

// One queued request of a backend client. Every status change writes its status line to the console
// with the client's server time; a send arms a time-out that cancels the call in flight. The text of a
// handler is its full type name, which names the client it belongs to.
class RequestHandler : public std::enable_shared_from_this<RequestHandler> {
 public:
  enum class RequestStatus : std::int32_t {
    ReadyToSend = 0,
    WaitingForAnswer = 1,
    SuccessCompleted = 2,
    FailedTimeOut = 3,
    FailedInvalidData = 4,
    FailedUnknown = 5,
    FailedSessionExpired = 6,
  };

  virtual ~RequestHandler();
  RequestHandler(const RequestHandler&) = delete;
  RequestHandler& operator=(const RequestHandler&) = delete;

  RequestStatus Status() const;
  const std::string& RequestType() const { return requestType_; }
  const std::string& RequestId() const { return requestId_; }
  const std::string& ToString() const { return typeName_; }
  // The token of the current send's cancellation source.
  std::stop_token CancellationToken() const;

  // One send; returns when the request has its final status for this send. Never fails.
  virtual void SendRequest() {}
  // Called once at the end of every send that was not skipped.
  virtual void OnRequestCompletedCallback(RequestStatus status) = 0;
  // Arms the time-out of a send: a fresh cancellation source, `WaitingForAnswer`, and a timer unless
  // the previous one is still running.
  virtual void StartTimeout(int durationMs);
  // The client's default request time-out.
  void StartTimeout();

  void SetRequestStatus(RequestStatus status);
  // Cancels the call in flight.
  void CancelRequest();

 protected:
  RequestHandler(std::string typeName, const std::shared_ptr<RequestRuntime>& runtime, std::string requestType = {});

  std::shared_ptr<RequestRuntime> Runtime() const { return runtime_.lock(); }

 private:
  void SetRequestStatusLocked(RequestStatus status, std::unique_lock<std::recursive_mutex>& lock);
  void OnTimeOut(const std::shared_ptr<TimerQueue::Timer>& timer);

  std::string typeName_;
  std::weak_ptr<RequestRuntime> runtime_;
  std::string requestType_;
  std::string requestId_;

  // Status changes, the cancellation source and the timer are changed under this lock, so that a
  // time-out and an answer never both win.
  mutable std::recursive_mutex mutex_;
  std::atomic<RequestStatus> status_{RequestStatus::ReadyToSend};
  std::stop_source cancellationTokenSource_;
  std::shared_ptr<TimerQueue::Timer> timeOutTask_;
  std::shared_ptr<TimerQueue::Timer> timeOutCancellation_;
};

using RequestStatus = RequestHandler::RequestStatus;

// The status a service's declared error code calls for: 2 an expired session, 3 and 4 invalid data,
// anything else an unknown failure.
RequestStatus StatusForErrorCode(std::int32_t code);

}  // namespace backend::runtime

template <>
struct engine::EnumNames<backend::runtime::RequestHandler::RequestStatus> {
  static constexpr std::array<std::string_view, 7> names{"ReadyToSend",         "WaitingForAnswer",  "SuccessCompleted",
                                                         "FailedTimeOut",       "FailedInvalidData", "FailedUnknown",
                                                         "FailedSessionExpired"};
};
