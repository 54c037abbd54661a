// One change of the shop save file in a temporary data folder, as an unlock makes it: read the file,
// change it, write it to a temporary file, flush that to the disk and move it over the save file.
// Goal: under 2 ms median, and within 3 times a plain write of the same bytes to a temporary file,
// flushed and moved over the file the same way, measured in the same run (interleaved with it).
//
// The read of a hostile save of 1.3 MB: 30 000 pairs of one class whose name holds a 470 KB assembly
// name. Goal: under 50 ms median, and within 3 times the parse of the same bytes into their object
// graph alone (interleaved with it): the reader stays linear in the file's size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/durations.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/nrbf.h"
#include "sdk/economy/plix_shop_saver.h"
#include "sdk/economy/shop_save.h"
#include "tests/sdk/economy/shop_save_layouts.h"

namespace {

using plix::economy::ItemRarity;
using plix::economy::PlixShopSaver;
using SteadyClock = std::chrono::steady_clock;

constexpr double kGoalMilliseconds = 2;
constexpr double kGoalRatio = 3;

std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The baseline: the same bytes, written, flushed and moved over the file, with no reading or encoding.
bool PlainWriteAndRename(const std::filesystem::path& path, const std::vector<char>& bytes) {
  auto temporary = path;
  temporary += ".plain";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  std::filesystem::rename(temporary, path.string() + ".copy", ec);
  return ok && !ec;
}

void BM_SaveNewShopItem(benchmark::State& state) {
  auto folder = std::filesystem::temp_directory_path() / ("court-shop-save-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  engine::Device::Update([&folder](engine::DeviceFacts& facts) { facts.persistentDataPath = folder.string(); });
  engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});

  // A shop where a player has unlocked a dozen items in each rarity.
  for (int id = 0; id < 12; ++id) {
    for (auto rarity : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic}) {
      if (!PlixShopSaver::SaveNewShopItem(id, rarity, true).ok()) state.SkipWithError("the set-up save failed");
    }
  }
  auto path = PlixShopSaver::FilePath();

  std::vector<bench::Duration> saves;
  std::vector<bench::Duration> plains;
  int id = 0;
  for (auto _ : state) {
    // Putting items in use rewrites the file without growing it.
    auto start = SteadyClock::now();
    auto saved = PlixShopSaver::SaveNewShopItem(id++ % 12, ItemRarity::Rare, false);
    auto end = SteadyClock::now();
    if (!saved.ok()) {
      state.SkipWithError(saved.error().c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    saves.push_back(end - start);

    state.PauseTiming();
    auto bytes = ReadAll(path);
    auto plainStart = SteadyClock::now();
    bool plain = PlainWriteAndRename(path, bytes);
    plains.push_back(SteadyClock::now() - plainStart);
    state.ResumeTiming();
    if (!plain) {
      state.SkipWithError("the plain write failed");
      break;
    }
  }

  bench::ReportAgainstBaseline(state, saves, plains, "plain", "ms", 1e3, kGoalMilliseconds, kGoalRatio);

  engine::Log::SetConsoleWriter(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SaveNewShopItem)
    ->Iterations(500)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr double kLongNameGoalMilliseconds = 50;

void BM_ReadLongNameSave(benchmark::State& state) {
  auto bytes = economy_test::LongNameSave(30'000, 470'000, [](int i) { return i % 3; });
  std::vector<bench::Duration> reads;
  std::vector<bench::Duration> parses;
  for (auto _ : state) {
    auto start = SteadyClock::now();
    auto save = plix::economy::ReadShopSave(bytes);
    auto end = SteadyClock::now();
    // The file is read to its end and refused for its repeated rarity.
    if (save.ok()) {
      state.SkipWithError("the hostile save was taken");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    reads.push_back(end - start);

    state.PauseTiming();
    auto parseStart = SteadyClock::now();
    auto graph = engine::nrbf::Read(bytes);
    parses.push_back(SteadyClock::now() - parseStart);
    state.ResumeTiming();
    if (!graph.ok()) {
      state.SkipWithError(graph.error().c_str());
      break;
    }
  }
  bench::ReportAgainstBaseline(state, reads, parses, "parse", "ms", 1e3, kLongNameGoalMilliseconds, kGoalRatio);
}
BENCHMARK(BM_ReadLongNameSave)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
