/*
 * Feeds the shared client runtime with what is particular to this service: its endpoints, its
 * consent and personal data requests, and the batch size taken from login answers. The static
 * calls fetch the current instance and act on it, so callers hold no client object of their own.
 * Requests are put on the instance's main queue. The events and the batch size live outside the
 * instance and survive its replacement, which is why a reset has to restore them separately.
 */
#include "backend/kelto/dere_razuredu_client.h"

#include <algorithm>
#include <atomic>

#include "backend/kelto/kelto_request_handlers.h"
#include "engine/log.h"

namespace backend::kelto {
namespace {

constexpr int kDefaultBatchCount = 10;

// Atomic, so a login answer can store a new size while another thread reads it, without a lock.
std::atomic<int>& BatchCount() {
  static std::atomic<int> count{kDefaultBatchCount};
  return count;
}

struct KeltoEvents {
  engine::Event<bool> dataDownloadRequestCompleted;
  engine::Event<bool> dataRemovalRequestCompleted;
  engine::Event<RequestStatus, bool> consentApplicabilityReceived;
};

// Outlives every instance and every worker thread.
KeltoEvents& OwnEvents() {
  // Allocated once and never deleted, so no destructor runs at exit while a worker may still raise
  // an event.
  static auto* events = new KeltoEvents;
  return *events;
}

}  // namespace

int DereRazureduConfig::MaxAnalyticsEventBatchCount() { return BatchCount().load(); }
void DereRazureduConfig::MaxAnalyticsEventBatchCount(int count) { BatchCount().store(count); }

// The size is raised to at least 1: an answer of 0 or -5 stores 1, while 25 stays 25.
void KeltoTraits::OnLoginSucceeded(const LoginResponse& response) {
  // An answer without a batch size keeps the one there is.
  if (response.__isset.batchSize) DereRazureduConfig::MaxAnalyticsEventBatchCount(std::max(1, response.batchSize));
}

engine::Event<bool>& DereRazureduClient::DataDownloadRequestCompleted() {
  return OwnEvents().dataDownloadRequestCompleted;
}
engine::Event<bool>& DereRazureduClient::DataRemovalRequestCompleted() {
  return OwnEvents().dataRemovalRequestCompleted;
}
engine::Event<RequestStatus, bool>& DereRazureduClient::ConsentApplicabilityReceivedEvent() {
  return OwnEvents().consentApplicabilityReceived;
}

// Any value other than Sandbox gets the live endpoint.
std::string DereRazureduClient::Endpoint(EnvironmentMode env) {
  auto domain = Domain();
  return env == EnvironmentMode::Sandbox ? SandboxEndpoint(domain) : LiveEndpoint(domain);
}

void DereRazureduClient::Initialize(EnvironmentMode env, bool debugMode) {
  Instance()->Initialize(Endpoint(env), debugMode);
}

void DereRazureduClient::RequestConsentApplicability() {
  auto instance = Instance();
  instance->AddToMainQueue<ConsentApplicabilityRequestHandler>(
      [&] { return std::make_shared<ConsentApplicabilityRequestHandler>(instance); }, true);
}

namespace {

// The generated setters also mark optional fields as present; plain assignment would leave them
// out of the message.
DataAccessInput Contact(const std::string& email, const std::string& phone) {
  DataAccessInput input;
  input.__set_email(email);
  input.__set_phone(phone);
  return input;
}

// The lambda captures the arguments by reference, so it must not be called after this function
// returns.
template <class Handler>
void RequestDataAccess(const std::string& email, const std::string& phone) {
  auto instance = DereRazureduClient::Instance();
  instance->AddToMainQueue<Handler>(
      [&] { return std::make_shared<Handler>(instance, instance->SessionId(), Contact(email, phone)); }, false);
}

}  // namespace

void DereRazureduClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  RequestDataAccess<DataDownloadRequestHandler>(email, phone);
}

void DereRazureduClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  RequestDataAccess<DataRemovalRequestHandler>(email, phone);
}

std::shared_ptr<Kelto::Client> DereRazureduClient::KeltoClient() { return Instance()->ServiceClient(); }

bool DereRazureduClient::LoggedIn() { return Instance()->LoggedIn(); }

void DereRazureduClient::Initialized(bool initialized) { Instance()->Initialized(initialized); }

// The events are emptied, not replaced, so references handed out earlier stay valid. The batch
// size comes last, overwriting anything a login stored before the old instance was replaced.
void DereRazureduClient::Reset(runtime::ClientSettings settings) {
  OwnEvents().dataDownloadRequestCompleted.Clear();
  OwnEvents().dataRemovalRequestCompleted.Clear();
  OwnEvents().consentApplicabilityReceived.Clear();
  ResetInstance(std::move(settings));
  DereRazureduConfig::MaxAnalyticsEventBatchCount(kDefaultBatchCount);
}

}  // namespace backend::kelto
