#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/runtime/client_utils.h"
#include "backend/runtime/common_requests.h"
#include "backend/runtime/endpoint_settings.h"
#include "backend/runtime/handler_queue.h"
#include "backend/runtime/service_runtime.h"
#include "engine/log.h"
#include "engine/process_instance.h"

namespace backend::runtime {

// The static operations and events both clients have, over the client's one instance. Each client's
// facade derives from it and adds its own requests and events.
template <class Traits>
class ClientFacade {
 public:
  using Runtime = ServiceRuntime<Traits>;
  using Batch = TrackAnalyticsEventsRequestHandler<Traits>;

  static engine::Event<const std::shared_ptr<RequestHandler>&>& RequestFailedEvent() {
    return Events().RequestFailedEvent;
  }
  static engine::Event<const std::shared_ptr<RequestHandler>&>& RequestSucceededEvent() {
    return Events().RequestSucceededEvent;
  }
  static engine::Event<>& LoginSuccessfulEvent() { return Events().LoginSuccessfulEvent; }
  static engine::Event<RequestStatus>& LoginFailedEvent() { return Events().LoginFailedEvent; }
  static engine::Event<bool>& OpenTransportCompletedEvent() { return Events().OpenTransportCompletedEvent; }

  static void OpenTransport() { Instance()->OpenTransport(); }
  static void Login(typename Traits::LoginRequest request) { Instance()->Login(std::move(request)); }
  // Consumes the events into batches on the session queue; returns the new batches only.
  static std::vector<std::shared_ptr<Batch>> TrackAnalyticsEvent(std::vector<typename Traits::AnalyticsEvent> events) {
    return Instance()->TrackAnalyticsEvent(std::move(events));
  }
  static void Close() { Instance()->Close(); }

  static engine::UtcTime ServerTime() { return Instance()->ServerTime(); }
  // The last successful login's answer; null before the first.
  static std::shared_ptr<const typename Traits::LoginResponse> LoginResponse() { return Instance()->LoginResponse(); }
  static std::string Domain() { return Instance()->Domain(); }

  static std::shared_ptr<Runtime> Instance() { return TheInstance().Get(); }

 protected:
  // Shuts the instance down and puts a fresh one in its place, made with `settings`, after clearing
  // the common events' subscribers.
  static void ResetInstance(ClientSettings settings) {
    Events().Clear();
    TheInstance().Set(Make(std::move(settings)));
  }

 private:
  // Outlives every instance and every worker thread.
  static RuntimeEvents& Events() {
    static auto* events = new RuntimeEvents;
    return *events;
  }
  // A runtime over the common events; the host comes from the settings, or else from the endpoint asset.
  static std::shared_ptr<Runtime> Make(ClientSettings settings) {
    if (settings.domain.empty()) {
      auto domain = EndpointSettings::LoadDomain(Traits::kEndpointAsset);
      if (domain) {
        settings.domain = *domain;
      } else {
        engine::Console::WriteLine(std::string("[") + Traits::kClientName + "] No service host: " + domain.error());
      }
    }
    return std::make_shared<Runtime>(Events(), std::move(settings));
  }
  // A replaced instance is shut down (its loops end, its calls are cancelled) before it goes. Never
  // destroyed itself: worker threads may still read it while the process ends.
  static engine::ProcessInstance<Runtime>& TheInstance() {
    static auto* instance = new engine::ProcessInstance<Runtime>([] { return Make(ClientSettings{}); },
                                                                 [](Runtime& replaced) { replaced.Shutdown(); });
    return *instance;
  }
};

// The utilities both clients have.
template <class AnalyticsEvent>
class ClientUtils {
 public:
  template <class T>
  static bool HasElementOfType(const HandlerQueue& queue) {
    return runtime::HasElementOfType<T>(queue);
  }
  // 1970-01-01 00:00:00 UTC plus `timestamp` milliseconds.
  static engine::UtcTime FromMilliseconds(std::int64_t timestamp) { return engine::FromUnixMilliseconds(timestamp); }
  static std::int64_t ToUnixTimeMilliseconds(engine::UtcTime date) { return engine::ToUnixMilliseconds(date); }
  static std::string ToPrettyString(const AnalyticsEvent& analyticsEvent) {
    return runtime::ToPrettyString(analyticsEvent);
  }
};

}  // namespace backend::runtime
