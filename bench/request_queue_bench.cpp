// Analytics events through the Kelto client against the local Kelto over HTTPS: tracked, put into
// batches of 100, sent by the session loop and accepted (the batch's RequestSucceededEvent).
//
// The session loop starts every round with its 100 ms sleep; a batch is sent in one round and judged
// in the next, so at most one batch goes every two rounds. That bound, 100 events per 200 ms, is what
// the throughput is set against.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "bench/deadline.h"
#include "bench/durations.h"
#include "engine/log.h"
#include "services/kelto_service.h"

namespace {

using namespace std::chrono_literals;
using backend::kelto::AnalyticsEvent;
using backend::kelto::DereRazureduClient;
using backend::kelto::RequestHandler;
using backend::kelto::TrackAnalyticsEventsRequestHandler;
using Clock = std::chrono::steady_clock;

constexpr int kBatchSize = 100;
constexpr const char* kDomain = "kelto.court.bench";
constexpr const char* kKey = "bench-kelto-key";

// When each tracked event was accepted, by replay id.
class Acceptance {
 public:
  void Track(const std::string& replayId) {
    std::lock_guard lock(mutex_);
    tracked_[replayId] = Clock::now();
  }
  void Accept(const std::shared_ptr<RequestHandler>& handler) {
    auto batch = std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler);
    if (!batch) return;
    auto now = Clock::now();
    std::lock_guard lock(mutex_);
    for (const auto& event : batch->AnalyticsEvents()) {
      auto it = tracked_.find(event.replay_id);
      if (it == tracked_.end()) continue;
      latencies_.push_back(now - it->second);
      tracked_.erase(it);
    }
    changed_.notify_all();
  }
  // Waits until every tracked event was accepted; false once the deadline has passed.
  bool WaitForAll() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bench::kLoadedMachineDeadline, [&] { return tracked_.empty(); });
  }
  std::vector<Clock::duration> TakeLatencies() {
    std::lock_guard lock(mutex_);
    return std::exchange(latencies_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Clock::time_point> tracked_;
  std::vector<Clock::duration> latencies_;
};

// The local Kelto, and the client logged in to it with its real timing.
class Setup {
 public:
  static Setup& Get() {
    static Setup setup;
    return setup;
  }

  Acceptance& acceptance() { return acceptance_; }
  bool ok() const { return ok_; }

  std::vector<AnalyticsEvent> Events(int count) {
    std::vector<AnalyticsEvent> events;
    for (int i = 0; i < count; ++i) {
      AnalyticsEvent event;
      event.__set_name("LevelCompleted");
      event.__set_timestamp(1700000000000 + next_);
      event.__set_replay_id("bench-" + std::to_string(next_++));
      event.__set_data(backend::kelto::TextMap{{"level", "12"}, {"coins", "340"}, {"duration", "61.5"}});
      event.__set_gameSessionID(7);
      event.__set_isOffline(false);
      acceptance_.Track(event.replay_id);
      events.push_back(std::move(event));
    }
    return events;
  }

 private:
  Setup() {
    // The batch lines of 100 events each would swamp the terminal.
    engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
    dir_ = std::filesystem::temp_directory_path() / ("court-bench-" + std::to_string(::getpid()));
    services::KeltoServiceSettings settings;
    settings.apiKeys = {kKey};
    settings.batchSize = kBatchSize;
    services::KeltoService::Options options;
    options.dataDir = dir_;
    options.domain = kDomain;
    options.settings = settings;
    auto service = services::KeltoService::Start(options);
    if (!service) return;
    service_ = std::move(*service);
    DereRazureduClient::Reset({kDomain, service_->TransportSettings(), {}});
    DereRazureduClient::RequestSucceededEvent().Subscribe(
        [this](const std::shared_ptr<RequestHandler>& handler) { acceptance_.Accept(handler); });
    std::atomic<bool> loggedIn{false};
    DereRazureduClient::LoginSuccessfulEvent().Subscribe([&] { loggedIn = true; });
    DereRazureduClient::Initialize(backend::kelto::EnvironmentMode::Live, false);
    DereRazureduClient::OpenTransport();
    backend::kelto::LoginRequest request;
    request.__set_apiKey(kKey);
    DereRazureduClient::Login(request);
    bench::WaitUntil([&loggedIn] { return loggedIn.load(); });
    DereRazureduClient::LoginSuccessfulEvent().Clear();
    ok_ = loggedIn && backend::kelto::DereRazureduConfig::MaxAnalyticsEventBatchCount() == kBatchSize;
  }

  ~Setup() {
    DereRazureduClient::Reset();
    if (service_) service_->Stop();
    service_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
  std::unique_ptr<services::KeltoService> service_;
  Acceptance acceptance_;
  int next_ = 0;
  bool ok_ = false;
};

// Twenty full batches tracked at once, until the last is accepted.
void BM_ThroughputAgainstTheRoundsBound(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.ok()) {
    state.SkipWithError(bench::NotWithinDeadline("the local Kelto or the login did not come up").c_str());
    return;
  }
  constexpr int kEvents = 20 * kBatchSize;
  double seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    DereRazureduClient::TrackAnalyticsEvent(setup.Events(kEvents));
    if (!setup.acceptance().WaitForAll()) {
      state.SkipWithError(bench::NotWithinDeadline("the events were not accepted").c_str());
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    setup.acceptance().TakeLatencies();
  }
  double perSecond = static_cast<double>(kEvents) * static_cast<double>(state.iterations()) / seconds;
  double bound = kBatchSize / 0.2;
  state.counters["events_per_s"] = perSecond;
  state.counters["bound_per_s"] = bound;
  state.counters["ratio_to_bound"] = perSecond / bound;
}
BENCHMARK(BM_ThroughputAgainstTheRoundsBound)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One event at a time, each at a random moment of the loop's round, until it is accepted.
void BM_LatencyOfSingleEvents(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.ok()) {
    state.SkipWithError(bench::NotWithinDeadline("the local Kelto or the login did not come up").c_str());
    return;
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> phaseMs(0, 99);
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(phaseMs(random)));
    DereRazureduClient::TrackAnalyticsEvent(setup.Events(1));
    if (!setup.acceptance().WaitForAll()) {
      state.SkipWithError(bench::NotWithinDeadline("an event was not accepted").c_str());
      return;
    }
  }
  bench::ReportDurations(state, setup.acceptance().TakeLatencies(), "ms", 1e3);
}
BENCHMARK(BM_LatencyOfSingleEvents)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// A steady stream of 4 events every 10 ms (400 a second, 0.8 of the bound), for 4 s.
void BM_LatencyOfAStreamAtEightTenthsOfTheBound(benchmark::State& state) {
  auto& setup = Setup::Get();
  if (!setup.ok()) {
    state.SkipWithError(bench::NotWithinDeadline("the local Kelto or the login did not come up").c_str());
    return;
  }
  for (auto _ : state) {
    auto next = Clock::now();
    for (int tick = 0; tick < 400; ++tick) {
      DereRazureduClient::TrackAnalyticsEvent(setup.Events(4));
      next += 10ms;
      std::this_thread::sleep_until(next);
    }
    if (!setup.acceptance().WaitForAll()) {
      state.SkipWithError(bench::NotWithinDeadline("the events were not accepted").c_str());
      return;
    }
  }
  bench::ReportDurations(state, setup.acceptance().TakeLatencies(), "ms", 1e3);
}
BENCHMARK(BM_LatencyOfAStreamAtEightTenthsOfTheBound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
