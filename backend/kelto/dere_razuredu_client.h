#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/kelto/kelto_client.h"
#include "backend/runtime/client_facade.h"
#include "backend/runtime/endpoint_settings.h"
#include "engine/clock.h"
#include "engine/enum_names.h"
#include "engine/event.h"

// The publisher SDK's client of its backend service Kelto: requests queued from any thread and sent
// from the client's two loops, results reported through static events raised on worker threads.
namespace backend::kelto {

enum class EnvironmentMode : std::int32_t { Sandbox = 0, Live = 1 };

}  // namespace backend::kelto

template <>
struct engine::EnumNames<backend::kelto::EnvironmentMode> {
  static constexpr std::array<std::string_view, 2> names{"Sandbox", "Live"};
};

namespace backend::kelto {

// The largest number of events in one analytics batch: 10 at start, and after every successful
// login the answer's batch size, at least 1.
class DereRazureduConfig {
 public:
  static int MaxAnalyticsEventBatchCount();
  static void MaxAnalyticsEventBatchCount(int count);
};

// What the shared runtime needs to know of this client.
struct KeltoTraits {
  using Client = Kelto::Client;
  using Error = KeltoError;
  using LoginRequest = kelto::LoginRequest;
  using LoginResponse = kelto::LoginResponse;
  using AnalyticsEvent = kelto::AnalyticsEvent;

  static constexpr const char* kHandlerNamespace = "Plix.Platform.Core.RequestHandlers.";
  static constexpr const char* kErrorName = "KeltoError";
  static constexpr const char* kCloseErrorLine = "[DereRazureduClient] KeltoClient couldn't be disposed.";
  static constexpr const char* kClientName = "DereRazureduClient";
  static constexpr const char* kEndpointAsset = runtime::kKeltoEndpointAsset;

  static std::string Text(const KeltoError& error) { return ToString(error); }
  static const std::string& UserId(const LoginResponse& response) { return response.plixUserID; }
  static int MaxAnalyticsEventBatchCount() { return DereRazureduConfig::MaxAnalyticsEventBatchCount(); }
  static void OnLoginSucceeded(const LoginResponse& response);
};

using RequestHandler = runtime::RequestHandler;
using RequestStatus = runtime::RequestStatus;
using OpenTransportRequestHandler = runtime::OpenTransportRequestHandler<KeltoTraits>;
using LoginRequestHandler = runtime::LoginRequestHandler<KeltoTraits>;
using TrackAnalyticsEventsRequestHandler = runtime::TrackAnalyticsEventsRequestHandler<KeltoTraits>;
// The client's one instance: its queues, loops, flags and service client.
using KeltoRuntime = runtime::ServiceRuntime<KeltoTraits>;

using OnConsentApplicabilityReceived = std::function<void(RequestStatus status, bool response)>;
using OnDataAccessResponseReceived = std::function<void(bool ok)>;

class DereRazureduClient : public runtime::ClientFacade<KeltoTraits> {
 public:
  static engine::Event<bool>& DataDownloadRequestCompleted();
  static engine::Event<bool>& DataRemovalRequestCompleted();
  static engine::Event<RequestStatus, bool>& ConsentApplicabilityReceivedEvent();

  // Starts the main loop and builds the service client for the environment's endpoint; does
  // nothing once the transport is open.
  static void Initialize(EnvironmentMode env, bool debugMode);
  static void RequestConsentApplicability();
  // Both take the session id of the last login now; before the first login the service refuses the
  // request as an invalid session, which the completion events report.
  static void RequestDataDownload(const std::string& email, const std::string& phone);
  static void RequestDataRemoval(const std::string& email, const std::string& phone);

  // Calls through it must not overlap the client's own: the client holds it for each of its calls.
  static std::shared_ptr<Kelto::Client> KeltoClient();
  static bool LoggedIn();
  static void Initialized(bool initialized);

  static std::string Endpoint(EnvironmentMode env);

  // Shuts the instance down and puts a fresh one in its place, made with `settings`; clears every
  // subscriber and puts the batch size back to 10 (tests).
  static void Reset(runtime::ClientSettings settings = {});
};

class DereRazureduUtils : public runtime::ClientUtils<AnalyticsEvent> {
 public:
  // None when `s` is empty or absent.
  static std::optional<std::string> NullifyIfEmpty(const std::optional<std::string>& s) {
    return s && !s->empty() ? s : std::nullopt;
  }
};

}  // namespace backend::kelto
