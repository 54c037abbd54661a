#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "backend/kelto/kelto_client.h"
#include "backend/runtime/http_transport.h"
#include "backend/sl/sl_client.h"
#include "services/local_service.h"

namespace service_support {

// A client of `service` over the HTTP transport, posting to `endpoint`, as the SDK builds it.
template <class Client>
std::unique_ptr<Client> ClientOf(const services::LocalService& service, const std::string& endpoint,
                                 int connectTimeoutMs = 30000, bool debug = false) {
  auto transport = std::make_shared<backend::runtime::HttpTransport>(
      endpoint, backend::runtime::HttpTransport::Headers{}, "", debug, service.TransportSettings(connectTimeoutMs));
  return std::make_unique<Client>(backend::runtime::MakeBinaryProtocol(transport));
}

// The outcome as one text: "ok", the service error's text form, or the other error's.
template <class Outcome, class ToText>
std::string Describe(const Outcome& outcome, ToText toText) {
  if (outcome.ok()) return "ok";
  if (auto* error = outcome.serviceError()) return toText(*error);
  return outcome.error()->ToString();
}

// The call name of one request body, and the protocol positioned at its arguments.
struct Call {
  std::string name;
  std::shared_ptr<apache::thrift::protocol::TBinaryProtocol> protocol;
};

inline std::optional<Call> ReadCall(const std::string& body) {
  using apache::thrift::transport::TMemoryBuffer;
  auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(const_cast<char*>(body.data())),
                                                static_cast<uint32_t>(body.size()), TMemoryBuffer::COPY);
  auto protocol = std::make_shared<apache::thrift::protocol::TBinaryProtocol>(buffer);
  Call call;
  apache::thrift::protocol::TMessageType type;
  int32_t sequenceId = 0;
  try {
    protocol->readMessageBegin(call.name, type, sequenceId);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  call.protocol = std::move(protocol);
  return call;
}

// The login requests among the service's calls, in the order they arrived; `LoginArgs` is the service's
// generated login argument class.
template <class LoginArgs>
std::vector<decltype(LoginArgs::req)> LoginRequests(const services::LocalService& service) {
  std::vector<decltype(LoginArgs::req)> requests;
  for (const auto& request : service.Requests()) {
    auto call = ReadCall(request.body);
    if (!call || call->name != "login") continue;
    LoginArgs args;
    args.read(call->protocol.get());
    requests.push_back(args.req);
  }
  return requests;
}

// The calls named `name` among the service's calls.
inline int CallCount(const services::LocalService& service, const std::string& name) {
  int count = 0;
  for (const auto& request : service.Requests()) {
    auto call = ReadCall(request.body);
    if (call && call->name == name) ++count;
  }
  return count;
}

}  // namespace service_support
