// One level completion reported to the web3 SDK on the main thread, against one event tracked by the
// publisher SDK's platform bridge, with log lines going to a writer that drops them.
//
// Each sample is StarlumeEvent::OnLevelCompleted with both web3 sinks ready (the app analytics stand-in
// writing its JSON-lines file, the SL client logged in to a local SL over HTTPS, so the platform sink
// hands the event to the client at once) and the frame after it, against one
// DereRazuredu::TrackAnalyticsEvent of the same level and its frame (logged in to a local Kelto, the
// preferences in SQLite), taken in turn within the same loop on the same world. Goal: the web3 call's
// median at most the bridge's. Events come in rounds, between which, outside the samples, frames run
// until both services have taken the round.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/sl/wavro_platform_client.h"
#include "bench/bench_bridge.h"
#include "bench/durations.h"
#include "platform/app_analytics/local_app_analytics_sdk.h"
#include "services/sl_service.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/analytics/wavro_analytic.h"
#include "starlume_sdk/api/starlume_event.h"
#include "starlume_sdk/core/sl_logger.h"

namespace {

using backend::sl::WavroPlatformClient;
using starlume::api::StarlumeEvent;

constexpr int kRound = 50;
constexpr double kGoalRatio = 1.0;
constexpr const char* kSlDomain = "sl.court.bench";
constexpr const char* kSlKey = "bench-sl-android";

// The bridge, and the web3 analytics on the same world logged in to a local SL.
class Setup {
 public:
  static Setup& Get() {
    static Setup setup;
    return setup;
  }
  bench::BenchBridge& bridge() { return bridge_; }
  const std::string& error() const { return error_.empty() ? bridge_.error() : error_; }

  ~Setup() {
    WavroPlatformClient::Close();
    WavroPlatformClient::Reset();
    if (service_) service_->Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Frames until the SL client has sent every queued batch.
  bool DrainSl() {
    return bridge_.FramesUntil([] {
      return starlume::analytics::WavroAnalytic::QueuedEvents().empty() &&
             WavroPlatformClient::Instance()->RequestQueue().Count() == 0;
    });
  }

 private:
  Setup() : bridge_("starlume", kRound) {
    if (!bridge_.error().empty()) return;
    dir_ = std::filesystem::temp_directory_path() / ("court-starlume-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    engine::Device::Update([this](engine::DeviceFacts& facts) { facts.persistentDataPath = dir_.string(); });
    standin::app_analytics::AppAnalyticsSdk::Set(std::make_shared<standin::app_analytics::LocalAppAnalyticsSdk>());

    services::SlServiceSettings settings;
    settings.apiKeys = {kSlKey};
    services::SlService::Options options;
    options.dataDir = (dir_ / "sl").string();
    options.domain = kSlDomain;
    options.settings = settings;
    auto service = services::SlService::Start(options);
    if (!service) {
      error_ = service.error();
      return;
    }
    service_ = std::move(*service);
    WavroPlatformClient::Reset({kSlDomain, service_->TransportSettings(), {}});
    WavroPlatformClient::Initialize(backend::sl::EnvironmentMode::Live, false);
    bool loggedIn = false;
    WavroPlatformClient::LoginSuccessfulEvent().Subscribe([&loggedIn] { loggedIn = true; });
    WavroPlatformClient::OpenTransportCompletedEvent().Subscribe([](bool opened) {
      if (!opened) return;
      backend::sl::LoginRequest request;
      request.__set_apiKey(kSlKey);
      WavroPlatformClient::Login(request);
    });
    WavroPlatformClient::OpenTransport();
    if (!bridge_.FramesUntil([&loggedIn] { return loggedIn && WavroPlatformClient::Initialized(); })) {
      error_ = bench::NotWithinDeadline("the SL client did not log in to the local SL");
      return;
    }
    WavroPlatformClient::LoginSuccessfulEvent().Clear();
    WavroPlatformClient::OpenTransportCompletedEvent().Clear();
    // As court runs it: the web3 SDK's verbose log on.
    starlume::core::SLLogger::EnableVerboseLogging();
    controller_.Init();
    if (!DrainSl()) error_ = bench::NotWithinDeadline("the session start did not reach the local SL");
  }

  bench::BenchBridge bridge_;
  std::filesystem::path dir_;
  std::unique_ptr<services::SlService> service_;
  starlume::analytics::StarlumeAnalyticsController controller_;
  std::string error_;
};

void BM_LevelCompletedToBothSinksAgainstTheBridge(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.error().empty()) {
    state.SkipWithError(setup.error().c_str());
    return;
  }
  auto& bridge = setup.bridge();
  const StarlumeEvent::CustomEventParameters parameters{{"uniqueLevelID", "4"}};
  bench::TimeAgainstBridgeTracking(
      state, bridge, kRound, [&] { StarlumeEvent::OnLevelCompleted(3, 120, &parameters); }, "Level_Completed",
      plix::platform::AnalyticsParameters{{"level", "3"}, {"score", "120"}, {"uniqueLevelID", "4"}},
      [&] { return bridge.Drain() && setup.DrainSl(); },
      bench::NotWithinDeadline("a local service did not take a round"), kGoalRatio);
}
BENCHMARK(BM_LevelCompletedToBothSinksAgainstTheBridge)
    ->Iterations(20 * kRound)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
