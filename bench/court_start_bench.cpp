// The court executable against its in-process local services, as a player starts it. Goals: the
// publisher SDK started under 300 ms after launch; under 50 MB of peak resident memory over a
// minute's run; a start with 10 000 analytics events left pending by offline play through its first
// frame under 200 ms.
//
// The SDK counts as started at the line its start-up steps log once the bridge's login raised its
// initialized event. The consent popup has to be answered at the first start, so the first start's
// script taps "Yes" every 20 ms until the popup takes it; a later start in the same data folder shows
// no popup.
//
// The minute runs in real time: with a fixed frame delta court's minute of game time passes in a
// fraction of a second, before the backend login (which waits on the network and real time) is
// answered, so the SDK never starts in it and its memory would not be measured.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/durations.h"
#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kLoginLine = "Info: Login successful, firing initialized event!";
constexpr const char* kStartedLine = "Info: [INITIALIZER] RootInitializationStep finalized initialization.";
constexpr double kGoalMilliseconds = 300;
constexpr double kGoalMegabytes = 50;
constexpr double kGoalFirstFrameMilliseconds = 200;
constexpr int kPendingEvents = 10000;
// Each start quits by itself after this much game time if it was not stopped before.
constexpr const char* kStartSeconds = "20";

// A folder under the temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "court-start-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Taps the popup's "Yes" every 20 ms of the first two seconds.
fs::path WriteTapScript(const fs::path& dir) {
  auto path = dir / "tap-yes.script";
  std::ofstream out(path);
  for (int ms = 20; ms <= 2000; ms += 20) out << ms / 1000.0 << " tap YesButton\n";
  return path;
}

// One court process with its log lines (stderr) read through a pipe.
class Court {
 public:
  explicit Court(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> all{COURT_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, COURT_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Court() {
    if (pid_ > 0) Finish(true);
    if (fd_ >= 0) ::close(fd_);
  }
  Court(const Court&) = delete;
  Court& operator=(const Court&) = delete;

  bool ok() const { return pid_ > 0; }

  // The next log line; none at the end of the output or after `deadline`.
  std::optional<std::string> NextLine(SteadyClock::time_point deadline) {
    while (true) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd readable{fd_, POLLIN, 0};
      if (::poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      auto got = ::read(fd_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Stops the process (when told), reads its output to the end and reaps it; its resource use. One
  // whose output has not ended half a minute later is killed.
  rusage Finish(bool stop) {
    if (stop) ::kill(pid_, SIGTERM);
    auto deadline = SteadyClock::now() + 30s;
    while (NextLine(deadline)) {
    }
    rusage usage{};
    int status = 0;
    if (SteadyClock::now() >= deadline) ::kill(pid_, SIGKILL);
    ::wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    return usage;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

// Tells the line that marks the SDK started: its start-up steps' last, once the login was reported.
class StartedLine {
 public:
  bool Is(const std::string& line) {
    if (line == kLoginLine) loggedIn_ = true;
    return loggedIn_ && line == kStartedLine;
  }

 private:
  bool loggedIn_ = false;
};

// Launches court in `dataDir` and follows its log until the SDK started, then stops it; the time from
// launch until then.
std::optional<bench::Duration> TimeStart(const fs::path& dataDir, const std::optional<fs::path>& script) {
  std::vector<std::string> args{"--data-dir", dataDir.string(), "--ui", "none", "--seconds", kStartSeconds};
  if (script) args.insert(args.end(), {"--script", script->string()});
  auto launched = SteadyClock::now();
  Court court(args);
  if (!court.ok()) return std::nullopt;
  StartedLine startedLine;
  while (auto line = court.NextLine(launched + 30s)) {
    if (startedLine.Is(*line)) {
      auto started = SteadyClock::now() - launched;
      court.Finish(true);
      return started;
    }
  }
  return std::nullopt;
}

// One timed start a benchmark iteration, reported as the starts' median and spread.
class Starts {
 public:
  explicit Starts(benchmark::State& state) : state_(state) {}
  // False, with the benchmark skipped, when court did not report the SDK started.
  bool Add(std::optional<bench::Duration> start) {
    if (!start) {
      state_.SkipWithError("court did not report the SDK started within 30 s");
      return false;
    }
    state_.SetIterationTime(std::chrono::duration<double>(*start).count());
    starts_.push_back(*start);
    return true;
  }
  void Report() {
    bench::ReportDurations(state_, starts_, "ms", 1e3);
    state_.counters["goal_median_ms"] = kGoalMilliseconds;
  }

 private:
  benchmark::State& state_;
  std::vector<bench::Duration> starts_;
};

// A new install each time: a fresh data folder, the consent popup answered.
void BM_FirstStartToSdkStarted(benchmark::State& state) {
  TempDir dir;
  auto script = WriteTapScript(dir.path());
  Starts starts(state);
  int run = 0;
  for (auto _ : state) {
    auto dataDir = dir.path() / ("data-" + std::to_string(run++));
    if (!starts.Add(TimeStart(dataDir, script))) return;
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
  starts.Report();
}
BENCHMARK(BM_FirstStartToSdkStarted)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Starts after the first in one data folder: consent is stored, the stored login is used.
void BM_LaterStartToSdkStarted(benchmark::State& state) {
  TempDir dir;
  auto script = WriteTapScript(dir.path());
  auto dataDir = dir.path() / "data";
  if (!TimeStart(dataDir, script)) {
    state.SkipWithError("the first start did not report the SDK started within 30 s");
    return;
  }
  Starts starts(state);
  for (auto _ : state) {
    if (!starts.Add(TimeStart(dataDir, std::nullopt))) return;
  }
  starts.Report();
}
BENCHMARK(BM_LaterStartToSdkStarted)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A data folder holding `count` analytics events an earlier offline run tracked and could not send,
// stored and listed as the platform bridge keeps them.
bool StorePendingEvents(const fs::path& dataDir, int count) {
  fs::create_directories(dataDir);
  auto store = engine::SqlitePrefsStore::Open((dataDir / "prefs.sqlite3").string());
  if (!store) return false;
  std::string lookup;
  (*store)->WriteTogether([&] {
    for (int i = 0; i < count; ++i) {
      char id[37];
      std::snprintf(id, sizeof id, "1b3c4a5e-0000-4000-8000-%012d", i);
      (*store)->SetString(std::string("plix_event_") + id,
                          std::string(R"({"Name":"Level_Finish","Timestamp":)") + std::to_string(1798380000000 + i) +
                              R"(,"Data":{"level_id":")" + std::to_string(i % 40) +
                              R"(","status":"won"},"Replay_id":")" + id +
                              R"(","GameSessionID":7,"IsOffline":true,"__isset":{"name":true,"timestamp":true,)"
                              R"("data":true,"replay_id":true,"gameSessionID":true,"isOffline":true}})");
      lookup += id;
      lookup += ',';
    }
    (*store)->SetString("plix_platform_PlixEventLookup", R"({"_eventLookup":")" + lookup + R"("})");
  });
  return true;
}

// Starts with 10 000 pending events, each quitting after its first frame: launch until the quit line.
void BM_StartWithPendingEventsThroughTheFirstFrame(benchmark::State& state) {
  TempDir dir;
  auto dataDir = dir.path() / "data";
  if (!StorePendingEvents(dataDir, kPendingEvents)) {
    state.SkipWithError("the pending events could not be stored");
    return;
  }
  std::vector<bench::Duration> starts;
  for (auto _ : state) {
    auto launched = SteadyClock::now();
    Court court({"--data-dir", dataDir.string(), "--ui", "none", "--frames", "1"});
    std::optional<bench::Duration> through;
    while (auto line = court.NextLine(launched + 30s)) {
      if (*line == "Info: Court quit after 1 frames") {
        through = SteadyClock::now() - launched;
        break;
      }
    }
    court.Finish(false);
    if (!through) {
      state.SkipWithError("court did not report its first frame within 30 s");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*through).count());
    starts.push_back(*through);
  }
  bench::ReportDurations(state, starts, "ms", 1e3);
  state.counters["pending_events"] = kPendingEvents;
  state.counters["goal_median_ms"] = kGoalFirstFrameMilliseconds;
}
BENCHMARK(BM_StartWithPendingEventsThroughTheFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A first start that then runs for a minute of real time with no UI; the process's peak resident set.
void BM_PeakMemoryOfAMinutesRun(benchmark::State& state) {
  TempDir dir;
  auto script = WriteTapScript(dir.path());
  for (auto _ : state) {
    Court court(
        {"--data-dir", (dir.path() / "data").string(), "--ui", "none", "--seconds", "60", "--script", script.string()});
    if (!court.ok()) {
      state.SkipWithError("court did not launch");
      return;
    }
    StartedLine startedLine;
    bool started = false;
    while (auto line = court.NextLine(SteadyClock::now() + 120s)) started = startedLine.Is(*line) || started;
    auto usage = court.Finish(false);
    if (!started) {
      state.SkipWithError("the SDK did not start in the run");
      return;
    }
    // ru_maxrss is in kilobytes on Linux.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  state.counters["goal_MB"] = kGoalMegabytes;
}
BENCHMARK(BM_PeakMemoryOfAMinutesRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
