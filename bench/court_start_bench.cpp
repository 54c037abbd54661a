// The court executable against its in-process local services, as a player starts it.
//
// A start is timed by the phases a person waits through, each from the launch to the first line of
// court's output that marks it:
//   first frame      "[INITIALIZER] RootInitializationStep started initialization at …", which the SDK
//                    hub logs as it starts its start-up steps in court's first frame;
//   consent applied  "[CONSENT EVENT] Consent Status Changed event dispatched.", the consent popup's
//                    answer (a first start) or the stored consent (a later start) applied;
//   login sent       the Kelto client's login request waiting for its answer;
//   answered         the Kelto client's login request completed;
//   SDK started      "[INITIALIZER] RootInitializationStep finalized initialization." after the
//                    bridge's "Login successful, firing initialized event!".
// Goals, at what the cadences of the start allow: the first frame within 50 ms; the SDK started
// within one of the pending-login routine's 0.5 s checks and a frame after the answer. The rest of
// the way is paced by the SDK's frames and the Kelto client's 100 ms main-loop rounds and is
// reported without a goal.
//
// Further goals: under 50 MB of peak resident memory for court itself over a minute's run (the
// processes it starts, such as the local chain's node, are reported apart); a start with 10 000
// analytics events left pending by offline play through its first frame under 200 ms.
//
// The consent popup has to be answered at the first start, so the first start's script taps "Yes"
// once it can be tapped; a later start in the same data folder shows no popup.
//
// The minute runs in real time: with a fixed frame delta court's minute of game time passes in a
// fraction of a second, before the backend login (which waits on the network and real time) is
// answered, so the SDK never starts in it and its memory would not be measured.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/deadline.h"
#include "bench/durations.h"
#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kLoginLine = "Info: Login successful, firing initialized event!";
constexpr const char* kStartedLine = "Info: [INITIALIZER] RootInitializationStep finalized initialization.";
constexpr double kGoalFirstFrameMilliseconds = 50;
// One 0.5 s check of the pending-login routine and a frame at 60 fps.
constexpr double kGoalAnswerToStartedMilliseconds = 500 + 1000.0 / 60;
constexpr double kGoalMegabytes = 50;
constexpr double kGoalPendingFirstFrameMilliseconds = 200;
constexpr int kPendingEvents = 10000;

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

// Taps the popup's "Yes" once it can be tapped.
fs::path WriteTapScript(const fs::path& dir) {
  auto path = dir / "tap-yes.script";
  std::ofstream(path) << "0 await YesButton\n";
  return path;
}

// Each start quits by itself once the bench's deadline has passed, if it was not stopped before.
std::string StartSeconds() { return std::to_string(bench::kLoadedMachineDeadline.count()); }

// One court process with its output (stderr, where its log lines and the backend clients' console
// lines go) read through a pipe.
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
  pid_t pid() const { return pid_; }
  // The output has ended: the process closed it, normally by exiting.
  bool Ended() const { return ended_; }

  // The next log line; none at the end of the output or after `deadline`.
  std::optional<std::string> NextLine(SteadyClock::time_point deadline) {
    while (true) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      if (ended_) return std::nullopt;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd readable{fd_, POLLIN, 0};
      if (::poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      auto got = ::read(fd_, chunk, sizeof chunk);
      if (got <= 0) {
        ended_ = true;
        continue;
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Stops the process (when told), reads its output to the end and reaps it. One whose output has
  // not ended by the deadline is killed.
  void Finish(bool stop) {
    if (stop) ::kill(pid_, SIGTERM);
    auto deadline = SteadyClock::now() + bench::kLoadedMachineDeadline;
    while (NextLine(deadline)) {
    }
    if (!ended_) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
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

enum Phase { kFirstFrame, kConsentApplied, kLoginSent, kLoginAnswered, kSdkStarted, kPhaseCount };

// The counter of each phase, in the order of `Phase`.
constexpr std::array<const char*, kPhaseCount> kPhaseNames{"first_frame", "consent_applied", "login_sent",
                                                           "login_answered", "sdk_started"};

// When each phase of one start was reached, from the launch.
struct StartPhases {
  std::array<std::optional<bench::Duration>, kPhaseCount> at;
};

// Marks the phases of one start as court's lines come in, each at its first line.
class PhaseMarks {
 public:
  explicit PhaseMarks(SteadyClock::time_point launched) : launched_(launched) {}

  // Takes one line; true once the SDK has started.
  bool Take(const std::string& line) {
    auto now = SteadyClock::now() - launched_;
    auto mark = [&](Phase phase) {
      if (!phases_.at[phase]) phases_.at[phase] = now;
    };
    std::string_view text(line);
    if (text.starts_with("Info: [INITIALIZER] RootInitializationStep started initialization at ")) mark(kFirstFrame);
    if (text == "Info: [CONSENT EVENT] Consent Status Changed event dispatched.") mark(kConsentApplied);
    if (text.starts_with("Plix.Platform.Core.RequestHandlers.LoginRequestHandler is waiting for answer at: ")) {
      mark(kLoginSent);
    }
    if (text.starts_with("Plix.Platform.Core.RequestHandlers.LoginRequestHandler is completed successfully at: ")) {
      mark(kLoginAnswered);
    }
    if (started_.Is(line)) mark(kSdkStarted);
    return phases_.at[kSdkStarted].has_value();
  }

  const StartPhases& phases() const { return phases_; }

 private:
  SteadyClock::time_point launched_;
  StartedLine started_;
  StartPhases phases_;
};

// Launches court in `dataDir` and follows its output until the SDK started, then stops it; when each
// phase was reached. None when court did not report the SDK started in time.
std::optional<StartPhases> TimeStart(const fs::path& dataDir, const std::optional<fs::path>& script) {
  std::vector<std::string> args{"--data-dir", dataDir.string(), "--ui", "none", "--seconds", StartSeconds()};
  if (script) args.insert(args.end(), {"--script", script->string()});
  auto launched = SteadyClock::now();
  Court court(args);
  if (!court.ok()) return std::nullopt;
  PhaseMarks marks(launched);
  while (auto line = court.NextLine(launched + bench::kLoadedMachineDeadline)) {
    if (marks.Take(*line)) {
      court.Finish(true);
      return marks.phases();
    }
  }
  return std::nullopt;
}

// One timed start a benchmark iteration, reported as the median of each phase and the two goals.
class Starts {
 public:
  explicit Starts(benchmark::State& state) : state_(state) {}
  // False, with the benchmark skipped, when court did not report the SDK started or a phase before it.
  bool Add(std::optional<StartPhases> start) {
    if (!start) {
      state_.SkipWithError(bench::NotWithinDeadline("court did not report the SDK started").c_str());
      return false;
    }
    for (int phase = 0; phase < kPhaseCount; ++phase) {
      if (!start->at[phase]) {
        state_.SkipWithError((std::string("court did not report the phase ") + kPhaseNames[phase]).c_str());
        return false;
      }
      phases_[phase].push_back(*start->at[phase]);
    }
    answerToStarted_.push_back(*start->at[kSdkStarted] - *start->at[kLoginAnswered]);
    state_.SetIterationTime(std::chrono::duration<double>(*start->at[kSdkStarted]).count());
    return true;
  }
  void Report() {
    for (int phase = 0; phase < kPhaseCount; ++phase) {
      state_.counters[std::string(kPhaseNames[phase]) + "_ms"] = bench::Percentile(phases_[phase], 0.5, 1e3);
    }
    state_.counters["first_frame_max_ms"] = bench::Percentile(phases_[kFirstFrame], 1, 1e3);
    state_.counters["goal_first_frame_ms"] = kGoalFirstFrameMilliseconds;
    state_.counters["answer_to_started_ms"] = bench::Percentile(answerToStarted_, 0.5, 1e3);
    state_.counters["answer_to_started_max_ms"] = bench::Percentile(answerToStarted_, 1, 1e3);
    state_.counters["goal_answer_to_started_ms"] = kGoalAnswerToStartedMilliseconds;
  }

 private:
  benchmark::State& state_;
  std::array<std::vector<bench::Duration>, kPhaseCount> phases_;
  std::vector<bench::Duration> answerToStarted_;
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
    state.SkipWithError(bench::NotWithinDeadline("the first start did not report the SDK started").c_str());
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
    while (auto line = court.NextLine(launched + bench::kLoadedMachineDeadline)) {
      if (*line == "Info: Court quit after 1 frames") {
        through = SteadyClock::now() - launched;
        break;
      }
    }
    court.Finish(false);
    if (!through) {
      state.SkipWithError(bench::NotWithinDeadline("court did not report its first frame").c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*through).count());
    starts.push_back(*through);
  }
  bench::ReportDurations(state, starts, "ms", 1e3);
  state.counters["pending_events"] = kPendingEvents;
  state.counters["goal_median_ms"] = kGoalPendingFirstFrameMilliseconds;
}
BENCHMARK(BM_StartWithPendingEventsThroughTheFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peak resident set ("VmHWM" in /proc/<pid>/status) of a process, in kilobytes; none once it is
// gone or has exited.
std::optional<double> PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("VmHWM:")) continue;
    std::istringstream value(line.substr(6));
    double kilobytes = 0;
    if (value >> kilobytes) return kilobytes;
  }
  return std::nullopt;
}

// The processes `pid` started, and theirs, as far as they still run.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    pid_t child = 0;
    while (children >> child) {
      found.push_back(child);
      for (pid_t grandchild : Descendants(child)) found.push_back(grandchild);
    }
  }
  return found;
}

// The peaks of court and of the helper processes it starts, each read while it runs: a process's
// peak only grows, so its last reading before it exits is its peak over the run.
class PeakMemory {
 public:
  explicit PeakMemory(pid_t court) : court_(court) {}

  void Sample() {
    if (auto kilobytes = PeakKilobytes(court_)) courtKilobytes_ = *kilobytes;
    for (pid_t helper : Descendants(court_)) {
      if (auto kilobytes = PeakKilobytes(helper)) helperKilobytes_[helper] = *kilobytes;
    }
  }

  double CourtMegabytes() const { return courtKilobytes_ / 1024.0; }
  // The helpers' peaks together, as if they had all peaked at once.
  double HelpersMegabytes() const {
    double total = 0;
    for (const auto& [pid, kilobytes] : helperKilobytes_) total += kilobytes;
    return total / 1024.0;
  }
  std::size_t Helpers() const { return helperKilobytes_.size(); }

 private:
  pid_t court_;
  double courtKilobytes_ = 0;
  std::map<pid_t, double> helperKilobytes_;
};

// A first start that then runs for a minute of real time with no UI; court's own peak resident set
// and its helpers' apart.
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
    PeakMemory peaks(court.pid());
    StartedLine startedLine;
    bool started = false;
    auto deadline = SteadyClock::now() + 60s + bench::kLoadedMachineDeadline;
    auto sampled = SteadyClock::now();
    while (!court.Ended() && SteadyClock::now() < deadline) {
      auto line = court.NextLine(std::min(deadline, sampled + 100ms));
      if (line) started = startedLine.Is(*line) || started;
      // Every 100 ms, and at the quit line, while court still runs.
      if (SteadyClock::now() < sampled + 100ms && !(line && line->starts_with("Info: Court quit after "))) continue;
      peaks.Sample();
      sampled = SteadyClock::now();
    }
    court.Finish(false);
    if (!started) {
      state.SkipWithError("the SDK did not start in the run");
      return;
    }
    state.counters["court_peak_MB"] = peaks.CourtMegabytes();
    state.counters["helpers_peak_MB"] = peaks.HelpersMegabytes();
    state.counters["helpers"] = static_cast<double>(peaks.Helpers());
  }
  state.counters["goal_court_MB"] = kGoalMegabytes;
}
BENCHMARK(BM_PeakMemoryOfAMinutesRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
