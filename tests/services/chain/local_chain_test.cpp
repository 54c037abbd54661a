// The local chain's node process and the relay in front of it, over a stand-in chain script
// (tests/fixtures/chain/mute) that serves a port which never answers.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "engine/web_request.h"
#include "platform/contracts/contract_gateway.h"
#include "services/chain/local_chain.h"
#include "services/chain/local_chain_relay.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using services::chain::LocalChain;
using services::chain::LocalChainRelay;

// Each open descriptor of the process and what it refers to ("/path", "socket:[inode]", ...).
std::map<int, std::string> Descriptors(pid_t pid) {
  std::map<int, std::string> descriptors;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    auto target = fs::read_symlink(entry.path(), ec);
    if (!ec) descriptors[std::stoi(entry.path().filename().string())] = target.string();
  }
  return descriptors;
}

class LocalChainTest : public testing::Test {
 protected:
  // The stand-in script where the chain looks for its script and node modules.
  LocalChainTest() {
    fs::create_directories(fs::path(dir_.File("chain")) / "node_modules" / "ganache");
    fs::copy_file(fs::path(COURT_TEST_FIXTURES) / "chain" / "mute" / "chain.js",
                  fs::path(dir_.File("chain")) / "chain.js");
  }

  std::unique_ptr<LocalChain> Start() {
    LocalChain::Options options;
    options.nftsFile = fs::path(COURT_TEST_FIXTURES) / "chain" / "nfts.json";
    options.dataDir = dir_.File("data");
    options.chainDir = dir_.File("chain");
    auto chain = LocalChain::Start(options);
    EXPECT_TRUE(chain.ok()) << chain.error();
    if (!chain) return nullptr;
    EXPECT_TRUE((*chain)->WaitUntilReady(std::chrono::minutes(1))) << (*chain)->Failure();
    return std::move(*chain);
  }

  testing_support::TempDir dir_;
};

// Opened as a library that knows nothing of child processes would open them: without close-on-exec.
TEST_F(LocalChainTest, TheNodeGetsItsStandardDescriptorsAndNoneOfThisProcesssOthers) {
  int file = ::open(dir_.File("held.log").c_str(), O_WRONLY | O_CREAT, 0644);
  int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  ASSERT_GE(file, 0);

  auto chain = Start();
  ASSERT_TRUE(chain);
  auto ours = Descriptors(::getpid());
  auto node = Descriptors(chain->Pid());
  EXPECT_EQ(node[0], "/dev/null");
  EXPECT_EQ(node[1], fs::weakly_canonical(dir_.File("data") + "/chain.log").string());
  EXPECT_EQ(node[2], node[1]);
  for (int held : {file, listening}) {
    for (const auto& [descriptor, target] : node) EXPECT_NE(target, ours[held]) << "the node holds " << descriptor;
  }
  ::close(file);
  ::close(listening);
}

TEST_F(LocalChainTest, StoppingTheRelayEndsTheRequestsThatWaitForTheChainAtOnce) {
  auto chain = Start();
  ASSERT_TRUE(chain);
  LocalChainRelay::Options options;
  options.rpcUrls = {"https://rpc.node.test/"};
  options.caFile = dir_.File("relay-ca.pem");
  options.chain = chain.get();
  // Only the stop can end the wait: the stand-in chain never answers.
  options.forwardTimeout = std::chrono::hours(1);
  auto relay = LocalChainRelay::Start(options);
  ASSERT_TRUE(relay.ok()) << relay.error();
  engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>((*relay)->WebSettings()));
  auto call = std::async(std::launch::async, [] {
    constexpr const char* kAbi =
        R"([{"type":"function","name":"tokenURI","inputs":[{"name":"id","type":"uint256"}],"outputs":[{"name":"","type":"string"}]}])";
    return standin::contracts::MakeJsonRpcContractGateway(3600000)->Call("polygon", "mainnet", "0x01", kAbi, "tokenURI",
                                                                         R"(["1"])", "https://rpc.node.test/");
  });
  while ((*relay)->RequestsTo("https://rpc.node.test/") == 0) std::this_thread::yield();
  (*relay)->Stop();
  auto answer = call.get();
  EXPECT_TRUE(answer.starts_with("RPC Error:")) << answer;
  engine::ProcessWebSettings::Reset();
}

}  // namespace
