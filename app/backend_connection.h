#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "backend/runtime/http_transport.h"
#include "engine/result.h"
#include "services/local_services.h"

namespace app {

struct CourtOptions;

// Where `--backend URL` sends the services' traffic: "https://HOST[:PORT]".
struct BackendAddress {
  std::string host;
  int port = 443;
};

engine::Result<BackendAddress> ParseBackendAddress(std::string_view url);

// What the backend clients of this run connect with: the services' host names (from settings) and
// the transport settings that route them (to the local stand-ins, started here with `--backend
// local`, or to the address of `--backend URL`) and name the certificate to trust.
struct BackendConnection {
  std::unique_ptr<services::LocalServices> local;
  std::string keltoDomain;
  std::string slDomain;
  backend::runtime::HttpTransportSettings transport;
};

engine::Result<BackendConnection> ConnectBackend(const CourtOptions& options, const std::filesystem::path& dataDir);

// Makes the process's Kelto and SL clients anew over `connection`, before anything uses them.
void UseBackend(const BackendConnection& connection);
// Ends both clients' loops and calls, before the services they talk to go and before the process ends.
void StopBackendClients();

}  // namespace app
