/*
 * Narrows the backend client to the login answer, the server time and the two player-data
 * requests, behind an interface whose body can be swapped. The static DereRazureduClient hands
 * these calls to the body that Client holds: KeltoDereRazureduClient passes them to the backend,
 * while LocalDereRazureduClient answers from memory and guards its state with a mutex.
 * LoginSuccessfulEvent goes round the body and is the backend's own event whichever body is in
 * place.
 */
#include "sdk/platform/dere_razuredu_client.h"

#include "backend/kelto/dere_razuredu_client.h"
#include "platform/stand_in.h"

namespace plix::platform {
namespace {

using Client = ::platform::Facade<IDereRazureduClient, KeltoDereRazureduClient>;
using Backend = backend::kelto::DereRazureduClient;

}  // namespace

std::optional<LoginResponse> KeltoDereRazureduClient::LoginResponse() const {
  auto response = Backend::LoginResponse();
  if (!response) return std::nullopt;
  // Only the debugPanel value is taken over from the backend's answer. The type is written in full
  // because its short name means this method here.
  return plix::platform::LoginResponse{response->debugPanel};
}

engine::UtcTime KeltoDereRazureduClient::ServerTime() const { return Backend::ServerTime(); }

void KeltoDereRazureduClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  Backend::RequestDataDownload(email, phone);
}

void KeltoDereRazureduClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  Backend::RequestDataRemoval(email, phone);
}

std::optional<LoginResponse> LocalDereRazureduClient::LoginResponse() const {
  std::lock_guard lock(mutex_);
  return loginResponse_;
}

// No server is asked here; the engine's own UTC clock gives the time.
engine::UtcTime LocalDereRazureduClient::ServerTime() const { return engine::Clock::UtcNow(); }

void LocalDereRazureduClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  std::lock_guard lock(mutex_);
  // The first field tells downloads from removals, as both kinds share one list in the order they
  // were asked for.
  dataRequests_.push_back({"download", email, phone});
}

void LocalDereRazureduClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  std::lock_guard lock(mutex_);
  dataRequests_.push_back({"removal", email, phone});
}

void LocalDereRazureduClient::LoginResponse(std::optional<plix::platform::LoginResponse> response) {
  std::lock_guard lock(mutex_);
  loginResponse_ = std::move(response);
}

std::vector<LocalDereRazureduClient::DataRequest> LocalDereRazureduClient::DataRequests() const {
  std::lock_guard lock(mutex_);
  // A copy made under the lock, so the caller can read it while further requests come in.
  return dataRequests_;
}

engine::Event<>& DereRazureduClient::LoginSuccessfulEvent() { return Backend::LoginSuccessfulEvent(); }

std::optional<LoginResponse> DereRazureduClient::LoginResponse() { return Client::Get()->LoginResponse(); }
engine::UtcTime DereRazureduClient::ServerTime() { return Client::Get()->ServerTime(); }

void DereRazureduClient::RequestDataDownload(const std::string& email, const std::string& phone) {
  Client::Get()->RequestDataDownload(email, phone);
}

void DereRazureduClient::RequestDataRemoval(const std::string& email, const std::string& phone) {
  Client::Get()->RequestDataRemoval(email, phone);
}

std::shared_ptr<IDereRazureduClient> DereRazureduClient::Instance() { return Client::Get(); }
void DereRazureduClient::SetInstance(std::shared_ptr<IDereRazureduClient> instance) {
  Client::Set(std::move(instance));
}

void DereRazureduClient::Reset() {
  Client::Set(nullptr);
  // This is the backend's event, so clearing it also takes off handlers that other code, such as
  // KeltoDereRazuredu, has put there.
  LoginSuccessfulEvent().Clear();
}

}  // namespace plix::platform
