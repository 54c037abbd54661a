// The player-model records of a year of daily play (1 100 sessions, 7 300 level attempts, 3 650
// interstitials, 1 100 rewarded ads and 18 250 banners) in the SQLite preferences store, against a store
// of 100 records as the baseline. Goals:
// - append: one level attempt (start, pause, continue, finish) and one banner impression each cost at
//   most twice the baseline's median and under 1 ms median;
// - size: the checkpointed database file is at most 1.5 times the length of the records' stored form
//   (every key and text), and 1 000 more records grow it by at most 1.5 times their own length;
// - start: loading the year takes under 500 ms and adds at most 1.5 times its stored form's length in
//   resident memory;
// - reader: the session number, the last record and the click-through rate cost at most twice the
//   baseline.
//
// The stores are built once, each in a child process so that building leaves no memory behind in this
// one, with the server time on a manual clock that moves through the days. Samples of the two stores
// alternate, so a change in the machine's load reaches both alike.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/durations.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "sdk/data/advertisement_data.h"
#include "sdk/data/player_model_records.h"
#include "sdk/data/record_services.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/container_records.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/session_container.h"
#include "sdk/platform/backend_client.h"
#include "sdk/platform/dere_razuredu.h"
#include "sdk/platform/local_dere_razuredu.h"

namespace {

namespace fs = std::filesystem;
using namespace plix::ml;
using SteadyClock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60;
constexpr std::int64_t kDay = 86'400'000;

struct Counts {
  int sessions, levels, interstitials, rewarded, banners;
  int total() const { return sessions + levels + interstitials + rewarded + banners; }
};

constexpr Counts kYear{1'100, 7'300, 3'650, 1'100, 18'250};
constexpr Counts kBaseline{4, 23, 12, 3, 58};

// The five containers as the module holds them.
struct Containers {
  Containers()
      : levels(std::make_shared<LevelContainer>()),
        sessions(std::make_shared<SessionContainer>()),
        rewarded(std::make_shared<RewardedAdContainer>()),
        interstitials(std::make_shared<InterstitialAdContainer>()),
        banners(std::make_shared<BannerAdContainer>()),
        reader(std::make_shared<ContainerRecords>(sessions, levels, banners, interstitials, rewarded)) {
    levels->Sessions(sessions);
  }
  // The stored form's length, in characters.
  int Load() { return levels->Load() + sessions->Load() + rewarded->Load() + interstitials->Load() + banners->Load(); }
  Counts Held() const {
    auto size = [](const auto& container) { return static_cast<int>(container->Collection()->Entries().size()); };
    return {size(sessions), size(levels), size(interstitials), size(rewarded), size(banners)};
  }

  std::shared_ptr<LevelContainer> levels;
  std::shared_ptr<SessionContainer> sessions;
  std::shared_ptr<RewardedAdContainer> rewarded;
  std::shared_ptr<InterstitialAdContainer> interstitials;
  std::shared_ptr<BannerAdContainer> banners;
  std::shared_ptr<ContainerRecords> reader;
};

// The server time, the main-thread runner and the preferences store the containers use.
class Environment {
 public:
  Environment() : clock_(std::make_shared<engine::ManualClock>()), world_(std::make_unique<engine::World>(clock_)) {
    engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
    plix::platform::BackendClient::SetInstance(std::make_shared<plix::platform::LocalBackendClient>());
    auto bridge = std::make_shared<plix::platform::LocalDereRazuredu>();
    plix::platform::DereRazuredu::SetInstance(bridge);
    bridge->Initialize({}, nullptr, nullptr);
  }

  ~Environment() {
    world_.reset();
    plix::platform::DereRazuredu::SetInstance(nullptr);
    plix::platform::BackendClient::SetInstance(nullptr);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void Advance(std::int64_t milliseconds) { clock_->Advance(static_cast<double>(milliseconds) / 1000.0); }
  void Frame() {
    clock_->Advance(kFrameSeconds);
    world_->Step();
  }

 private:
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::World> world_;
};

std::shared_ptr<engine::SqlitePrefsStore> Open(const fs::path& path) {
  auto store = engine::SqlitePrefsStore::Open(path.string());
  if (!store) return nullptr;
  return std::shared_ptr<engine::SqlitePrefsStore>(std::move(*store));
}

// Spreads `total` over the days: the share of day `day` of `days`.
int Share(int total, int day, int days) { return total * (day + 1) / days - total * day / days; }

// One level attempt: start, a pause and a continue, then the finish.
void LevelAttempt(Containers& c, Environment& env, int level) {
  c.levels->StartLevel(level);
  env.Advance(20'000);
  c.levels->PauseLevel(plix::data::ServerNow());
  env.Advance(3'000);
  c.levels->ContinueLevel(plix::data::ServerNow());
  env.Advance(40'000);
  c.levels->FinishLevel(level, level % 4 != 0);
}

// One banner refresh: the waiting record loads and is shown, and the next one waits.
void BannerImpression(Containers& c, Environment& env) {
  c.banners->AdLoaded();
  env.Advance(500);
  c.banners->AdImpression("Network A", "bottom", 0.00031, 2);
  env.Advance(30'000);
}

void VideoAd(BaseVideoAdContainer& ads, Environment& env, const std::string& unit, bool clicked) {
  ads.AdRequested(unit);
  env.Advance(2'000);
  ads.AdLoaded();
  env.Advance(60'000);
  ads.AdTriggered("LevelEnd");
  ads.AdImpression("Network B", "level-end", 0.0125, 0);
  env.Advance(15'000);
  if (clicked) ads.AdClicked();
  if (auto* rewarded = dynamic_cast<RewardedAdContainer*>(&ads)) rewarded->AdRewarded();
  ads.AdDismissed();
}

// Plays `counts` of records over `days` days.
void Play(Containers& c, Environment& env, Counts counts, int days) {
  int level = 1;
  c.banners->AdRequested("banner-unit");
  for (int day = 0; day < days; ++day) {
    engine::Prefs::WriteTogether([&] {
      int sessions = Share(counts.sessions, day, days);
      int levels = Share(counts.levels, day, days);
      int interstitials = Share(counts.interstitials, day, days);
      int rewarded = Share(counts.rewarded, day, days);
      int banners = Share(counts.banners, day, days);
      for (int s = 0; s < std::max(sessions, 1); ++s) {
        auto now = plix::data::ServerNow();
        auto id = now * 10'000 + s;
        if (s < sessions) c.sessions->StartSession(id, now);
        auto share = [&](int total) { return Share(total, s, std::max(sessions, 1)); };
        for (int i = 0; i < share(levels); ++i) LevelAttempt(c, env, level++);
        for (int i = 0; i < share(interstitials); ++i) VideoAd(*c.interstitials, env, "interstitial-unit", i % 7 == 0);
        for (int i = 0; i < share(rewarded); ++i) VideoAd(*c.rewarded, env, "rewarded-unit", false);
        for (int i = 0; i < share(banners); ++i) BannerImpression(c, env);
        if (s < sessions) {
          c.sessions->PauseSession(id, plix::data::ServerNow());
          env.Advance(60'000);
          c.sessions->EndSession(id, plix::data::ServerNow());
        }
      }
    });
    // The impressions' saves, queued for the main thread.
    env.Frame();
    env.Frame();
    env.Advance(kDay / 2);
  }
}

// Runs `work` in a child process; its exit status.
int InChild(const std::function<int()>& work) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(work());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Each store built once, with its stored form's length.
class Stores {
 public:
  static Stores& Get() {
    static Stores stores;
    return stores;
  }

  const std::string& error() const { return error_; }
  fs::path year() const { return dir_ / "year.sqlite3"; }
  fs::path baseline() const { return dir_ / "baseline.sqlite3"; }
  // A copy of a built store, for a benchmark that changes it.
  fs::path Copy(const fs::path& store, const std::string& name) const {
    auto copy = dir_ / (name + ".sqlite3");
    fs::copy_file(store, copy, fs::copy_options::overwrite_existing);
    return copy;
  }

 private:
  Stores() {
    dir_ = fs::temp_directory_path() / ("court-ml-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (auto [path, counts] : {std::pair{year(), kYear}, std::pair{baseline(), kBaseline}}) {
      int status = InChild([path = path, counts = counts] {
        Environment env;
        auto store = Open(path);
        if (!store) return 1;
        engine::Prefs::SetStore(store);
        Containers c;
        c.Load();
        Play(c, env, counts, counts.total() > 1'000 ? 365 : 2);
        engine::Prefs::SetStore(nullptr);
        return 0;
      });
      if (status != 0) error_ = "building the store " + path.string() + " failed";
    }
  }
  ~Stores() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string error_;
};

// A built store's copy, open and loaded.
struct Loaded {
  Loaded(const fs::path& path) : store(Open(path)) {
    engine::Prefs::SetStore(store);
    size = containers.Load();
  }
  void Use() const {
    engine::Prefs::SetStore(store);
    plix::data::PlayerModelRecords::Set(containers.reader);
  }

  std::shared_ptr<engine::SqlitePrefsStore> store;
  Containers containers;
  int size = 0;
};

// Times `step` on the year and on the baseline in turn, and reports both medians and their ratio.
void Alternate(benchmark::State& state, Environment& env, const std::string& name, const std::string& unit,
               double perSecond, const std::function<void(Loaded&)>& step) {
  auto& stores = Stores::Get();
  if (!stores.error().empty()) {
    state.SkipWithError(stores.error().c_str());
    return;
  }
  Loaded year(stores.Copy(stores.year(), name + "-year"));
  Loaded baseline(stores.Copy(stores.baseline(), name + "-baseline"));
  std::vector<bench::Duration> yearSamples, baselineSamples;
  for (auto _ : state) {
    for (auto* loaded : {&year, &baseline}) {
      loaded->Use();
      auto start = SteadyClock::now();
      step(*loaded);
      (loaded == &year ? yearSamples : baselineSamples).push_back(SteadyClock::now() - start);
      env.Advance(1'000);
    }
    state.SetIterationTime(std::chrono::duration<double>(yearSamples.back()).count());
  }
  auto yearMedian = bench::Percentile(yearSamples, 0.5, perSecond);
  auto baselineMedian = bench::Percentile(baselineSamples, 0.5, perSecond);
  state.counters["year_median_" + unit] = yearMedian;
  state.counters["year_p90_" + unit] = bench::Percentile(yearSamples, 0.9, perSecond);
  state.counters["baseline_median_" + unit] = baselineMedian;
  state.counters["ratio_to_baseline"] = baselineMedian > 0 ? yearMedian / baselineMedian : 0;
  state.counters["goal_ratio"] = 2;
  engine::Prefs::SetStore(nullptr);
  plix::data::PlayerModelRecords::Set(nullptr);
}

void BM_AppendLevelAttempt(benchmark::State& state) {
  Environment env;
  int level = 100'000;
  Alternate(state, env, "level", "us", 1e6, [&](Loaded& loaded) { LevelAttempt(loaded.containers, env, level++); });
  state.counters["goal_median_us"] = 1'000;
}
BENCHMARK(BM_AppendLevelAttempt)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AppendBannerImpression(benchmark::State& state) {
  Environment env;
  Alternate(state, env, "banner", "us", 1e6, [&](Loaded& loaded) { BannerImpression(loaded.containers, env); });
  state.counters["goal_median_us"] = 1'000;
}
BENCHMARK(BM_AppendBannerImpression)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A thousand calls per sample, each sample in nanoseconds per call.
template <class Read>
void ReadThousand(Read read) {
  for (int i = 0; i < 1'000; ++i) benchmark::DoNotOptimize(read());
}

void BM_ReaderSessionNumber(benchmark::State& state) {
  Environment env;
  Alternate(state, env, "session-number", "ns", 1e6, [](Loaded&) {
    ReadThousand(
        [] { return plix::data::PlayerModelRecords::Get()->RecordCount(plix::data::PlayerModelContainer::Session); });
  });
}
BENCHMARK(BM_ReaderSessionNumber)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReaderLastRecord(benchmark::State& state) {
  Environment env;
  Alternate(state, env, "last-record", "ns", 1e6, [](Loaded&) {
    ReadThousand(
        [] { return plix::data::PlayerModelRecords::Get()->LastRecord(plix::data::PlayerModelContainer::Level); });
  });
}
BENCHMARK(BM_ReaderLastRecord)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReaderClickThroughRate(benchmark::State& state) {
  plix::data::AdvertisementData ad(-1, -1, -1);
  Environment env;
  Alternate(state, env, "ctr", "ns", 1e6, [&ad](Loaded&) {
    ReadThousand([&ad] { return ad.GetCTR(plix::data::AdvertisementData::AdType::BannerAd); });
  });
}
BENCHMARK(BM_ReaderClickThroughRate)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Loading the year store as the module does at start, from its file; the resident memory it adds is
// measured once, in a child process of its own.
void BM_LoadYearStore(benchmark::State& state) {
  auto& stores = Stores::Get();
  if (!stores.error().empty()) {
    state.SkipWithError(stores.error().c_str());
    return;
  }
  Environment env;
  std::vector<bench::Duration> samples;
  int size = 0;
  Counts held{};
  for (auto _ : state) {
    auto start = SteadyClock::now();
    {
      Loaded loaded(stores.year());
      size = loaded.size;
      held = loaded.containers.Held();
      engine::Prefs::SetStore(nullptr);
      samples.push_back(SteadyClock::now() - start);
    }
    state.SetIterationTime(std::chrono::duration<double>(samples.back()).count());
  }
  int pipe[2];
  if (::pipe(pipe) != 0) return;
  InChild([&] {
    // What the parent freed goes back to the system, so what the load takes shows as resident.
    malloc_trim(0);
    auto before = ResidentBytes();
    Loaded loaded(stores.year());
    long added = ResidentBytes() - before;
    return ::write(pipe[1], &added, sizeof added) == sizeof added ? 0 : 1;
  });
  long added = 0;
  if (::read(pipe[0], &added, sizeof added) != sizeof added) added = 0;
  ::close(pipe[0]);
  ::close(pipe[1]);
  bench::ReportDurations(state, samples, "ms", 1e3);
  state.counters["goal_median_ms"] = 500;
  state.counters["stored_form_mb"] = size / 1e6;
  state.counters["resident_added_mb"] = static_cast<double>(added) / 1e6;
  state.counters["resident_to_stored_form"] = size > 0 ? static_cast<double>(added) / size : 0;
  state.counters["goal_resident_to_stored_form"] = 1.5;
  state.counters["records"] = held.total();
  state.counters["records_banner"] = held.banners;
  state.counters["records_level"] = held.levels;
  state.counters["records_session"] = held.sessions;
}
BENCHMARK(BM_LoadYearStore)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The size of the checkpointed file against the stored form, for the year store and for 1 000 more
// records added to it.
void BM_StoreFileSize(benchmark::State& state) {
  auto& stores = Stores::Get();
  if (!stores.error().empty()) {
    state.SkipWithError(stores.error().c_str());
    return;
  }
  Environment env;
  auto path = stores.Copy(stores.year(), "size");
  double fileRatio = 0, growthRatio = 0;
  for (auto _ : state) {
    int size = 0;
    {
      Loaded loaded(path);
      size = loaded.size;
      engine::Prefs::SetStore(nullptr);
    }
    auto file = static_cast<double>(fs::file_size(path));
    fileRatio = file / size;
    int grown = 0;
    {
      Loaded loaded(path);
      auto before = loaded.containers.Held().total();
      Play(loaded.containers, env, {35, 232, 116, 35, 582}, 12);
      state.counters["records_added"] = loaded.containers.Held().total() - before;
      engine::Prefs::SetStore(nullptr);
    }
    {
      Loaded loaded(path);
      grown = loaded.size;
      engine::Prefs::SetStore(nullptr);
    }
    growthRatio = (static_cast<double>(fs::file_size(path)) - file) / (grown - size);
    state.counters["file_mb"] = file / 1e6;
    state.counters["stored_form_mb"] = size / 1e6;
    state.counters["added_stored_form_mb"] = (grown - size) / 1e6;
  }
  state.counters["file_to_stored_form"] = fileRatio;
  state.counters["growth_to_added_stored_form"] = growthRatio;
  state.counters["goal_ratio"] = 1.5;
}
BENCHMARK(BM_StoreFileSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
