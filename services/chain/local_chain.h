#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "engine/result.h"

namespace services::chain {

// The local development chain, a node process started by the project's chain script (tools/chain):
// a ganache node on 127.0.0.1 with a fixed seed and chain id 137, the NFT contract deployed by its
// first account and the NFTs of a designer-data file minted. The node holds some hundred megabytes, so
// a run starts it only when something first needs it: `Prepare` checks that it can start, `Launch`
// starts it and returns at once; the chain is ready some seconds later, when the script has written
// its ready file. Stopped by its process id.
class LocalChain {
 public:
  struct Options {
    // The NFTs to mint: {"GameplayLockSecs": N, "Nfts": [{"Owner", "TokenUri", "Dob"}]}.
    std::filesystem::path nftsFile;
    // Where the script's ready file and its log go.
    std::filesystem::path dataDir;
    // The folder of the chain script and its node modules; the built-in one when empty.
    std::filesystem::path chainDir;
  };

  // The chain script's folder of this build (COURT_CHAIN_DIR in the environment overrides it).
  static std::filesystem::path DefaultChainDir();

  // A chain not started yet; refused when the script or its node modules are missing.
  static engine::Result<std::unique_ptr<LocalChain>> Prepare(Options options);
  // Prepares and launches at once.
  static engine::Result<std::unique_ptr<LocalChain>> Start(Options options);
  ~LocalChain();
  LocalChain(const LocalChain&) = delete;
  LocalChain& operator=(const LocalChain&) = delete;

  // Starts the node process the first time; later calls answer how that went. Safe from any thread.
  engine::Status Launch();
  bool Launched();
  // Whether the chain serves now; never waits. Safe from any thread.
  bool Ready();
  // Waits until the launched chain serves, it fails or `limit` passes; true when it serves. A chain
  // never launched is not waited for.
  bool WaitUntilReady(std::chrono::milliseconds limit);
  // Why the chain will not serve (the script ended early); empty while it may still come up.
  std::string Failure();

  // Once ready: the node's port and the deployed contract's address.
  int Port();
  std::string Contract();
  pid_t Pid();

  // Ends the node process (SIGTERM, then SIGKILL if it lingers) and reaps it; a chain stopped before
  // it was launched launches no more.
  void Stop();

 private:
  explicit LocalChain(Options options) : options_(std::move(options)) {}
  void Poll();

  Options options_;
  bool launched_ = false;
  pid_t pid_ = -1;
  std::mutex mutex_;
  bool ready_ = false;
  bool exited_ = false;
  std::string failure_;
  int port_ = 0;
  std::string contract_;
};

}  // namespace services::chain
