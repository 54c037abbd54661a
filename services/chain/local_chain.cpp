/*
 * Runs the chain as a child node process and learns its state from two files in the data folder: a
 * ready file with the port and contract, and a log with the output. Launch spawns the process
 * once, Poll looks for its exit or its ready file, and the public queries take the mutex around
 * that shared state. Stop ends and reaps the child, and the destructor calls it.
 */
#include "services/chain/local_chain.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/log.h"

extern char** environ;

namespace services::chain {
namespace {

constexpr const char* kReadyFile = "chain-ready.json";
constexpr const char* kLogFile = "chain.log";

}  // namespace

// A variable that is set but empty counts as unset and falls back to the folder built in at
// compile time.
std::filesystem::path LocalChain::DefaultChainDir() {
  if (const char* dir = std::getenv("COURT_CHAIN_DIR"); dir && *dir) return dir;
  return COURT_CHAIN_DIR;
}

// Only looks for the files and spawns nothing, so a missing installation is reported before the
// chain is needed.
engine::Result<std::unique_ptr<LocalChain>> LocalChain::Prepare(Options options) {
  if (options.chainDir.empty()) options.chainDir = DefaultChainDir();
  auto script = options.chainDir / "chain.js";
  std::error_code ec;
  if (!std::filesystem::exists(script, ec)) return engine::Error{"the chain script " + script.string() + " is missing"};
  if (!std::filesystem::exists(options.chainDir / "node_modules" / "ganache", ec)) {
    return engine::Error{"the chain's node modules are not installed in " + options.chainDir.string() +
                         " (scripts/setup.sh runs npm ci there)"};
  }
  return std::unique_ptr<LocalChain>(new LocalChain(std::move(options)));
}

engine::Result<std::unique_ptr<LocalChain>> LocalChain::Start(Options options) {
  auto chain = Prepare(std::move(options));
  if (!chain) return chain;
  if (auto launched = (*chain)->Launch(); !launched) return engine::Error{launched.error()};
  return chain;
}

engine::Status LocalChain::Launch() {
  std::lock_guard lock(mutex_);
  // pid_ is kept after the process ends, so a later call still answers Ok for a chain that started
  // and then died. Failure is what reports that death.
  if (launched_) return pid_ > 0 ? engine::Status::Ok() : engine::Status(engine::Error{failure_});
  launched_ = true;
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  auto ready = options_.dataDir / kReadyFile;
  // A ready file left by an earlier run would make Poll announce that run's port, so it goes
  // before the spawn.
  std::filesystem::remove(ready, ec);
  auto log = (options_.dataDir / kLogFile).string();

  std::vector<std::string> args{"node",     (options_.chainDir / "chain.js").string(),
                                "--nfts",   options_.nftsFile.string(),
                                "--ready",  ready.string(),
                                "--parent", std::to_string(::getpid())};
  // These pointers refer to the strings in args, so args must not change or go away before the
  // spawn. The closing null ends the list.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Errors join the output in the log, so the failure text Poll reads from there holds both.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The node gets its three standard descriptors and nothing of this process's: not its log, its
  // stores or the servers' sockets, whoever opened them and with whatever flags.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so that value is given to strerror rather than
  // errno.
  if (spawned != 0) {
    failure_ = "node cannot be started: " + std::string(std::strerror(spawned));
    return engine::Error{failure_};
  }
  pid_ = pid;
  engine::Log::Info("The local chain starts");
  return engine::Status::Ok();
}

bool LocalChain::Launched() {
  std::lock_guard lock(mutex_);
  return launched_;
}

pid_t LocalChain::Pid() {
  std::lock_guard lock(mutex_);
  return pid_;
}

LocalChain::~LocalChain() { Stop(); }

// The caller must hold mutex_. Once the chain is ready or has exited the answer is settled: a node
// that dies after becoming ready is not noticed here.
void LocalChain::Poll() {
  if (ready_ || exited_ || pid_ <= 0) return;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the node runs. A match also reaps it, so exited_ must be
  // set to keep Stop from signalling a process id that may since belong to another process.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    std::ifstream in(options_.dataDir / kLogFile);
    std::stringstream text;
    text << in.rdbuf();
    failure_ = "the chain script ended before it was ready: " + text.str();
    return;
  }
  std::ifstream in(options_.dataDir / kReadyFile);
  if (!in) return;
  // Passing false turns parse exceptions off. A file caught half written is discarded or lacks a
  // field, and the next poll simply reads it again.
  auto json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.contains("port") || !json["port"].is_number_integer() ||
      !json.contains("contract") || !json["contract"].is_string()) {
    return;
  }
  port_ = json["port"].get<int>();
  contract_ = json["contract"].get<std::string>();
  ready_ = true;
}

bool LocalChain::Ready() {
  std::lock_guard lock(mutex_);
  Poll();
  return ready_;
}

bool LocalChain::WaitUntilReady(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    {
      // The lock covers only the poll, not the sleep below, so other threads can query or stop the
      // chain meanwhile. The deadline is checked after the poll, so even a limit of 0 looks once.
      std::lock_guard lock(mutex_);
      Poll();
      if (ready_) return true;
      if (exited_ || pid_ <= 0) return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string LocalChain::Failure() {
  std::lock_guard lock(mutex_);
  // Polling first lets a caller that asks only for the failure notice that the script has ended.
  Poll();
  return failure_;
}

int LocalChain::Port() {
  std::lock_guard lock(mutex_);
  return port_;
}

std::string LocalChain::Contract() {
  std::lock_guard lock(mutex_);
  return contract_;
}

void LocalChain::Stop() {
  std::lock_guard lock(mutex_);
  if (!launched_) {
    // A read that comes after the stop starts nothing.
    launched_ = true;
    // A later Launch finds launched_ set and pid_ still -1, and so returns this text as its error.
    failure_ = "the chain was stopped";
  }
  // Nothing was spawned, or the child is already reaped; this also makes a second Stop harmless.
  if (pid_ <= 0 || exited_) return;
  ::kill(pid_, SIGTERM);
  // A node that does not end within a second is killed: the run's quit waits for it.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      exited_ = true;
      return;
    }
    // 50 turns of 20 ms make up the second. The mutex stays held throughout, so other calls on the
    // chain wait until the node is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  exited_ = true;
}

}  // namespace services::chain
