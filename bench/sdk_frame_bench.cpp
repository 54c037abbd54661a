// The publisher SDK's cost per frame once it has started and every module is idle: the consent
// accepted, the interstitial and the rewarded ad loaded, the banner up and no ad on screen, every
// analytics adaptor ready, the attribution data and its conversion value arrived. Goals: a median under
// 20 us a frame and a 99th percentile under 167 us (1% of a frame at 60 fps).
//
// The SDK starts as court starts it (app::StartPlix, against the local services over HTTPS), without
// the game's scenes, on a manual clock with a fixed frame delta. Each sample is one frame: the clock's
// step and the world's frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/backend_connection.h"
#include "app/options.h"
#include "app/plix_startup.h"
#include "bench/bench_world.h"
#include "bench/deadline.h"
#include "bench/durations.h"
#include "engine/ui/query.h"
#include "platform/ads/local_ad_mediation_sdk.h"
#include "sdk/ads/ad_manager.h"
#include "sdk/analytics/analytics_adaptor.h"
#include "sdk/attribution/adjust_attribution_adaptor.h"
#include "sdk/attribution/attribution_manager.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/dere_razuredu.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFrames = 20000;
constexpr double kGoalMedianMicroseconds = 20;
constexpr double kGoalP99Microseconds = 167;
// The attribution stand-in sends its conversion value this long after its start.
constexpr double kSettleSeconds = 5;

// court's start of the SDK in a world of its own, stepped until every module is idle.
class IdleSdk : public bench::BenchWorld {
 public:
  // court's clock with a fixed delta starts at the time of the launch.
  IdleSdk() : BenchWorld("sdk-frame", std::chrono::system_clock::now()) {
    if (!error_.empty()) return;
    app::CourtOptions options;
    auto connection = app::ConnectBackend(options, dir());
    if (!connection) {
      error_ = connection.error();
      return;
    }
    connection_ = std::move(*connection);
    app::UseBackend(*connection_);
    app::StartPlix(world());
    if (!FramesUntil([this] { return Idle(); }))
      error_ = bench::NotWithinDeadline("the SDK did not settle (" + waitingFor_ + ")");
  }

  ~IdleSdk() override {
    world().Quit();
    EndWorld();
    app::StopBackendClients();
    connection_.reset();
  }

 private:
  using Hub = plix::core::PlixGameManager;
  using DereRazuredu = plix::platform::DereRazuredu;

  // One step towards idle each frame; true once there.
  bool Idle() {
    auto* hub = Hub::Instance();
    if (!DereRazuredu::UserConsentData()->ATTPermittedForPlix) {
      // The consent popup of a first start, answered as a player does once it shows.
      waitingFor_ = "the consent popup";
      engine::ui::TapByNameOrText(world(), "YesButton");
      return false;
    }
    if (!hub || !hub->Started()) {
      waitingFor_ = "the SDK's start";
      return false;
    }
    auto ads = std::dynamic_pointer_cast<plix::ads::AdManager>(hub->AdManager());
    if (!ads) {
      waitingFor_ = "the ad module";
      return false;
    }
    if (!startedAt_) {
      startedAt_ = world().time().unscaledTime;
      ads->ShowBannerAd(plix::core::BannerPosition::BottomCenter, 320, 50);
      // The player leaves the game for a frame; at the return the social adaptor gets ready.
      world().SendApplicationFocus(false);
      world().SendApplicationPause(true);
      return false;
    }
    if (!resumed_) {
      resumed_ = true;
      world().SendApplicationPause(false);
      world().SendApplicationFocus(true);
      return false;
    }
    auto mediation = std::dynamic_pointer_cast<standin::ads::LocalAdMediationSdk>(standin::ads::AdMediationSdk::Get());
    auto banner = ads->GetSettings() ? ads->GetSettings()->GetBannerAdID() : std::string();
    if (!mediation || !mediation->BannerShown(banner) || mediation->ShownAd()) {
      waitingFor_ = "the banner";
      return false;
    }
    // Loaded, as the mediation adapter has them; the game's pacing rules are not asked.
    auto& provider = ads->AdProvider();
    if (!provider || !provider->InterstitialAdReadyToShow() || !provider->RewardedAdReadyToShow()) {
      waitingFor_ = "the interstitial and rewarded ads";
      return false;
    }
    if (!AnalyticsReady(*hub)) {
      waitingFor_ = "the analytics adaptors";
      return false;
    }
    if (!AttributionArrived(*hub)) {
      waitingFor_ = "the attribution data";
      return false;
    }
    waitingFor_ = "the conversion value";
    return world().time().unscaledTime >= *startedAt_ + kSettleSeconds;
  }

  static bool AnalyticsReady(Hub& hub) {
    auto analytics = hub.AnalyticsManager();
    auto settings = analytics ? analytics->GetSettings() : nullptr;
    if (!settings || !analytics->IsReadyToTrack()) return false;
    for (const auto& adaptor : settings->GetAnalyticsAdapters()) {
      if (!adaptor || !adaptor->IsAdaptorReady()) return false;
    }
    return true;
  }

  static bool AttributionArrived(Hub& hub) {
    auto attribution = std::dynamic_pointer_cast<plix::attribution::AttributionManager>(hub.AttributionManager());
    auto settings = attribution ? attribution->GetSettings() : nullptr;
    if (!settings || !attribution->IsAdaptersReady()) return false;
    for (const auto& adaptor : settings->GetAttributionAdaptors()) {
      auto adjust = std::dynamic_pointer_cast<plix::attribution::AdjustAttributionAdaptor>(adaptor);
      if (adjust && !adjust->Attribution()) return false;
    }
    return true;
  }

  std::optional<app::BackendConnection> connection_;
  std::optional<double> startedAt_;
  bool resumed_ = false;
  std::string waitingFor_;
};

void BM_IdleSdkFrame(benchmark::State& state) {
  IdleSdk sdk;
  if (!sdk.error().empty()) {
    state.SkipWithError(sdk.error().c_str());
    return;
  }
  std::vector<bench::Duration> frames;
  frames.reserve(kFrames);
  for (auto _ : state) {
    auto start = SteadyClock::now();
    sdk.Frame();
    auto took = SteadyClock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    frames.push_back(took);
  }
  bench::ReportDurations(state, frames, "us", 1e6);
  state.counters["p99_us"] = bench::Percentile(frames, 0.99, 1e6);
  state.counters["goal_median_us"] = kGoalMedianMicroseconds;
  state.counters["goal_p99_us"] = kGoalP99Microseconds;
}
BENCHMARK(BM_IdleSdkFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
