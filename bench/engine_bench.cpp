// Frame loop, preferences and document costs. Goals: a frame over 1 000 objects with an update hook
// under 20 us; a durable preferences write under 50 us median; an object of 100 000 members (a hostile
// stored event or remote values file) parsed well under a second, as its members grow linearly.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/json.h"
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

void BM_ParseObjectWithManyMembers(benchmark::State& state) {
  auto members = static_cast<int>(state.range(0));
  std::string text = "{";
  for (int i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"value\"";
  text += "}";
  for (auto _ : state) {
    auto parsed = engine::json::Parse(text);
    if (!parsed) state.SkipWithError(parsed.error().c_str());
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["members"] = members;
}
BENCHMARK(BM_ParseObjectWithManyMembers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
