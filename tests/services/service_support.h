#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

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

}  // namespace service_support
