#pragma once

// The platform bridge initialised on a world of its own (see BenchWorld), logged in to a local Kelto
// over HTTPS or with the service out of reach.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "bench/bench_world.h"
#include "bench/durations.h"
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
    if (!FramesUntil([&initialized] { return initialized; }))
      error_ = NotWithinDeadline("the bridge did not log in to the local Kelto");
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

// Each iteration times `measured` and the frame after it, then the bridge's own tracking of
// `bridgeEvent` with `bridgeParameters` and its frame, so that both meet the same machine load. Every
// half `round` of iterations `drain` empties the services (false skips the benchmark with
// `drainError`). Reports the measured durations, the bridge's median as "bridge_median_us", their
// "ratio" and "goal_ratio".
template <class Measured, class Drain>
void TimeAgainstBridgeTracking(benchmark::State& state, BenchBridge& bridge, int round, Measured measured,
                               const std::string& bridgeEvent,
                               const plix::platform::AnalyticsParameters& bridgeParameters, Drain drain,
                               const std::string& drainError, double goalRatio) {
  using SteadyClock = std::chrono::steady_clock;
  std::vector<Duration> measuredTimes;
  std::vector<Duration> bridgeAlone;
  int inRound = 0;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    measured();
    bridge.Frame();
    auto sent = SteadyClock::now();
    plix::platform::DereRazuredu::TrackAnalyticsEvent(bridgeEvent, bridgeParameters);
    bridge.Frame();
    auto alone = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(sent - start).count());
    measuredTimes.push_back(sent - start);
    bridgeAlone.push_back(alone - sent);
    if (++inRound < round / 2) continue;
    inRound = 0;
    if (!drain()) {
      state.SkipWithError(drainError.c_str());
      return;
    }
  }
  ReportDurations(state, measuredTimes, "us", 1e6);
  auto measuredMedian = Percentile(measuredTimes, 0.5, 1e6);
  auto bridgeMedian = Percentile(bridgeAlone, 0.5, 1e6);
  state.counters["bridge_median_us"] = bridgeMedian;
  state.counters["ratio"] = bridgeMedian > 0 ? measuredMedian / bridgeMedian : 0;
  state.counters["goal_ratio"] = goalRatio;
}

}  // namespace bench
