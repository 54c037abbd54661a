#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "backend/kelto/kelto_client.h"
#include "engine/json.h"
#include "engine/result.h"
#include "services/local_service.h"

namespace services {

// How the local Kelto answers; designer data in the asset "Services/Kelto". The API keys are the ones
// the SDK's settings carry: secrets, kept in settings and never in code.
struct KeltoServiceSettings {
  std::vector<std::string> apiKeys;
  bool consentNeeded = true;
  int batchSize = 10;
  bool debugPanel = false;
  // Added to the service's clock in every login answer.
  std::int64_t serverTimeOffsetMs = 0;
  // The remote configuration of every login answer ("advertisementConfig", "mlConfig"), in order.
  backend::kelto::Config config;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(
        Field("ApiKeys", &KeltoServiceSettings::apiKeys), Field("ConsentNeeded", &KeltoServiceSettings::consentNeeded),
        Field("BatchSize", &KeltoServiceSettings::batchSize), Field("DebugPanel", &KeltoServiceSettings::debugPanel),
        Field("ServerTimeOffsetMs", &KeltoServiceSettings::serverTimeOffsetMs));
  }

  // The asset "Services/Kelto", with its "Config" member.
  static engine::Result<KeltoServiceSettings> Load();
  static engine::Result<KeltoServiceSettings> FromJson(const engine::json::Json& json);
};

// The remote configuration written as JSON: contexts by name, each with the fields of the wire structs
// by their names ("stdDevLevelDuration", "Hardcore": {"intercept": ...}).
engine::Result<backend::kelto::Config> KeltoConfigFromJson(const engine::json::Json& json);

// The local stand-in of Kelto: login with API-key and credential checks, server time, batch size,
// debug-panel flag and configuration; `trackEvents` stored in SQLite; consent applicability; data
// download and removal requests recorded (a removal also drops the user's stored events).
class KeltoService : public LocalService {
 public:
  struct Options : LocalService::Options {
    // The asset "Services/Kelto" when absent.
    std::optional<KeltoServiceSettings> settings;
  };

  // On a server of its own.
  static engine::Result<std::unique_ptr<KeltoService>> Start(Options options);
  // On a server shared with other services, which must stop before this service goes.
  static engine::Result<std::unique_ptr<KeltoService>> Mount(HttpsServer& server, Options options);

  // The live host and the "sandbox-" host.
  static std::vector<std::string> HostsFor(const std::string& domain);

 private:
  class Handler;
  explicit KeltoService(std::vector<std::string> hosts) : LocalService("kelto", std::move(hosts)) {}
  static engine::Result<std::unique_ptr<KeltoService>> Make(HttpsServer* server, Options options);
};

}  // namespace services
