/*
 * Runs the court program through a shell and reads back what it leaves behind. A foreground run is
 * piped to its end, while a background run writes to a file, is polled until a condition holds and
 * is then stopped and reaped. Both give a Run with the exit code and the combined output. The
 * remaining helpers prepare the data folder before a run, and search its log, preferences and
 * JSON-lines files afterwards.
 */
#include "tests/app/e2e/court_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/wait_until.h"

extern "C" char** environ;

namespace court_e2e {

// The shell parses `args`, so redirections such as "</dev/null" work and a path with spaces would
// be split. `environment` is joined on directly and needs its own trailing space. The exit code is
// -1 if the pipe can't be opened or the shell ends by a signal.
Run Court(const std::string& args, const std::string& environment) {
  std::string command = environment + std::string(COURT_EXECUTABLE) + " " + args + " 2>&1";
  Run run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (auto n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

BackgroundCourt::BackgroundCourt(const std::string& args, std::string outputFile) : outputFile_(std::move(outputFile)) {
  // With exec, court takes over the shell's process, so pid_ is court itself and the SIGTERM from
  // Stop reaches it.
  std::string command = "exec " + std::string(COURT_EXECUTABLE) + " " + args + " >" + outputFile_ + " 2>&1";
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
}

BackgroundCourt::~BackgroundCourt() { Stop(); }

bool BackgroundCourt::WaitUntilOrEnded(const std::function<bool()>& done) {
  testing_support::WaitUntil([&] { return done() || Ended(); }, std::chrono::seconds(60),
                             std::chrono::milliseconds(20));
  // Asks once more after the wait, because court may have written the awaited line just before it
  // ended.
  return done();
}

Run BackgroundCourt::Stop() {
  // The test on pid_ matters: kill with -1 would signal every process the user may signal. A
  // status_ below 0 means the child has not been reaped yet, so it is waited for only once. The
  // destructor's later call then sends nothing.
  if (pid_ > 0 && !Ended()) kill(pid_, SIGTERM);
  if (pid_ > 0 && status_ < 0) waitpid(pid_, &status_, 0);
  pid_ = -1;
  return {WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, ReadFile(outputFile_)};
}

bool BackgroundCourt::Ended() {
  if (status_ >= 0) return true;
  // WNOHANG gives 0 while court still runs. Once it has ended, this call reaps it and keeps its
  // status for Stop.
  return waitpid(pid_, &status_, WNOHANG) == pid_;
}

std::string AfterConsent(std::string_view steps) { return "1.5 tap YesButton\n" + std::string(steps); }

void WithRemoteValues(const std::string& data, const std::string& values) {
  std::filesystem::create_directories(data);
  std::ofstream(data + "/remote-config.json") << values;
}

void WithoutTheJudgeRoomScene(const std::string& data) { WithRemoteValues(data, R"({"enable_meta": false})"); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

engine::json::Json StoredRecord(const engine::json::Json& prefs, const char* key) {
  if (!prefs.contains(key) || !prefs[key].is_string()) return nullptr;
  auto parsed = engine::json::Parse(prefs[key].get<std::string>());
  return parsed ? *parsed : nullptr;
}

engine::json::Json EntryWith(const engine::json::Json& list, const char* field, const engine::json::Json& value) {
  if (!list.is_array()) return nullptr;
  for (const auto& entry : list) {
    if (entry[field] == value) return entry;
  }
  return nullptr;
}

std::vector<engine::json::Json> JsonLines(const std::string& file) {
  std::vector<engine::json::Json> records;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    if (auto parsed = engine::json::Parse(line)) records.push_back(*parsed);
  }
  return records;
}

}  // namespace court_e2e
