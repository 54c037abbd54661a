#pragma once

#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend/runtime/http_transport.h"
#include "backend/runtime/request_runtime.h"
#include "backend/runtime/service_client.h"
#include "engine/result.h"

namespace backend::runtime {

template <class Traits>
class TrackAnalyticsEventsRequestHandler;

// What a call fails with when there is no service client (before `Initialize`, after `Close`).
template <class Outcome>
Outcome NoServiceClient() {
  constexpr const char* kMessage = "There is no service client: the client is not initialised or was closed.";
  if constexpr (std::is_same_v<Outcome, engine::Status>) {
    return engine::Error{kMessage};
  } else {
    return Outcome(
        CallError{CallError::Kind::Transport, apache::thrift::transport::TTransportException::NOT_OPEN, kMessage});
  }
}

// The request-queue runtime of one client with its service client: `Traits` names the service's
// client, error and structs, the handlers' namespace and the client's own texts and batch size.
template <class Traits>
class ServiceRuntime : public RequestRuntime {
 public:
  using Client = typename Traits::Client;
  using Error = typename Traits::Error;
  using LoginRequest = typename Traits::LoginRequest;
  using LoginResponseType = typename Traits::LoginResponse;
  using AnalyticsEvent = typename Traits::AnalyticsEvent;
  using Batch = TrackAnalyticsEventsRequestHandler<Traits>;

  ServiceRuntime(RuntimeEvents& events, ClientSettings settings)
      : RequestRuntime(events, settings.timing), settings_(std::move(settings)) {}
  ~ServiceRuntime() override { Shutdown(); }

  const std::string& Domain() const { return settings_.domain; }

  // Unless the transport is open already: builds the service client over the HTTP transport and the
  // binary protocol when there is none, then starts the main loop when none is registered. The client
  // comes first: a loop started before it could take a queued request, find no client and fail it.
  void Initialize(const std::string& endpoint, bool debugMode) {
    if (Initialized()) return;
    {
      std::lock_guard lock(clientMutex_);
      if (!client_) {
        auto transport = std::make_shared<HttpTransport>(endpoint, HttpTransport::Headers{}, std::string{}, debugMode,
                                                         settings_.transport);
        client_ = std::make_shared<Client>(MakeBinaryProtocol(std::move(transport)));
      }
    }
    SetDebugMode(debugMode);
    StartMainLoop();
  }

  std::shared_ptr<Client> ServiceClient() const {
    std::lock_guard lock(clientMutex_);
    return client_;
  }

  // The last successful login's answer; null before the first.
  std::shared_ptr<const LoginResponseType> LoginResponse() const {
    std::lock_guard lock(responseMutex_);
    return loginResponse_;
  }
  void LoginResponse(LoginResponseType response) {
    auto stored = std::make_shared<const LoginResponseType>(std::move(response));
    std::lock_guard lock(responseMutex_);
    loginResponse_ = std::move(stored);
  }
  // The session id of the last login, empty before the first.
  std::string SessionId() const {
    auto response = LoginResponse();
    return response ? response->sessionID : std::string();
  }

  // One call of `call(client, token)`, holding the service client for its whole length; the token
  // is the send's and is cancelled as well when the runtime shuts down.
  template <class Call>
  auto Invoke(const std::stop_token& token, Call call) {
    using Outcome = decltype(call(std::declval<Client&>(), std::stop_token{}));
    auto client = ServiceClient();
    if (!client) return NoServiceClient<Outcome>();
    std::stop_source linked;
    auto forward = [&linked] { linked.request_stop(); };
    std::stop_callback sendCancelled(token, forward);
    std::stop_callback shutDown(ShutdownToken(), forward);
    std::lock_guard lock(callMutex_);
    return call(*client, linked.get_token());
  }

  void OpenTransport();
  void Login(LoginRequest request);
  // Puts the events into batches on the session queue: first topping up the queued batches that wait
  // to be sent, then new batches of at most the batch size; returns the new batches.
  std::vector<std::shared_ptr<Batch>> TrackAnalyticsEvent(std::vector<AnalyticsEvent> analyticsEvents);
  // Under the session queue's lock, as a batch's send starts: a batch made under a larger batch size
  // than the one now (a login's answer came since) keeps the first events of the size, and the rest go
  // into batches queued right behind it, in order. Returns the batch's size now.
  std::size_t KeepWithinBatchSize(Batch& batch);

  void OnLoginRequestCompleted(RequestStatus status);

 protected:
  bool DisposeServiceClient() override {
    auto client = ServiceClient();
    if (!client) return true;
    // A call in flight keeps its own reference: the transports go when it ends.
    std::unique_lock call(callMutex_, std::try_to_lock);
    if (call.owns_lock() && !client->Close()) return false;
    std::lock_guard lock(clientMutex_);
    if (client_ == client) client_.reset();
    return true;
  }
  const char* CloseErrorLine() const override { return Traits::kCloseErrorLine; }

 private:
  std::shared_ptr<ServiceRuntime> Self() { return std::static_pointer_cast<ServiceRuntime>(shared_from_this()); }

  ClientSettings settings_;
  mutable std::mutex clientMutex_;
  std::shared_ptr<Client> client_;
  std::mutex callMutex_;
  mutable std::mutex responseMutex_;
  std::shared_ptr<const LoginResponseType> loginResponse_;
  // Guarded by the session queue's lock: the queued batches that had room for more events, in queue
  // order, and the batch size they were judged by.
  std::vector<std::weak_ptr<Batch>> batchesWithRoom_;
  std::size_t batchesWithRoomLimit_ = 0;
};

}  // namespace backend::runtime
