/*
 * Works out which address the Kelto and SL clients talk to and sets both clients up for it.
 * ConnectBackend starts the local services or parses the given URL, then routes the host names of
 * both services to that one address. UseBackend hands the result to the clients, and
 * StopBackendClients resets them with no settings. The BackendConnection owns the local services,
 * so it has to stay alive until StopBackendClients has run.
 */
#include "app/backend_connection.h"

#include "app/options.h"
#include "backend/kelto/dere_razuredu_client.h"
#include "backend/runtime/endpoint_settings.h"
#include "backend/sl/wavro_platform_client.h"
#include "engine/invariant.h"
#include "engine/log.h"

namespace app {

engine::Result<BackendAddress> ParseBackendAddress(std::string_view url) {
  auto bad = [&] {
    return engine::Error{"--backend needs 'local' or an address like https://127.0.0.1:8443, not '" + std::string(url) +
                         "'"};
  };
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return bad();
  auto rest = url.substr(kScheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.empty() || rest.find_first_of("/?#@ ") != std::string_view::npos) return bad();
  BackendAddress address;
  auto colon = rest.rfind(':');
  if (colon != std::string_view::npos && rest.find(']') == std::string_view::npos) {
    auto port = engine::invariant::ParseInt(rest.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) return bad();
    address.port = *port;
    rest = rest.substr(0, colon);
  }
  if (rest.empty()) return bad();
  address.host = std::string(rest);
  return address;
}

engine::Result<BackendConnection> ConnectBackend(const CourtOptions& options, const std::filesystem::path& dataDir) {
  BackendConnection connection;
  BackendAddress target;
  if (options.backend == "local") {
    services::LocalServices::Options localOptions;
    localOptions.dataDir = dataDir;
    localOptions.debugPanel = options.debugPanel;
    auto local = services::LocalServices::Start(localOptions);
    if (!local) return engine::Error{"cannot start the local services: " + local.error()};
    connection.local = std::move(*local);
    connection.keltoDomain = connection.local->KeltoDomain();
    connection.slDomain = connection.local->SlDomain();
    connection.transport.extraCaFile = connection.local->CaFile().string();
    target = {connection.local->Address(), connection.local->Port()};
  } else {
    auto parsed = ParseBackendAddress(options.backend);
    if (!parsed) return engine::Error{parsed.error()};
    target = *parsed;
    // The URL gives only the address to connect to; the domains still come from the endpoint
    // assets, and failing to load either one fails the whole connection.
    auto kelto = backend::runtime::EndpointSettings::LoadDomain(backend::runtime::kKeltoEndpointAsset);
    if (!kelto) return engine::Error{kelto.error()};
    auto sl = backend::runtime::EndpointSettings::LoadDomain(backend::runtime::kSlEndpointAsset);
    if (!sl) return engine::Error{sl.error()};
    connection.keltoDomain = *kelto;
    connection.slDomain = *sl;
    if (options.backendCa) connection.transport.extraCaFile = *options.backendCa;
  }
  auto hosts = services::KeltoService::HostsFor(connection.keltoDomain);
  for (auto& host : services::SlService::HostsFor(connection.slDomain)) hosts.push_back(std::move(host));
  for (const auto& host : hosts) connection.transport.routes.push_back({host, 443, target.host, target.port});
  engine::Log::Info(std::string(connection.local ? "Local services" : "Backend services") + " on https://" +
                    target.host + ":" + engine::invariant::ToString(target.port) + " for " + connection.keltoDomain +
                    " and " + connection.slDomain);
  return connection;
}

// Both clients get the same transport settings, each with its own domain. Ownership of the local
// services stays with the connection.
void UseBackend(const BackendConnection& connection) {
  backend::kelto::DereRazureduClient::Reset({connection.keltoDomain, connection.transport, {}});
  backend::sl::WavroPlatformClient::Reset({connection.slDomain, connection.transport, {}});
}

void StopBackendClients() {
  backend::kelto::DereRazureduClient::Reset();
  backend::sl::WavroPlatformClient::Reset();
}

}  // namespace app
