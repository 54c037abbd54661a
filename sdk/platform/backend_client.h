#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/kelto/kelto_types.h"
#include "backend/runtime/ordered_map.h"
#include "backend/runtime/request_handler.h"
#include "engine/clock.h"
#include "engine/event.h"

namespace plix::platform {

// The player-model configurations of a login answer by context, in the order they came.
using MLConfigs = backend::runtime::OrderedMap<std::string, backend::kelto::MLConfig>;

// The part of the backend login response that the SDK reads.
struct LoginResponse {
  bool debugPanel = false;
  // None when the answer held no player-model configurations.
  std::shared_ptr<const MLConfigs> mlConfig;
};

// The client of the publisher's backend service, as the SDK core uses it.
class IBackendClient {
 public:
  virtual ~IBackendClient() = default;
  virtual std::optional<plix::platform::LoginResponse> LoginResponse() const = 0;
  // UTC now corrected by the clock difference measured at the last successful login.
  virtual engine::UtcTime ServerTime() const = 0;
  virtual void RequestDataDownload(const std::string& email, const std::string& phone) = 0;
  virtual void RequestDataRemoval(const std::string& email, const std::string& phone) = 0;
  // Asks whether consent rules apply to the player; the answer comes with
  // `BackendClient::ConsentApplicabilityReceivedEvent`.
  virtual void RequestConsentApplicability() = 0;
};

// The SDK core's view of the backend client `backend::kelto::DereRazureduClient`, the default
// instance: every call goes to it.
class KeltoBackendClient : public IBackendClient {
 public:
  std::optional<plix::platform::LoginResponse> LoginResponse() const override;
  engine::UtcTime ServerTime() const override;
  void RequestDataDownload(const std::string& email, const std::string& phone) override;
  void RequestDataRemoval(const std::string& email, const std::string& phone) override;
  void RequestConsentApplicability() override;
};

// Stands in for the backend client in tests of the SDK core: no login, server time is the clock's UTC
// now, and the personal-data and consent-applicability requests are only kept (a test raises the
// answer on `BackendClient::ConsentApplicabilityReceivedEvent`).
class LocalBackendClient : public IBackendClient {
 public:
  struct DataRequest {
    std::string kind;  // "download" or "removal"
    std::string email;
    std::string phone;
  };

  std::optional<plix::platform::LoginResponse> LoginResponse() const override;
  engine::UtcTime ServerTime() const override;
  void RequestDataDownload(const std::string& email, const std::string& phone) override;
  void RequestDataRemoval(const std::string& email, const std::string& phone) override;
  void RequestConsentApplicability() override;

  // Test controls.
  void LoginResponse(std::optional<plix::platform::LoginResponse> response);
  std::vector<DataRequest> DataRequests() const;
  int ConsentApplicabilityRequests() const;

 private:
  mutable std::mutex mutex_;
  std::optional<plix::platform::LoginResponse> loginResponse_;
  std::vector<DataRequest> dataRequests_;
  int consentApplicabilityRequests_ = 0;
};

class BackendClient {
 public:
  using RequestStatus = backend::runtime::RequestHandler::RequestStatus;

  // Raised on a worker thread after every successful backend login: the backend client's own event.
  static engine::Event<>& LoginSuccessfulEvent();
  // Raised on a worker thread with the consent-applicability request's status and, when it succeeded,
  // whether consent applies: the backend client's own event.
  static engine::Event<RequestStatus, bool>& ConsentApplicabilityReceivedEvent();
  // The response of the last successful login; none before the first.
  static std::optional<plix::platform::LoginResponse> LoginResponse();
  static engine::UtcTime ServerTime();
  static void RequestDataDownload(const std::string& email, const std::string& phone);
  static void RequestDataRemoval(const std::string& email, const std::string& phone);
  static void RequestConsentApplicability();

  static std::shared_ptr<IBackendClient> Instance();
  // Null puts back the view of the backend client.
  static void SetInstance(std::shared_ptr<IBackendClient> instance);
  // The view of the backend client and no login or consent-applicability subscribers (tests).
  static void Reset();
};

}  // namespace plix::platform
