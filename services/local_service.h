#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <thrift/TProcessor.h>
#include <thrift/protocol/TProtocol.h>

#include "backend/runtime/http_transport.h"
#include "engine/clock.h"
#include "engine/result.h"
#include "services/accounts.h"
#include "services/faults.h"
#include "services/https_server.h"
#include "services/store.h"

namespace services {

// The declared error of either service (`KeltoError`, `ServiceError`).
template <class Error>
Error DeclaredError(std::int32_t code, const std::string& message) {
  Error error;
  error.__set_code(code);
  error.__set_msg(message);
  return error;
}

template <class Error>
void WriteDeclaredError(apache::thrift::protocol::TProtocol& out, std::int32_t code, const std::string& message) {
  DeclaredError<Error>(code, message).write(&out);
}

// What every local stand-in of a backend service shares: the generated processor behind "/rpc" on
// its hosts, its store in the data folder, its accounts, and the scripted faults. A service runs on a
// server of its own (its own port) or on one shared with the other service.
class LocalService {
 public:
  struct Options {
    std::filesystem::path dataDir;
    // The live host name; the certificate and the routes name every host derived from it.
    std::string domain;
    // Made at start for this service's hosts when absent.
    std::shared_ptr<const Certificate> certificate;
    int port = 0;
    // The clock whose UTC time the service stamps into its answers; the system clock when absent.
    std::shared_ptr<const engine::IClock> clock;
  };

  virtual ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  int Port() const;
  const std::filesystem::path& CaFile() const;
  const std::vector<std::string>& Hosts() const { return hosts_; }
  // What a client needs to reach this service: its hosts routed to the loopback port, and the
  // certificate to trust.
  backend::runtime::HttpTransportSettings TransportSettings(int connectTimeoutMs = 30000) const;

  FaultScript& Faults() { return faults_; }
  // Lets every slow answer that is waiting go.
  void ReleaseSlowAnswers();
  // Handlers waiting to give a slow answer now.
  int SlowAnswersWaiting() const;
  std::vector<HttpRequest> Requests() const;
  ServiceStore& Store() { return *store_; }
  Accounts& accounts() { return *accounts_; }

  // Stops the service's own server; a shared server is stopped by its owner.
  void Stop();

 protected:
  using ErrorWriter = void (*)(apache::thrift::protocol::TProtocol& out, std::int32_t code, const std::string& message);

  using ProcessorMaker = std::function<std::shared_ptr<apache::thrift::TProcessor>()>;

  LocalService(std::string storeName, std::vector<std::string> hosts);

  // The clock the service stamps its answers with.
  static std::shared_ptr<const engine::IClock> ServiceClock(const Options& options) {
    return options.clock ? options.clock : std::make_shared<engine::SystemClock>();
  }

  // Opens the store and the accounts, makes the processor (whose handler may use both) and serves it
  // on `shared`, or on a server of its own when that is null.
  engine::Status Launch(HttpsServer* shared, const Options& options, const std::vector<std::string>& apiKeys,
                        const ProcessorMaker& makeProcessor, ErrorWriter writeError);

  // Launches the generated `Processor` over a `Handler` made from `settings` (with its API keys), the
  // accounts and the store; scripted faults answer with the declared error `Error`.
  template <class Processor, class Handler, class Error, class Settings>
  engine::Status Serve(HttpsServer* shared, const Options& options, const Settings& settings) {
    return Launch(
        shared, options, settings.apiKeys,
        [&] {
          return std::make_shared<Processor>(
              std::make_shared<Handler>(settings, accounts(), Store(), ServiceClock(options)));
        },
        &WriteDeclaredError<Error>);
  }

 private:
  HttpReply Handle(const HttpRequest& request);
  std::string Process(const std::string& body);
  std::string Scripted(const Fault& fault, const std::string& name, std::int32_t seqid) const;

  std::string storeName_;
  std::vector<std::string> hosts_;
  FaultScript faults_;
  std::unique_ptr<ServiceStore> store_;
  std::unique_ptr<Accounts> accounts_;
  std::unique_ptr<HttpsServer> ownServer_;
  HttpsServer* server_ = nullptr;
  std::shared_ptr<apache::thrift::TProcessor> processor_;
  ErrorWriter writeError_ = nullptr;
};

// The time a service stamps into its login answer, in Unix milliseconds.
inline std::int64_t NowMs(const engine::IClock& clock) { return engine::ToUnixMilliseconds(clock.UtcNow()); }

// A text field of a wire struct, absent unless its flag is set.
inline std::optional<std::string> IfSet(bool set, const std::string& value) {
  return set ? std::optional<std::string>(value) : std::nullopt;
}

// What the generated handlers share; a rejection is thrown as the service's declared error, which the
// generated processor answers with.
template <class Error>
[[noreturn]] void Reject(const Rejection& rejection) {
  throw DeclaredError<Error>(rejection.code, rejection.message);
}

template <class Error>
Login LogInOrReject(Accounts& accounts, const Accounts::Credentials& credentials) {
  auto result = accounts.LogIn(credentials);
  if (auto* rejection = std::get_if<Rejection>(&result)) Reject<Error>(*rejection);
  return std::get<Login>(std::move(result));
}

template <class Error>
std::string UserOrReject(Accounts& accounts, const std::string& sessionId) {
  auto user = accounts.UseSession(sessionId);
  if (auto* rejection = std::get_if<Rejection>(&user)) Reject<Error>(*rejection);
  return std::get<std::string>(std::move(user));
}

// An analytics event of either service as the store keeps it: the two services' events have the same
// fields.
template <class Event>
StoredEvent StoredEventOf(const Event& event, const std::string& userId) {
  StoredEvent stored;
  stored.userId = userId;
  if (event.__isset.name) stored.name = event.name;
  if (event.__isset.timestamp) stored.timestamp = event.timestamp;
  if (event.__isset.data) {
    stored.data.emplace();
    for (const auto& [key, value] : event.data) stored.data->emplace_back(key, value);
  }
  if (event.__isset.replay_id) stored.replayId = event.replay_id;
  if (event.__isset.gameSessionID) stored.gameSessionId = event.gameSessionID;
  if (event.__isset.isOffline) stored.isOffline = event.isOffline;
  return stored;
}

template <class Error, class Event>
bool StoreEventsOrReject(Accounts& accounts, ServiceStore& store, const std::string& sessionId,
                         const std::vector<Event>& events) {
  auto user = UserOrReject<Error>(accounts, sessionId);
  std::vector<StoredEvent> stored;
  stored.reserve(events.size());
  for (const auto& event : events) stored.push_back(StoredEventOf(event, user));
  if (auto added = store.AddEvents(stored); !added) Reject<Error>({1, added.error()});
  return true;
}

}  // namespace services
