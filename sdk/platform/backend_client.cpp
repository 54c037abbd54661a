/*
 * Gives the SDK core static access to the backend through a replaceable instance. BackendClient
 * passes its requests and reads to the instance in View, by default a KeltoBackendClient, which
 * forwards them to DereRazureduClient. LocalBackendClient can take its place and answers from
 * memory under a mutex. The two events bypass the instance and belong to DereRazureduClient, so
 * subscriptions survive a change of instance.
 */
#include "sdk/platform/backend_client.h"

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/process_instance.h"

namespace plix::platform {
namespace {

using View = engine::StaticInstance<IBackendClient, &engine::MakeShared<IBackendClient, KeltoBackendClient>>;
using backend::kelto::DereRazureduClient;

}  // namespace

std::optional<LoginResponse> KeltoBackendClient::LoginResponse() const {
  auto response = DereRazureduClient::LoginResponse();
  if (!response) return std::nullopt;
  // Inside the class the plain name LoginResponse means this method, so the struct needs its
  // qualified name. mlConfig starts null and stays so unless both optional fields below are set.
  plix::platform::LoginResponse view{response->debugPanel, nullptr};
  // The view shares the answer the client holds, so no read copies its configurations.
  if (response->__isset.config && response->config.__isset.mlConfig) {
    // Points at the configurations but shares ownership of the whole response, so the response
    // stays in memory as long as a caller keeps mlConfig.
    view.mlConfig = std::shared_ptr<const MLConfigs>(response, &response->config.mlConfig);
  }
  return view;
}

engine::UtcTime KeltoBackendClient::ServerTime() const { return DereRazureduClient::ServerTime(); }

void KeltoBackendClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  DereRazureduClient::RequestDataDownload(email, phone);
}

void KeltoBackendClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  DereRazureduClient::RequestDataRemoval(email, phone);
}

void KeltoBackendClient::RequestConsentApplicability() { DereRazureduClient::RequestConsentApplicability(); }

std::optional<LoginResponse> LocalBackendClient::LoginResponse() const {
  std::lock_guard lock(mutex_);
  return loginResponse_;
}

engine::UtcTime LocalBackendClient::ServerTime() const { return engine::Clock::UtcNow(); }

void LocalBackendClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  std::lock_guard lock(mutex_);
  dataRequests_.push_back({"download", email, phone});
}

void LocalBackendClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  std::lock_guard lock(mutex_);
  dataRequests_.push_back({"removal", email, phone});
}

// Sets what the getter returns from now on; nullopt goes back to no login. It does not raise
// LoginSuccessfulEvent, so a test that needs the event must raise it itself.
void LocalBackendClient::LoginResponse(std::optional<plix::platform::LoginResponse> response) {
  std::lock_guard lock(mutex_);
  loginResponse_ = std::move(response);
}

void LocalBackendClient::RequestConsentApplicability() {
  std::lock_guard lock(mutex_);
  ++consentApplicabilityRequests_;
}

// Returns a copy made under the lock, so requests that arrive later do not change the caller's
// list.
std::vector<LocalBackendClient::DataRequest> LocalBackendClient::DataRequests() const {
  std::lock_guard lock(mutex_);
  return dataRequests_;
}

int LocalBackendClient::ConsentApplicabilityRequests() const {
  std::lock_guard lock(mutex_);
  return consentApplicabilityRequests_;
}

engine::Event<>& BackendClient::LoginSuccessfulEvent() { return DereRazureduClient::LoginSuccessfulEvent(); }

engine::Event<BackendClient::RequestStatus, bool>& BackendClient::ConsentApplicabilityReceivedEvent() {
  return DereRazureduClient::ConsentApplicabilityReceivedEvent();
}

// The instance is looked up at each call, so a replacement takes effect from the next call on.
std::optional<LoginResponse> BackendClient::LoginResponse() { return View::Get()->LoginResponse(); }
engine::UtcTime BackendClient::ServerTime() { return View::Get()->ServerTime(); }

void BackendClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  View::Get()->RequestDataDownload(email, phone);
}

void BackendClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  View::Get()->RequestDataRemoval(email, phone);
}

void BackendClient::RequestConsentApplicability() { View::Get()->RequestConsentApplicability(); }

std::shared_ptr<IBackendClient> BackendClient::Instance() { return View::Get(); }
void BackendClient::SetInstance(std::shared_ptr<IBackendClient> instance) { View::Set(std::move(instance)); }

// The events are shared with DereRazureduClient, so clearing them drops every subscriber, not just
// those added through this class.
void BackendClient::Reset() {
  View::Set(nullptr);
  LoginSuccessfulEvent().Clear();
  ConsentApplicabilityReceivedEvent().Clear();
}

}  // namespace plix::platform
