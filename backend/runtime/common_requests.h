#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "backend/runtime/client_utils.h"
#include "backend/runtime/service_runtime.h"
#include "engine/invariant.h"
#include "engine/log.h"

// The requests both clients have: open transport, login and one batch of analytics events; and the
// batching of analytics events on the session queue.
namespace backend::runtime {

// A handler of one client: its type name in the client's namespace, and the client's calls.
template <class Traits>
class ServiceRequestHandler : public RequestHandler {
 public:
  using Runtime = ServiceRuntime<Traits>;
  using Client = typename Traits::Client;
  using Error = typename Traits::Error;

 protected:
  ServiceRequestHandler(const char* name, const std::shared_ptr<Runtime>& runtime, std::string requestType = {})
      : RequestHandler(std::string(Traits::kHandlerNamespace) + name, runtime, std::move(requestType)) {}

  std::shared_ptr<Runtime> TypedRuntime() const { return std::static_pointer_cast<Runtime>(RequestHandler::Runtime()); }

  // `call(client, token)` with this send's token.
  template <class Call>
  auto Invoke(Call call) {
    using Outcome = decltype(call(std::declval<Client&>(), std::stop_token{}));
    auto runtime = TypedRuntime();
    if (!runtime) return NoServiceClient<Outcome>();
    return runtime->Invoke(CancellationToken(), std::move(call));
  }

  // The status a failed call calls for, then its line: `serviceLine` for the service's declared
  // error, `otherLine` for any other failure.
  template <class Outcome, class ServiceLine, class OtherLine>
  void SetFailure(const Outcome& outcome, ServiceLine serviceLine, OtherLine otherLine) {
    if (const auto* error = outcome.serviceError()) {
      SetRequestStatus(StatusForErrorCode(error->code));
      engine::Console::WriteLine(serviceLine(*error));
    } else {
      SetRequestStatus(RequestStatus::FailedUnknown);
      engine::Console::WriteLine(otherLine(*outcome.error()));
    }
  }
};

template <class Traits>
class OpenTransportRequestHandler final : public ServiceRequestHandler<Traits> {
 public:
  explicit OpenTransportRequestHandler(const std::shared_ptr<ServiceRuntime<Traits>>& runtime)
      : ServiceRequestHandler<Traits>("OpenTransportRequestHandler", runtime) {}

  void SendRequest() override {
    this->StartTimeout();
    auto status = this->Invoke([](auto& client, std::stop_token token) { return client.OpenTransport(token); });
    if (status) {
      engine::Console::WriteLine("Open Transport Request Success");
      this->SetRequestStatus(RequestStatus::SuccessCompleted);
    } else {
      this->SetRequestStatus(RequestStatus::FailedUnknown);
      engine::Console::WriteLine("Open Transport Request Failed. Exception:" + status.error());
    }
    OnRequestCompletedCallback(this->Status());
  }

  void OnRequestCompletedCallback(RequestStatus status) override {
    bool success = status == RequestStatus::SuccessCompleted;
    auto runtime = this->TypedRuntime();
    if (success) {
      engine::Console::WriteLine("Platform Core Initialized");
      if (runtime) runtime->Initialized(true);
    } else {
      engine::Console::WriteLine("Platform Core Initialization failed.");
    }
    engine::Console::WriteLine("OnRequestCompletedCallback is called with " +
                               std::string(engine::invariant::ToString(success)));
    if (runtime) Raise(runtime->Events().OpenTransportCompletedEvent, success);
  }
};

template <class Traits>
class LoginRequestHandler final : public ServiceRequestHandler<Traits> {
 public:
  using LoginRequest = typename Traits::LoginRequest;

  LoginRequestHandler(const std::shared_ptr<ServiceRuntime<Traits>>& runtime, LoginRequest request)
      : ServiceRequestHandler<Traits>("LoginRequestHandler", runtime), request_(std::move(request)) {}

  const LoginRequest& request() const { return request_; }

  void SendRequest() override {
    auto runtime = this->TypedRuntime();
    if (!runtime) return;
    auto& waitingForLogin = runtime->WaitingForLogin();
    if (waitingForLogin.load()) {
      engine::Console::WriteLine("[LOGIN] Another login attempt in progress, skipping.");
      return;
    }
    engine::Console::WriteLine("[LOGIN] Attempting Login.");
    waitingForLogin.store(true);
    this->StartTimeout();
    auto outcome = this->Invoke([this](auto& client, std::stop_token token) { return client.login(request_, token); });
    if (outcome.ok()) {
      runtime->LoginResponse(std::move(outcome).value());
      auto response = runtime->LoginResponse();
      // The session id and the tokens stay out of the line.
      engine::Console::WriteLine("[LOGIN] Login succeeded. User id: " + Traits::UserId(*response) +
                                 ", new user: " + std::string(engine::invariant::ToString(response->newUser)));
      this->SetRequestStatus(RequestStatus::SuccessCompleted);
    } else {
      this->SetFailure(
          outcome,
          [](const auto& error) {
            return std::string("[LOGIN] Login Failed with ") + Traits::kErrorName + ": " + Traits::Text(error);
          },
          [](const CallError& error) {
            return "[LOGIN] Login Failed with unknown error. Exception: " + error.ToString();
          });
    }
    waitingForLogin.store(false);
    OnRequestCompletedCallback(this->Status());
  }

  void OnRequestCompletedCallback(RequestStatus status) override {
    if (auto runtime = this->TypedRuntime()) runtime->OnLoginRequestCompleted(status);
  }

 private:
  LoginRequest request_;
};

// One batch of analytics events, sent with `trackEvents`. Its events grow only while it waits in the
// session queue to be sent; its send starts under the queue's lock, so what goes on the wire is the
// whole batch.
template <class Traits>
class TrackAnalyticsEventsRequestHandler final : public ServiceRequestHandler<Traits> {
 public:
  using AnalyticsEvent = typename Traits::AnalyticsEvent;
  static constexpr const char* kRequestType = "TrackAnalyticsEvent";

  TrackAnalyticsEventsRequestHandler(const std::shared_ptr<ServiceRuntime<Traits>>& runtime,
                                     std::vector<AnalyticsEvent> analyticsEvents)
      : ServiceRequestHandler<Traits>("TrackAnalyticsEventsRequestHandler", runtime, kRequestType),
        analyticsEvents_(std::move(analyticsEvents)) {}

  // The batch's events now.
  std::vector<AnalyticsEvent> AnalyticsEvents() const {
    auto runtime = this->TypedRuntime();
    if (!runtime) return analyticsEvents_;
    auto lock = runtime->RequestQueue().Lock();
    return analyticsEvents_;
  }

  void SendRequest() override {
    auto runtime = this->TypedRuntime();
    if (!runtime) return;
    std::size_t count = 0;
    {
      // From here on no top-up reaches this batch.
      auto lock = runtime->RequestQueue().Lock();
      count = runtime->KeepWithinBatchSize(*this);
      this->StartTimeout();
    }
    engine::Console::WriteLine("[TRACK ANALYTICS EVENTS] Sending a batch of " + engine::invariant::ToString(count) +
                               " analytics events.");
    auto sessionId = runtime->SessionId();
    auto outcome = this->Invoke(
        [&](auto& client, std::stop_token token) { return client.trackEvents(sessionId, analyticsEvents_, token); });
    if (outcome.ok() && outcome.value()) {
      this->SetRequestStatus(RequestStatus::SuccessCompleted);
      engine::Console::WriteLine("Track Request Success");
    } else if (outcome.ok()) {
      this->SetRequestStatus(RequestStatus::FailedUnknown);
      engine::Console::WriteLine("Track Request Failed");
    } else {
      this->SetFailure(
          outcome, [](const auto& error) { return "Track Failed with " + Traits::Text(error); },
          [](const CallError& error) {
            return "[TRACK ANALYTICS EVENTS] Failed with unknown reason. Exception: " + error.message() +
                   ", ToString: " + error.ToString();
          });
    }
    OnRequestCompletedCallback(this->Status());
  }

  void OnRequestCompletedCallback(RequestStatus status) override {
    std::string text = "[TrackAnalyticsEvent Result] [";
    text += status == RequestStatus::SuccessCompleted ? "SUCCESS" : "FAIL";
    text += "]";
    for (const auto& event : analyticsEvents_) text += "[TrackAnalyticsEvent Result] " + ToPrettyString(event) + "\n";
    engine::Console::WriteLine(text);
  }

 private:
  friend class ServiceRuntime<Traits>;
  std::vector<AnalyticsEvent> analyticsEvents_;
};

template <class Traits>
void ServiceRuntime<Traits>::OpenTransport() {
  auto self = Self();
  AddToMainQueue<OpenTransportRequestHandler<Traits>>(
      [&] { return std::make_shared<OpenTransportRequestHandler<Traits>>(self); }, true);
  if (!MainLoopRunning()) {
    engine::Console::WriteLine("[MAIN LOOP] Main Loop is not processing. (Open Transport)\n Exception: ");
  }
}

template <class Traits>
void ServiceRuntime<Traits>::Login(LoginRequest request) {
  auto self = Self();
  AddToMainQueue<LoginRequestHandler<Traits>>(
      [&] { return std::make_shared<LoginRequestHandler<Traits>>(self, std::move(request)); }, true);
}

template <class Traits>
auto ServiceRuntime<Traits>::TrackAnalyticsEvent(std::vector<AnalyticsEvent> analyticsEvents)
    -> std::vector<std::shared_ptr<Batch>> {
  std::vector<std::shared_ptr<Batch>> result;
  auto self = Self();
  auto lock = RequestQueue().Lock();
  // A batch size below 1 would never empty the list.
  const auto limit = static_cast<std::size_t>(std::max(1, Traits::MaxAnalyticsEventBatchCount()));
  std::size_t next = 0;
  // Only batches that had room when last seen can take events: a full batch never loses one. So the
  // queue is walked only when the batch size has grown since (its full batches have room again); an
  // offline player's long queue of full batches costs nothing per event.
  if (limit > batchesWithRoomLimit_) {
    batchesWithRoom_.clear();
    RequestQueue().Walk([&](const HandlerQueue::Handler& handler) {
      if (!handler) return true;
      const RequestHandler& item = *handler;
      if (typeid(item) == typeid(Batch)) {
        auto batch = std::static_pointer_cast<Batch>(handler);
        if (batch->analyticsEvents_.size() < limit) batchesWithRoom_.push_back(batch);
      }
      return true;
    });
  }
  batchesWithRoomLimit_ = limit;
  // In queue order, as batches are queued in the order they are made.
  for (auto it = batchesWithRoom_.begin(); it != batchesWithRoom_.end() && next < analyticsEvents.size();) {
    auto batch = it->lock();
    auto status = batch ? batch->Status() : RequestStatus::SuccessCompleted;
    // Answered and invalid batches leave the queue for good; the failed ones are sent again.
    if (status == RequestStatus::SuccessCompleted || status == RequestStatus::FailedInvalidData ||
        batch->analyticsEvents_.size() >= limit) {
      it = batchesWithRoom_.erase(it);
      continue;
    }
    if (status == RequestStatus::ReadyToSend) {
      while (batch->analyticsEvents_.size() < limit && next < analyticsEvents.size()) {
        batch->analyticsEvents_.push_back(std::move(analyticsEvents[next++]));
      }
    }
    ++it;
  }
  while (next < analyticsEvents.size()) {
    auto count = std::min(limit, analyticsEvents.size() - next);
    auto first = analyticsEvents.begin() + static_cast<std::ptrdiff_t>(next);
    std::vector<AnalyticsEvent> events(std::make_move_iterator(first),
                                       std::make_move_iterator(first + static_cast<std::ptrdiff_t>(count)));
    next += count;
    auto batch = std::make_shared<Batch>(self, std::move(events));
    if (count < limit) batchesWithRoom_.push_back(batch);
    result.push_back(batch);
    RequestQueue().Add(batch);
  }
  return result;
}

template <class Traits>
std::size_t ServiceRuntime<Traits>::KeepWithinBatchSize(Batch& batch) {
  auto lock = RequestQueue().Lock();
  auto& events = batch.analyticsEvents_;
  const auto limit = static_cast<std::size_t>(std::max(1, Traits::MaxAnalyticsEventBatchCount()));
  if (events.size() <= limit) return events.size();
  // A batch sent from outside the queue goes as it is, with every event it holds.
  bool queued = false;
  RequestQueue().Walk([&](const HandlerQueue::Handler& handler) {
    queued = handler.get() == &batch;
    return !queued;
  });
  if (!queued) return events.size();
  auto self = Self();
  std::vector<HandlerQueue::Handler> rest;
  for (auto first = events.begin() + static_cast<std::ptrdiff_t>(limit); first != events.end();) {
    auto last = first + static_cast<std::ptrdiff_t>(std::min(limit, static_cast<std::size_t>(events.end() - first)));
    rest.push_back(std::make_shared<Batch>(
        self, std::vector<AnalyticsEvent>(std::make_move_iterator(first), std::make_move_iterator(last))));
    first = last;
  }
  RequestQueue().InsertAfter(&batch, std::move(rest));
  events.erase(events.begin() + static_cast<std::ptrdiff_t>(limit), events.end());
  // The batches with room are found again in queue order at the next tracking.
  batchesWithRoomLimit_ = 0;
  return events.size();
}

template <class Traits>
void ServiceRuntime<Traits>::OnLoginRequestCompleted(RequestStatus status) {
  std::optional<std::int64_t> serverTime;
  if (status == RequestStatus::SuccessCompleted) {
    if (auto response = LoginResponse()) {
      Traits::OnLoginSucceeded(*response);
      if (response->__isset.serverTime) serverTime = response->serverTime;
    }
  }
  CompleteLogin(status, serverTime);
}

}  // namespace backend::runtime
