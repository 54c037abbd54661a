// The web3 SDK's NFT discovery of a wallet with twelve NFTs against the local development chain, its
// relay and the metadata host, against the same twelve pipelines run one after another in the same run.
// Goal: the refresh (five pipelines at a time) takes at most 0.4 of the time of the one-by-one run.
//
// Each iteration times one refresh and one one-by-one run, in turns, on the same chain, so both meet
// the same machine. Frames are stepped back to back with a short real pause for the reads' threads.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/durations.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "engine/world.h"
#include "services/chain/local_chain.h"
#include "services/chain/local_chain_relay.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "starlume_sdk/nft/starlume_request_task.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using starlume::nft::StarlumeCallsController;
using starlume::nft::StarlumeContractMethods;
using starlume::nft::StarlumeRequestTask;

constexpr const char* kWallet = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
constexpr int kNfts = 12;
constexpr double kGoalRatio = 0.4;

// The twelve pipelines of a refresh, each awaited before the next starts.
engine::Routine OneByOne(bool* done) {
  StarlumeRequestTask task;
  for (int i = 0; i < kNfts; ++i) {
    auto result = std::make_shared<std::optional<starlume::nft::NftData>>();
    auto associatedId = std::make_shared<std::string>();
    auto run = task.ExecuteRequests(i, kWallet, {}, result, associatedId);
    co_await run;
  }
  *done = true;
}

void BM_RefreshTwelveNftsFromTheLocalChain(benchmark::State& state) {
  engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
  auto dir = std::filesystem::temp_directory_path() / ("nft-refresh-bench-" + std::to_string(::getpid()));
  services::chain::LocalChain::Options chainOptions;
  chainOptions.nftsFile = std::string(COURT_SOURCE_DIR) + "/tests/fixtures/chain/nfts.json";
  chainOptions.dataDir = dir / "chain";
  auto chain = services::chain::LocalChain::Start(chainOptions);
  if (!chain || !(*chain)->WaitUntilReady(std::chrono::seconds(60))) {
    state.SkipWithError("the local chain does not start");
    return;
  }
  services::chain::LocalChainRelay::Options relayOptions;
  relayOptions.rpcUrls = StarlumeContractMethods::Settings().RPCS;
  relayOptions.metadataHost = services::chain::LocalChainRelay::kMetadataHost;
  relayOptions.metadataDir = std::string(COURT_SOURCE_DIR) + "/tests/fixtures/chain/host";
  relayOptions.caFile = dir / "relay-ca.pem";
  relayOptions.chain = chain->get();
  auto relay = services::chain::LocalChainRelay::Start(relayOptions);
  if (!relay) {
    state.SkipWithError(relay.error().c_str());
    return;
  }
  engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>((*relay)->WebSettings()));

  auto clock = std::make_shared<engine::ManualClock>();
  engine::World world(clock);
  world.CreateGameObject("Dispatcher")->AddComponent<starlume::core::MainThreadDispatcher>();
  auto* host = world.CreateGameObject("Host")->AddComponent<engine::Component>();
  auto frame = [&] {
    clock->Advance(1.0 / 60);
    world.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  StarlumeCallsController controller;

  auto refresh = [&] {
    auto start = SteadyClock::now();
    controller.RefreshNftDatas(kWallet);
    while (controller.TasksInProgress()) frame();
    return SteadyClock::now() - start;
  };
  auto oneByOne = [&] {
    auto start = SteadyClock::now();
    bool done = false;
    host->StartCoroutine(OneByOne(&done));
    while (!done) frame();
    return SteadyClock::now() - start;
  };

  std::vector<bench::Duration> refreshes;
  std::vector<bench::Duration> sequential;
  bool refreshFirst = true;
  for (auto _ : state) {
    if (refreshFirst) {
      refreshes.push_back(refresh());
      sequential.push_back(oneByOne());
    } else {
      sequential.push_back(oneByOne());
      refreshes.push_back(refresh());
    }
    refreshFirst = !refreshFirst;
    state.SetIterationTime(std::chrono::duration<double>(refreshes.back()).count());
  }
  bench::ReportAgainstBaseline(state, refreshes, sequential, "one_by_one", "ms", 1e3, 0, kGoalRatio);
  (*relay)->Stop();
  (*chain)->Stop();
  engine::ProcessWebSettings::Reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RefreshTwelveNftsFromTheLocalChain)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
