/*
 * Carries one request through its statuses and settles the race between its answer and its
 * time-out. StartTimeout begins a send with a new cancellation source, WaitingForAnswer and a
 * timer; the send then ends through SetRequestStatus or through OnTimeOut, which also cancels the
 * call. Both routes meet in SetRequestStatusLocked under one recursive mutex.
 */
#include "backend/runtime/request_handler.h"

#include "backend/runtime/request_runtime.h"
#include "engine/clock.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"

namespace backend::runtime {
namespace {

const char* StatusLineFormat(RequestStatus status) {
  switch (status) {
    case RequestStatus::ReadyToSend: return " is ready to be sent at: ";
    case RequestStatus::WaitingForAnswer: return " is waiting for answer at: ";
    case RequestStatus::SuccessCompleted: return " is completed successfully at: ";
    case RequestStatus::FailedTimeOut: return " is timed out at: ";
    case RequestStatus::FailedInvalidData: return " is failed with invalid data at: ";
    case RequestStatus::FailedUnknown: return " is failed for unknown reason at: ";
    case RequestStatus::FailedSessionExpired: return " is failed because session was expired: ";
  }
  // A value outside the enum gets no text; SetRequestStatusLocked then writes no line but still
  // stores the status.
  return nullptr;
}

}  // namespace

RequestStatus StatusForErrorCode(std::int32_t code) {
  switch (code) {
    case 2: return RequestStatus::FailedSessionExpired;
    case 3:
    case 4: return RequestStatus::FailedInvalidData;
    default: return RequestStatus::FailedUnknown;
  }
}

RequestHandler::RequestHandler(std::string typeName, const std::shared_ptr<RequestRuntime>& runtime,
                               std::string requestType)
    : typeName_(std::move(typeName)),
      runtime_(runtime),
      requestType_(std::move(requestType)),
      requestId_(engine::Guid::NewGuid()) {
  // The field already holds this status; the call is made for its console line.
  SetRequestStatus(RequestStatus::ReadyToSend);
}

RequestHandler::~RequestHandler() {
  if (timeOutCancellation_) timeOutCancellation_->Stop();
}

RequestStatus RequestHandler::Status() const { return status_.load(); }

std::stop_token RequestHandler::CancellationToken() const {
  std::lock_guard lock(mutex_);
  return cancellationTokenSource_.get_token();
}

void RequestHandler::StartTimeout() {
  auto runtime = Runtime();
  auto timeout = runtime ? runtime->Timing().requestTimeout : RuntimeTiming{}.requestTimeout;
  StartTimeout(static_cast<int>(timeout.count()));
}

void RequestHandler::StartTimeout(int durationMs) {
  std::unique_lock lock(mutex_);
  // A stop source cannot be rearmed once stopped, so each send needs its own. Tokens taken earlier
  // stay tied to the old source, so CancellationToken must be read after this.
  cancellationTokenSource_ = std::stop_source();
  SetRequestStatusLocked(RequestStatus::WaitingForAnswer, lock);
  // A timer still running stays in charge.
  if (timeOutTask_ && !timeOutTask_->Finished()) return;
  // The timer holds no ownership: a handler destroyed before it fires is simply not found.
  std::weak_ptr<RequestHandler> self = weak_from_this();
  // A timer that fires at once waits for this lock, so it finds itself armed.
  timeOutTask_ =
      TimerQueue::Start(std::chrono::milliseconds(durationMs), [self](const std::shared_ptr<TimerQueue::Timer>& timer) {
        if (auto handler = self.lock()) handler->OnTimeOut(timer);
      });
  timeOutCancellation_ = timeOutTask_;
}

void RequestHandler::OnTimeOut(const std::shared_ptr<TimerQueue::Timer>& timer) {
  std::unique_lock lock(mutex_);
  // Stopped or forgotten meanwhile: the send has its status.
  if (timeOutCancellation_ != timer || status_.load() != RequestStatus::WaitingForAnswer) return;
  SetRequestStatusLocked(RequestStatus::FailedTimeOut, lock);
}

void RequestHandler::SetRequestStatus(RequestStatus status) {
  std::unique_lock lock(mutex_);
  SetRequestStatusLocked(status, lock);
}

// The unused lock parameter makes callers show that they hold the mutex.
void RequestHandler::SetRequestStatusLocked(RequestStatus status, std::unique_lock<std::recursive_mutex>&) {
  if (const char* format = StatusLineFormat(status)) {
    auto runtime = Runtime();
    auto now = runtime ? runtime->ServerTime() : engine::Clock::UtcNow();
    engine::Console::WriteLine(typeName_ + format + engine::invariant::ToString(engine::ToUnixMilliseconds(now)));
  }
  switch (status) {
    case RequestStatus::ReadyToSend:
    case RequestStatus::WaitingForAnswer: break;
    case RequestStatus::FailedTimeOut:
      // The timer has fired, so it is forgotten, not stopped. CancelRequest locks the mutex again
      // on this thread, which is why it is recursive.
      timeOutCancellation_.reset();
      CancelRequest();
      break;
    default:
      if (timeOutCancellation_) timeOutCancellation_->Stop();
      break;
  }
  // Stored last: Status reads without the lock, so a thread that sees FailedTimeOut knows the
  // call's cancellation was already requested.
  status_.store(status);
}

void RequestHandler::CancelRequest() {
  std::lock_guard lock(mutex_);
  engine::Console::WriteLine("Request Cancelled");
  cancellationTokenSource_.request_stop();
}

}  // namespace backend::runtime
