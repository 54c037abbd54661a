// The platform bridge's TrackAnalyticsEvent on the main thread, logged in to the local Kelto over
// HTTPS, with the preferences in SQLite in a temporary folder as court keeps them. Goal: one event
// built, stored and queued in under 50 us median.
//
// The bridge stores an event before the call returns on the main thread; each sample is the call and
// the frame after it together.
//
// Calls come in rounds of kRound; between rounds, outside the samples, frames run until the local
// Kelto accepted the round and the bridge deleted its stored events. The accepted batches are handled
// there, which keeps that work out of the samples (apart from the rare batch the session loop happens
// to send within a round). What many pending events cost is measured by offline_bench.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "bench/durations.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "platform/android/local_android_bridge.h"
#include "sdk/platform/dere_razuredu.h"
#include "services/kelto_service.h"

namespace {

using namespace std::chrono_literals;
using backend::kelto::DereRazureduClient;
using plix::platform::DereRazuredu;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kDomain = "kelto.court.bench";
constexpr const char* kKey = "bench-kelto-android";
constexpr int kRound = 50;
constexpr double kGoalMicroseconds = 50;
constexpr double kFrameSeconds = 1.0 / 60;

bool NoStoredEvents() {
  for (const auto& [key, value] : engine::Prefs::Store().Entries()) {
    if (key.starts_with("plix_event_")) return false;
  }
  return true;
}

// The bridge initialised on a world of its own and logged in to the local Kelto.
class Setup {
 public:
  static Setup& Get() {
    static Setup setup;
    return setup;
  }

  const std::string& error() const { return error_; }

  void Frame() {
    clock_->Advance(kFrameSeconds);
    world_->Step();
  }

  // Frames, each with a short real pause for the client's threads, until `pred` holds; false after a
  // generous limit.
  template <class Pred>
  bool FramesUntil(Pred pred) {
    auto deadline = SteadyClock::now() + 60s;
    while (!pred()) {
      if (SteadyClock::now() > deadline) return false;
      Frame();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

 private:
  Setup() {
    // A line for every tracked event would swamp the terminal and time the terminal too.
    engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
    dir_ = std::filesystem::temp_directory_path() / ("court-bridge-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto store = engine::SqlitePrefsStore::Open((dir_ / "prefs.sqlite3").string());
    if (!store) {
      error_ = store.error();
      return;
    }
    engine::Prefs::SetStore(std::shared_ptr<engine::IPrefsStore>(std::move(*store)));
    engine::Device::Update([](engine::DeviceFacts& facts) {
      facts.platform = engine::RuntimePlatform::Android;
      facts.deviceUniqueIdentifier = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    });
    standin::android::AndroidBridge::Set(std::make_shared<standin::android::LocalAndroidBridge>());

    services::KeltoServiceSettings serviceSettings;
    serviceSettings.apiKeys = {kKey};
    // A round goes in one batch.
    serviceSettings.batchSize = kRound;
    services::KeltoService::Options options;
    options.dataDir = dir_ / "kelto";
    options.domain = kDomain;
    options.settings = serviceSettings;
    auto service = services::KeltoService::Start(options);
    if (!service) {
      error_ = service.error();
      return;
    }
    service_ = std::move(*service);

    clock_ = std::make_shared<engine::ManualClock>();
    world_ = std::make_unique<engine::World>(clock_);
    DereRazureduClient::Reset({kDomain, service_->TransportSettings(), {}});
    DereRazuredu::Reset();
    auto settings = std::make_shared<plix::platform::DereRazureduSettings>();
    settings->ApiKeyAndroid = kKey;
    settings->Environment = plix::platform::EnvironmentMode::Live;
    bool initialized = false;
    DereRazuredu::DereRazureduInitialized().Subscribe([&initialized] { initialized = true; });
    DereRazuredu::Initialize(
        plix::platform::AppProperties{"2.0.0", 42, 1700000000000},
        [] {
          return plix::platform::PlixSessionProperties{4242, false};
        },
        settings);
    DereRazuredu::UpdateUserConsent(true, true);
    if (!FramesUntil([&initialized] { return initialized; })) error_ = "the bridge did not log in to the local Kelto";
    DereRazuredu::DereRazureduInitialized().Clear();
  }

  ~Setup() {
    DereRazuredu::Reset();
    DereRazureduClient::Close();
    DereRazureduClient::Reset();
    if (service_) service_->Stop();
    service_.reset();
    standin::android::AndroidBridge::Set(nullptr);
    world_.reset();
    engine::Prefs::SetStore(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
  std::unique_ptr<services::KeltoService> service_;
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::World> world_;
  std::string error_;
};

void BM_TrackAnalyticsEventStoredAndQueued(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.error().empty()) {
    state.SkipWithError(setup.error().c_str());
    return;
  }
  std::vector<bench::Duration> samples;
  std::vector<bench::Duration> calls;
  std::vector<bench::Duration> frames;
  int inRound = 0;
  int level = 0;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    DereRazuredu::TrackAnalyticsEvent("Level_Finish",
                                      {{"level_id", std::to_string(++level)}, {"status", "won"}, {"duration", "61.5"}});
    auto called = SteadyClock::now();
    setup.Frame();
    auto stored = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(stored - start).count());
    samples.push_back(stored - start);
    calls.push_back(called - start);
    frames.push_back(stored - called);
    if (++inRound < kRound) continue;
    inRound = 0;
    if (!setup.FramesUntil([] { return DereRazuredu::PendingAnalyticsEvents().empty() && NoStoredEvents(); })) {
      state.SkipWithError("the local Kelto did not accept a round within a minute");
      return;
    }
  }
  bench::ReportDurations(state, samples, "us", 1e6);
  // Where the time goes.
  state.counters["call_median_us"] = bench::Percentile(calls, 0.5, 1e6);
  state.counters["store_frame_median_us"] = bench::Percentile(frames, 0.5, 1e6);
  state.counters["goal_median_us"] = kGoalMicroseconds;
}
BENCHMARK(BM_TrackAnalyticsEventStoredAndQueued)
    ->Iterations(20 * kRound)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
