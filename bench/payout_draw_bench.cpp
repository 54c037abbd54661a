// One payout draw of one slot over 20 included payout items: a `TargetedValue` draw, which weighs every
// item by its distance from the target, against a `FullRandom` draw over the same items, measured in the
// same run (interleaved with it). Each draw stores the draw record, as every draw does.
// Goal: the `TargetedValue` draw under 20 µs median, and within 5 times the `FullRandom` draw.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/durations.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "sdk/modules/game_economics/game_economics_manager.h"
#include "sdk/modules/game_economics/game_economics_settings.h"

namespace {

using plix::modules::game_economics::GameEconomicsManager;
using plix::modules::game_economics::GameEconomicsSettings;
using plix::modules::game_economics::PayoutDrawMode;
using plix::modules::game_economics::PayoutSpecification;
using SteadyClock = std::chrono::steady_clock;

constexpr double kGoalMicroseconds = 20;
constexpr double kGoalRatio = 5;
constexpr int kItemCount = 20;

std::shared_ptr<PayoutSpecification> OneSlot(const std::string& context, PayoutDrawMode mode, int modeValue,
                                             const std::vector<std::string>& names) {
  auto payout = std::make_shared<PayoutSpecification>();
  payout->PayoutContext(context);
  payout->MinItemsPerDraw(1);
  payout->MaxItemsPerDraw(1);
  payout->IncludedPayoutItems(names);
  payout->DrawMode(mode);
  payout->DrawModeValue(modeValue);
  return payout;
}

// Twenty payout items of rising value and the two payout rules over all of them.
std::shared_ptr<GameEconomicsSettings> Settings() {
  std::vector<std::shared_ptr<plix::content::PayoutContentItem>> items;
  std::vector<std::string> names;
  for (int id = 1; id <= kItemCount; ++id) {
    auto item = std::make_shared<plix::content::PayoutContentItem>();
    item->ItemID(id);
    item->ItemName("Coins_" + std::to_string(id));
    item->RewardID(1);
    item->Weight(1);
    item->MinAmount(id * 5);
    item->MaxAmount(id * 10);
    item->UnitValue(1);
    names.push_back(item->ItemName());
    items.push_back(std::move(item));
  }
  auto settings = std::make_shared<GameEconomicsSettings>();
  settings->PayoutContentItems(std::move(items));
  settings->AllPayoutSpecs({OneSlot("Targeted", PayoutDrawMode::TargetedValue, 60, names),
                            OneSlot("Random", PayoutDrawMode::FullRandom, 0, names)});
  return settings;
}

void BM_TargetedValueDraw(benchmark::State& state) {
  engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
  engine::Prefs::SetStore(std::make_shared<engine::MemoryPrefsStore>());
  engine::Random::InitState(11);
  GameEconomicsManager economics;
  economics.Initialize(Settings());
  const std::string targeted = "Targeted";
  const std::string random = "Random";

  std::vector<bench::Duration> targetedDraws;
  std::vector<bench::Duration> randomDraws;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    auto drawn = economics.DrawPayout(targeted);
    auto end = SteadyClock::now();
    benchmark::DoNotOptimize(drawn);
    if (drawn.size() != 1) {
      state.SkipWithError("the targeted draw gave no result");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    targetedDraws.push_back(end - start);

    state.PauseTiming();
    auto randomStart = SteadyClock::now();
    auto randomDrawn = economics.DrawPayout(random);
    randomDraws.push_back(SteadyClock::now() - randomStart);
    benchmark::DoNotOptimize(randomDrawn);
    state.ResumeTiming();
  }

  bench::ReportAgainstBaseline(state, targetedDraws, randomDraws, "full_random", "us", 1e6, kGoalMicroseconds,
                               kGoalRatio);
  engine::Log::SetConsoleWriter(nullptr);
}
BENCHMARK(BM_TargetedValueDraw)
    ->Iterations(5000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
