// One game event from the game event bus through the analytics module, with log lines going to a
// writer that drops them.
//
// Queued: four backend adaptors that are not ready yet, so the event goes into each one's queue.
// Goal: under 10 us median per event.
//
// Sent: the backend adaptor ready, so the event goes to the platform bridge, logged in to the local
// Kelto over HTTPS with the preferences in SQLite. Each sample is the dispatch and the frame after it
// (the bridge stores the event then at the latest), against one TrackAnalyticsEvent of the same event
// and its frame, taken in turn within the same loop. Goal: the module's median under 1.5 times the
// bridge's. As in bridge_bench, events come in rounds, between which, outside the samples, frames run
// until Kelto has accepted the round.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_bridge.h"
#include "bench/durations.h"
#include "engine/container.h"
#include "sdk/analytics/analytics_manager.h"
#include "sdk/analytics/analytics_settings.h"
#include "sdk/analytics/dere_razuredu_analytics_adaptor.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/events/game_event_manager.h"
#include "sdk/platform/plix_main_thread_runner.h"

namespace {

using plix::analytics::AnalyticsManager;
using plix::analytics::AnalyticsSettings;
using plix::analytics::DereRazureduAnalyticsAdaptor;
using plix::core::GameEventType;
using plix::core::TextArray;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRound = 50;
constexpr double kQueuedGoalMicroseconds = 10;
constexpr double kSentGoalRatio = 1.5;

const plix::core::EventData& LevelPassed() {
  static const plix::core::EventData data = TextArray{"3", "120", "mode", "hard"};
  return data;
}

// The bridge, and the hub with the game event module on the same world, started.
class Setup {
 public:
  static Setup& Get() {
    static Setup setup;
    return setup;
  }

  bench::BenchBridge& bridge() { return bridge_; }
  std::shared_ptr<plix::events::GameEventManager> events() const { return events_; }
  const std::string& error() const { return bridge_.error(); }

  // An analytics module over these adaptors, its start-up step reported. The caller drops it before
  // it makes another, so only one hears the bus.
  std::unique_ptr<AnalyticsManager> StartModule(
      std::vector<std::shared_ptr<plix::analytics::AnalyticsAdaptor>> adaptors) {
    auto settings = std::make_shared<AnalyticsSettings>();
    auto step = std::make_shared<plix::core::SDKInitializationStep>("AnalyticsStep");
    settings->ModuleInitializationStep(step);
    settings->SetAnalyticsAdaptors(std::move(adaptors));
    auto module = std::make_unique<AnalyticsManager>();
    module->Initialize(settings);
    step->Run();
    if (!bridge_.FramesUntil([&module] { return module->IsReadyToTrack(); })) return nullptr;
    return module;
  }

 private:
  Setup() : bridge_("analytics", kRound) {
    if (!bridge_.error().empty()) return;
    auto container = std::make_shared<engine::Container>();
    container->BindInstance<plix::core::IGameEventManager>(events_);
    auto& world = bridge_.world();
    world.SetContainer(container);
    auto config = std::make_shared<plix::core::PlixGlobalConfig>();
    config->analyticsEnabled = true;
    world.BeginBatch();
    auto* object = world.CreateGameObject("Hub");
    auto* runner = object->AddComponent<plix::platform::PlixMainThreadRunner>();
    auto* hub = object->AddComponent<plix::core::PlixGameManager>();
    hub->Runner(runner);
    hub->PlixGlobalConfig(config);
    world.EndBatch();
    bridge_.Frame();
  }

  bench::BenchBridge bridge_;
  std::shared_ptr<plix::events::GameEventManager> events_ = std::make_shared<plix::events::GameEventManager>();
};

void BM_GameEventToFourQueues(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.error().empty()) {
    state.SkipWithError(setup.error().c_str());
    return;
  }
  std::vector<std::shared_ptr<plix::analytics::AnalyticsAdaptor>> adaptors;
  for (int i = 0; i < 4; ++i) adaptors.push_back(std::make_shared<DereRazureduAnalyticsAdaptor>());
  auto module = setup.StartModule(adaptors);
  if (!module) {
    state.SkipWithError(bench::NotWithinDeadline("the analytics module did not start").c_str());
    return;
  }
  auto events = setup.events();
  std::vector<bench::Duration> samples;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    events->DispatchGameEvent(GameEventType::OnLevelPassed, LevelPassed());
    auto done = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(done - start).count());
    samples.push_back(done - start);
  }
  bench::ReportDurations(state, samples, "us", 1e6);
  state.counters["goal_median_us"] = kQueuedGoalMicroseconds;
  state.counters["queued"] =
      static_cast<double>(std::static_pointer_cast<DereRazureduAnalyticsAdaptor>(adaptors[0])->QueuedEvents().size());
}
BENCHMARK(BM_GameEventToFourQueues)
    ->Iterations(20000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_GameEventToTheBridgeAgainstTheBridgeAlone(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.error().empty()) {
    state.SkipWithError(setup.error().c_str());
    return;
  }
  auto backend = std::make_shared<DereRazureduAnalyticsAdaptor>();
  backend->Activate();
  auto module = setup.StartModule({backend});
  if (!module) {
    state.SkipWithError(bench::NotWithinDeadline("the analytics module did not start").c_str());
    return;
  }
  auto events = setup.events();
  auto& bridge = setup.bridge();
  bench::TimeAgainstBridgeTracking(
      state, bridge, kRound, [&] { events->DispatchGameEvent(GameEventType::OnLevelPassed, LevelPassed()); },
      "Level_Completed", plix::platform::AnalyticsParameters{{"level", "3"}, {"score", "120"}, {"mode", "hard"}},
      [&] { return bridge.Drain(); }, bench::NotWithinDeadline("the local Kelto did not accept a round"),
      kSentGoalRatio);
}
BENCHMARK(BM_GameEventToTheBridgeAgainstTheBridgeAlone)
    ->Iterations(20 * kRound)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
