// Frame loop and preferences costs. Goals: a frame over 1 000 objects with an update hook under
// 20 us; a durable preferences write under 50 us median.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/world.h"

namespace {

struct Spinner : engine::Component {
  float angle = 0;
  void Update() override { angle += engine::Time::deltaTime(); }
};

void BM_FrameWithThousandObjects(benchmark::State& state) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::World world(clock);
  for (int i = 0; i < 1000; ++i) world.CreateGameObject("Spinner")->AddComponent<Spinner>();
  for (auto _ : state) {
    clock->Advance(1.0 / 60);
    world.Step();
  }
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_FrameWithThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_DurablePrefsWrite(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("court-bench-" + engine::Guid::NewGuid());
  std::filesystem::create_directories(dir);
  {
    auto store = engine::SqlitePrefsStore::Open((dir / "prefs.sqlite3").string());
    if (!store) {
      state.SkipWithError(store.error().c_str());
      return;
    }
    int i = 0;
    for (auto _ : state) (*store)->SetString("tracking_data", "{\"_sessionCount\":" + std::to_string(i++) + "}");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DurablePrefsWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
