/*
 * Starts both local services on one HTTPS server. Start settles the two domains, makes one
 * certificate for all their hosts, starts the server and then mounts Kelto and SL on it. The first
 * failure ends the start and is returned.
 */
#include "services/local_services.h"

#include "backend/runtime/endpoint_settings.h"

namespace services {
namespace {

engine::Result<std::string> DomainOr(const std::string& given, const char* asset) {
  if (!given.empty()) return given;
  return backend::runtime::EndpointSettings::LoadDomain(asset);
}

}  // namespace

engine::Result<std::unique_ptr<LocalServices>> LocalServices::Start(Options options) {
  // Holding the parts in `self` from the beginning means an early return destroys whatever has
  // been started, with the server stopped first.
  std::unique_ptr<LocalServices> self(new LocalServices());
  auto kelto = DomainOr(options.keltoDomain, backend::runtime::kKeltoEndpointAsset);
  if (!kelto) return engine::Error{kelto.error()};
  auto sl = DomainOr(options.slDomain, backend::runtime::kSlEndpointAsset);
  if (!sl) return engine::Error{sl.error()};
  self->keltoDomain_ = *kelto;
  self->slDomain_ = *sl;

  auto hosts = KeltoService::HostsFor(*kelto);
  for (auto& host : SlService::HostsFor(*sl)) hosts.push_back(host);
  auto certificate = Certificate::Make(hosts);
  if (!certificate) return engine::Error{certificate.error()};
  auto server = HttpsServer::Start({*certificate, options.dataDir / kCaFileName, options.port, options.address});
  if (!server) return engine::Error{server.error()};
  self->server_ = std::move(*server);

  KeltoService::Options keltoOptions;
  keltoOptions.dataDir = options.dataDir;
  keltoOptions.domain = *kelto;
  // The settings are loaded here only to force the flag; otherwise they stay absent and are left
  // to the service.
  if (options.debugPanel) {
    auto settings = KeltoServiceSettings::Load();
    if (!settings) return engine::Error{settings.error()};
    settings->debugPanel = true;
    keltoOptions.settings = std::move(*settings);
  }
  auto keltoService = KeltoService::Mount(*self->server_, keltoOptions);
  if (!keltoService) return engine::Error{keltoService.error()};
  self->kelto_ = std::move(*keltoService);

  SlService::Options slOptions;
  slOptions.dataDir = options.dataDir;
  slOptions.domain = *sl;
  auto slService = SlService::Mount(*self->server_, slOptions);
  if (!slService) return engine::Error{slService.error()};
  self->sl_ = std::move(*slService);
  return self;
}

// The server stops before any member is destroyed. Members then go in reverse order, services
// before server_, so each service can still clear its routes on an existing server.
LocalServices::~LocalServices() { Stop(); }

void LocalServices::Stop() {
  // server_ is null when Start failed before the server was running.
  if (server_) server_->Stop();
}

}  // namespace services
