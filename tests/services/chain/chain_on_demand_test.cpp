/*
 * Checks that a prepared local chain launches its node process when a read first reaches the
 * relay, and what the reader gets when the chain cannot answer. A read goes from the contract
 * gateway through the process-wide web settings to the relay, which waits for the chain for a
 * limited time and then forwards the call or answers 503. Prepare must come before Read, because
 * it builds the chain and the relay and installs those settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "engine/web_request.h"
#include "platform/contracts/contract_gateway.h"
#include "services/chain/local_chain.h"
#include "services/chain/local_chain_relay.h"
#include "tests/support/test_world.h"

// The local chain starts with the first read that reaches its relay. These tests run a stand-in of the
// chain script (tests/fixtures/chain/stub) that comes up at once.
namespace {

using services::chain::LocalChain;
using services::chain::LocalChainRelay;

constexpr const char* kRpc = "https://rpc.chain.test/";
constexpr const char* kContract = "0x87cdc2b1dc4ef021e5a7ad25ffa28d1a28e8c912";
// One function without inputs that returns a uint32, which the gateway hands back as text such as
// "3600".
constexpr const char* kAbi =
    R"([{"type":"function","name":"gameplayLock","inputs":[],"outputs":[{"name":"","type":"uint32"}]}])";

class ChainOnDemandTest : public testing::Test {
 protected:
  // A chain of the stub script in `mode` behind a relay, neither started by a read yet.
  void Prepare(const std::string& mode, std::chrono::milliseconds startWait = std::chrono::seconds(30)) {
    // Prepare refuses a folder without chain.js or node modules, so both are laid out first. An
    // empty ganache folder is enough for that check.
    auto chainDir = std::filesystem::path(dir.File("script"));
    std::filesystem::create_directories(chainDir / "node_modules" / "ganache");
    std::filesystem::copy_file(std::string(COURT_TEST_FIXTURES) + "/chain/stub/chain.js", chainDir / "chain.js");
    // The mode reaches the stub through the token file: "serve" is written as {"Stub": "serve"}.
    std::ofstream(dir.File("nfts.json")) << R"({"Stub": ")" << mode << R"("})";
    LocalChain::Options options;
    options.chainDir = chainDir;
    options.nftsFile = dir.File("nfts.json");
    options.dataDir = dir.File("chain");
    auto prepared = LocalChain::Prepare(options);
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    chain = std::move(*prepared);

    LocalChainRelay::Options relayOptions;
    relayOptions.rpcUrls = {kRpc};
    relayOptions.caFile = dir.File("relay-ca.pem");
    // The relay gets a plain pointer and does not own the chain, so the chain must outlive it.
    relayOptions.chain = chain.get();
    relayOptions.chainStartWait = startWait;
    auto relayStarted = LocalChainRelay::Start(relayOptions);
    ASSERT_TRUE(relayStarted.ok()) << relayStarted.error();
    relay = std::move(*relayStarted);
    // These settings hold for the whole process. The destructor resets them, or later tests would
    // still be routed to a relay that is gone.
    engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>(relay->WebSettings()));
  }
  ~ChainOnDemandTest() override { engine::ProcessWebSettings::Reset(); }

  std::string Read() {
    return standin::contracts::MakeJsonRpcContractGateway(60000)->Call("polygon", "mainnet", kContract, kAbi,
                                                                       "gameplayLock", "\"\"", kRpc);
  }

  // Members are destroyed in reverse order: the relay first, then the chain it points to, and last
  // the folder that holds their files.
  testing_support::TempDir dir;
  std::unique_ptr<LocalChain> chain;
  std::unique_ptr<LocalChainRelay> relay;
};

TEST_F(ChainOnDemandTest, APreparedChainRunsNoProcessUntilTheFirstReadWhichWaitsForItAndGetsItsAnswer) {
  Prepare("serve");
  EXPECT_FALSE(chain->Launched());
  EXPECT_LE(chain->Pid(), 0);
  EXPECT_FALSE(chain->Ready());
  EXPECT_FALSE(chain->WaitUntilReady(std::chrono::seconds(5))) << "a chain never launched is not waited for";
  // Even the data folder is absent, so preparing has left no trace of a run.
  EXPECT_FALSE(std::filesystem::exists(dir.File("chain")));

  EXPECT_EQ(Read(), "3600");
  EXPECT_TRUE(chain->Launched());
  EXPECT_GT(chain->Pid(), 0);
  EXPECT_TRUE(chain->Ready());
  auto pid = chain->Pid();
  EXPECT_EQ(Read(), "3600");
  EXPECT_EQ(chain->Pid(), pid) << "one node process serves every read";
}

TEST_F(ChainOnDemandTest, AChainStoppedBeforeAnyReadStartsNoProcessForALaterOne) {
  // The short wait keeps the test from lasting up to the default 30 seconds should the relay wait
  // for the chain.
  Prepare("serve", std::chrono::milliseconds(300));
  chain->Stop();
  EXPECT_EQ(Read(), "RPC Error: HTTP status 503");
  EXPECT_LE(chain->Pid(), 0);
  EXPECT_EQ(chain->Failure(), "the chain was stopped");
}

// `failed` tells whether the chain itself reports a failure, as opposed to just not being ready in
// time.
struct NotUpCase {
  const char* name;
  const char* mode;
  bool failed;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const NotUpCase& c, std::ostream* out) { *out << c.name; }

class ChainThatDoesNotComeUp : public ChainOnDemandTest, public testing::WithParamInterface<NotUpCase> {};

TEST_P(ChainThatDoesNotComeUp, AnswersTheReadWithUnavailable) {
  Prepare(GetParam().mode, std::chrono::milliseconds(300));
  EXPECT_EQ(Read(), "RPC Error: HTTP status 503");
  EXPECT_TRUE(chain->Launched());
  EXPECT_FALSE(chain->Ready());
  // A process that has exited leaves a failure text. A silent one is merely late when the 300 ms
  // run out, so its failure stays empty although the read got the same 503.
  EXPECT_EQ(!chain->Failure().empty(), GetParam().failed) << chain->Failure();
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ChainThatDoesNotComeUp,
                         testing::Values(NotUpCase{"EndsBeforeItIsReady", "exit", true},
                                         NotUpCase{"NeverWritesItsReadyFile", "silent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalChainPrepare, RefusesAFolderWithoutTheScriptOrItsNodeModules) {
  testing_support::TempDir dir;
  LocalChain::Options options;
  options.chainDir = dir.File("script");
  options.dataDir = dir.File("chain");
  std::filesystem::create_directories(options.chainDir);
  auto noScript = LocalChain::Prepare(options);
  ASSERT_FALSE(noScript.ok());
  EXPECT_NE(noScript.error().find("chain.js is missing"), std::string::npos) << noScript.error();
  // A single newline gets past the script check, so Prepare looks for the file and not at its
  // content. The next refusal is then about the modules.
  std::ofstream(options.chainDir / "chain.js") << "\n";
  auto noModules = LocalChain::Prepare(options);
  ASSERT_FALSE(noModules.ok());
  EXPECT_NE(noModules.error().find("node modules are not installed"), std::string::npos) << noModules.error();
}

}  // namespace
