// The platform bridge's TrackAnalyticsEvent on the main thread while the service cannot be reached,
// so that every tracked event stays pending, with the preferences in SQLite as court keeps them.
// Goal: with 10 000 events pending, a call (and the frame after it) costs at most 1.5 times what it
// costs with none pending, both measured in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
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

using backend::kelto::DereRazureduClient;
using plix::platform::DereRazuredu;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kDomain = "kelto.court.bench";
constexpr const char* kKey = "bench-kelto-android";
// Events tracked before the second set of samples. The first kSamples count towards it, so 500
// timed and 9,500 untimed calls make the 10,000.
constexpr int kPending = 10000;
constexpr int kSamples = 500;
constexpr double kGoalRatio = 1.5;
constexpr double kFrameSeconds = 1.0 / 60;

// A bridge initialised on a world of its own, its login aimed at a port nobody listens on.
class OfflineBridge {
 public:
  // The store, device facts, Android bridge and world are set before the client and DereRazuredu
  // start on them. If the store does not open, the constructor returns early with `error_` set and
  // `world_` null, so callers check `error()` before TrackAndFrame.
  OfflineBridge() {
    engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
    // The process id keeps concurrent runs apart. Repetitions in one process share the path, so
    // the destructor's removal is what gives the next bridge an empty store.
    dir_ = std::filesystem::temp_directory_path() / ("court-offline-bench-" + std::to_string(::getpid()));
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
    backend::runtime::HttpTransportSettings unreachable;
    // Each host of the domain is routed to port 1 on the loopback address, so requests stay on
    // this machine and normally fail at once instead of waiting for a timeout.
    for (const auto& host : services::KeltoService::HostsFor(kDomain))
      unreachable.routes.push_back({host, 443, "127.0.0.1", 1});
    clock_ = std::make_shared<engine::ManualClock>();
    world_ = std::make_unique<engine::World>(clock_);
    DereRazureduClient::Reset({kDomain, unreachable, {}});
    DereRazuredu::Reset();
    auto settings = std::make_shared<plix::platform::DereRazureduSettings>();
    settings->ApiKeyAndroid = kKey;
    settings->Environment = plix::platform::EnvironmentMode::Live;
    DereRazuredu::Initialize(
        plix::platform::AppProperties{"2.0.0", 42, 1700000000000},
        [] {
          return plix::platform::PlixSessionProperties{4242, true};
        },
        settings);
    DereRazuredu::UpdateUserConsent(true, true);
  }

  // Takes things down roughly in reverse: the bridge and its client go first, while the world and
  // the store still exist. It also runs after a failed open, when `world_` is null.
  ~OfflineBridge() {
    DereRazuredu::Reset();
    DereRazureduClient::Close();
    DereRazureduClient::Reset();
    standin::android::AndroidBridge::Set(nullptr);
    world_.reset();
    engine::Prefs::SetStore(nullptr);
    engine::Log::SetConsoleWriter(nullptr);
    // With `ec`, a failed removal is reported there rather than thrown, which in a destructor
    // would end the process.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  const std::string& error() const { return error_; }

  // One tracked event and the frame after it; the time both took.
  bench::Duration TrackAndFrame() {
    // Real time is measured, while the world's clock moves just a sixtieth of a second per event:
    // 10,500 events make 175 simulated seconds.
    auto start = SteadyClock::now();
    DereRazuredu::TrackAnalyticsEvent(
        "Level_Finish", {{"level_id", std::to_string(++level_)}, {"status", "won"}, {"duration", "61.5"}});
    clock_->Advance(kFrameSeconds);
    world_->Step();
    return SteadyClock::now() - start;
  }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::World> world_;
  // Empty when the store opened.
  std::string error_;
  int level_ = 0;
};

void BM_TrackWhileOfflineWithManyPending(benchmark::State& state) {
  for (auto _ : state) {
    // A new bridge for each iteration, so the pending count starts again from none.
    OfflineBridge bridge;
    if (!bridge.error().empty()) {
      state.SkipWithError(bridge.error().c_str());
      return;
    }
    std::vector<bench::Duration> none;
    // These samples add to the queue themselves: the first runs with none pending, the last with
    // 499.
    for (int i = 0; i < kSamples; ++i) none.push_back(bridge.TrackAndFrame());
    for (int i = kSamples; i < kPending; ++i) bridge.TrackAndFrame();
    std::vector<bench::Duration> many;
    // Runs with 10,000 to 10,499 events pending.
    for (int i = 0; i < kSamples; ++i) many.push_back(bridge.TrackAndFrame());
    double noneMedian = bench::Percentile(none, 0.5, 1e6);
    double manyMedian = bench::Percentile(many, 0.5, 1e6);
    // A factor of 1 gives seconds, the unit SetIterationTime takes, so the reported time is one
    // median call and not the whole loop.
    state.SetIterationTime(bench::Percentile(many, 0.5, 1));
    state.counters["none_pending_median_us"] = noneMedian;
    state.counters["pending_10000_median_us"] = manyMedian;
    state.counters["ratio"] = manyMedian / noneMedian;
    state.counters["goal_ratio"] = kGoalRatio;
    // Read while the bridge still exists, as its destructor resets DereRazuredu. If nothing was
    // delivered it shows 10,500, the second samples included.
    state.counters["pending"] = static_cast<double>(DereRazuredu::PendingAnalyticsEvents().size());
  }
}
// One iteration already tracks 10,500 events; the spread comes from three repetitions, each with
// its own bridge.
BENCHMARK(BM_TrackWhileOfflineWithManyPending)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
