#pragma once

// The platform bridge initialised on a world of its own (see BenchWorld), logged in to a local Kelto
// over HTTPS or with the service out of reach.

#include <memory>
#include <string>
#include <utility>

#include "backend/kelto/dere_razuredu_client.h"
#include "bench/bench_world.h"
#include "engine/prefs.h"
#include "sdk/platform/dere_razuredu.h"
#include "services/kelto_service.h"

namespace bench {

class BenchBridge : public BenchWorld {
 public:
  // The bridge's login aimed at a port nobody listens on, so that every tracked event stays pending.
  struct Unreachable {};

  // Logged in to a local Kelto that sends batches of up to `batchSize` events; `name` names the
  // temporary folder.
  BenchBridge(const std::string& name, int batchSize) : BenchWorld(name) {
    if (!error_.empty()) return;
    services::KeltoServiceSettings serviceSettings;
    serviceSettings.apiKeys = {kKey};
    serviceSettings.batchSize = batchSize;
    services::KeltoService::Options options;
    options.dataDir = dir() / "kelto";
    options.domain = kDomain;
    options.settings = serviceSettings;
    auto service = services::KeltoService::Start(options);
    if (!service) {
      error_ = service.error();
      return;
    }
    service_ = std::move(*service);
    bool initialized = false;
    // After the bridge's reset, which forgets its event's subscribers; the login ends in a later frame.
    Initialize(service_->TransportSettings(), false);
    plix::platform::DereRazuredu::DereRazureduInitialized().Subscribe([&initialized] { initialized = true; });
    if (!FramesUntil([&initialized] { return initialized; })) error_ = "the bridge did not log in to the local Kelto";
    plix::platform::DereRazuredu::DereRazureduInitialized().Clear();
  }

  BenchBridge(const std::string& name, Unreachable) : BenchWorld(name) {
    if (!error_.empty()) return;
    backend::runtime::HttpTransportSettings unreachable;
    for (const auto& host : services::KeltoService::HostsFor(kDomain)) {
      unreachable.routes.push_back({host, 443, "127.0.0.1", 1});
    }
    Initialize(unreachable, true);
  }

  ~BenchBridge() override {
    plix::platform::DereRazuredu::Reset();
    backend::kelto::DereRazureduClient::Close();
    backend::kelto::DereRazureduClient::Reset();
    if (service_) service_->Stop();
    service_.reset();
  }

  // Frames until Kelto has accepted every pending event and the bridge has deleted their stored copies.
  bool Drain() {
    return FramesUntil(
        [] { return plix::platform::DereRazuredu::PendingAnalyticsEvents().empty() && NoStoredEvents(); });
  }

 private:
  static constexpr const char* kDomain = "kelto.court.bench";
  static constexpr const char* kKey = "bench-kelto-android";

  // The bridge reset and initialised over `transport`, with consent given.
  void Initialize(const backend::runtime::HttpTransportSettings& transport, bool firstSession) {
    using backend::kelto::DereRazureduClient;
    using plix::platform::DereRazuredu;
    DereRazureduClient::Reset({kDomain, transport, {}});
    DereRazuredu::Reset();
    auto settings = std::make_shared<plix::platform::DereRazureduSettings>();
    settings->ApiKeyAndroid = kKey;
    settings->Environment = plix::platform::EnvironmentMode::Live;
    DereRazuredu::Initialize(
        plix::platform::AppProperties{"2.0.0", 42, 1700000000000},
        [firstSession] {
          return plix::platform::PlixSessionProperties{4242, firstSession};
        },
        settings);
    DereRazuredu::UpdateUserConsent(true, true);
  }

  static bool NoStoredEvents() {
    for (const auto& [key, value] : engine::Prefs::Store().Entries()) {
      if (key.starts_with("plix_event_")) return false;
    }
    return true;
  }

  std::unique_ptr<services::KeltoService> service_;
};

}  // namespace bench
