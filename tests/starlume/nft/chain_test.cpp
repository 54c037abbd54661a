/*
 * Checks contract reads against a real local chain node instead of the fixture's fake gateway. A
 * global environment starts the node before the first test, and each test passes its pointer to
 * the base class, which gives it to the relay along with the settings' endpoint addresses. Direct
 * reads pin the contract's answers, a full refresh pins how many NFTs are worked on at once, and
 * the parameterised cases break the first endpoint to see the read move on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/chain/local_chain.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "tests/starlume/nft/nft_fixture.h"

// These tests share one local chain, started once for the test program and stopped by its process
// id at the end (ctest runs the program as one test for that reason).
namespace nft_test {
namespace {

using services::chain::LocalChain;
using services::chain::RpcFault;
using starlume::nft::StarlumeContractMethods;

class ChainEnvironment : public testing::Environment {
 public:
  static LocalChain* Chain() { return chain_.get(); }

  void SetUp() override {
    LocalChain::Options options;
    options.nftsFile = std::string(COURT_TEST_FIXTURES) + "/chain/nfts.json";
    options.dataDir = dir_.File("chain");
    auto started = LocalChain::Start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    // The chain is stored before the wait for readiness, so a node that starts but does not become
    // ready is still stopped by TearDown.
    chain_ = std::move(*started);
    ASSERT_TRUE(chain_->WaitUntilReady(std::chrono::seconds(60))) << chain_->Failure();
  }
  void TearDown() override {
    if (chain_) chain_->Stop();
    // The pointer is static and would outlive this object, so it is released here, while dir_ with
    // the chain's data still exists.
    chain_.reset();
  }

 private:
  testing_support::TempDir dir_;
  static inline std::unique_ptr<LocalChain> chain_;
};

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object and deletes it.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new ChainEnvironment);

class ChainTest : public NftTest {
 protected:
  // Chain() is read as each test object is built, after SetUp has run. The base constructor
  // installs the fake gateway, so the real one has to be set after it.
  ChainTest() : NftTest(ChainEnvironment::Chain()) { UseRealGateway(); }

  std::string Call(const std::string& method, const std::string& args) {
    const auto& settings = StarlumeContractMethods::Settings();
    return standin::contracts::ContractGateway::Get()->Call("polygon", "mainnet", settings.NFT_TOKEN_ADDRESS,
                                                            settings.NFT_TOKEN_ABI, method, args, settings.RPCS[0]);
  }
  std::string Args(const std::vector<std::string>& args) { return nlohmann::json(args).dump(); }
};

TEST_F(ChainTest, TheContractIsDeployedAtTheSettingsAddressAndAnswersEveryRead) {
  ASSERT_NE(ChainEnvironment::Chain(), nullptr);
  EXPECT_EQ(ChainEnvironment::Chain()->Contract(), StarlumeContractMethods::Settings().NFT_TOKEN_ADDRESS);
  EXPECT_EQ(Call("getAssociationCount", Args({kWallet})), "12");
  EXPECT_EQ(Call("getAssociationCount", Args({kEmptyWallet})), "0");
  EXPECT_EQ(Call("getAssociationByAddressIndex", Args({kWallet, "3"})), "4");
  EXPECT_EQ(Call("tokenURI", Args({"2"})), "https://nft.starlume.test/metadata/2.json");
  EXPECT_EQ(Call("ownerOf", Args({"2"})), kWallet);
  EXPECT_EQ(Call("gameplayLock", "\"\""), "3600");
  auto list = nlohmann::json::parse(Call("getAddressAssociations", Args({kWallet})));
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[11], "12");
  auto item = nlohmann::json::parse(Call("items", Args({"4"})));
  EXPECT_EQ(item["dob"], "9999999999999");
  EXPECT_EQ(item["summoned"], "false");
  // A read the contract refuses is the node's revert, as an error text.
  auto refused = Call("getAssociationByAddressIndex", Args({kWallet, "12"}));
  // The twelve ids sit at indexes 0 to 11, so index 12 is the first one outside.
  EXPECT_TRUE(refused.starts_with("RPC Error:")) << refused;
  EXPECT_NE(refused.find("revert"), std::string::npos) << refused;
}

TEST_F(ChainTest, ARefreshOfTwelveNftsReadsThemAllFromTheChainFiveAtATime) {
  ASSERT_TRUE(RefreshAndWait(kWallet));
  EXPECT_EQ(counts, std::vector<int>{12});
  // Equality checks both sides: a sample of six pipelines would fail, and so would a refresh that
  // reads the NFTs one by one.
  EXPECT_EQ(mostInWork, 5);
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(Ids(refreshed[0]), kPlayableIds);
  EXPECT_EQ(refreshed[0][0].OwnerAddress, kWallet);
  EXPECT_EQ(refreshed[0][0].Name, "Test NFT 1");
}

struct EndpointFault {
  const char* name;
  RpcFault fault;
};

class ChainEndpointFault : public ChainTest, public testing::WithParamInterface<EndpointFault> {};

TEST_P(ChainEndpointFault, MovesTheReadToTheNextEndpoint) {
  const auto& rpcs = StarlumeContractMethods::Settings().RPCS;
  relay->AddFault(rpcs[0], GetParam().fault);
  // Replaces the gateway that the fixture's constructor set, before the refresh sends its first
  // read.
  standin::contracts::ContractGateway::Set(standin::contracts::MakeJsonRpcContractGateway(1000));
  ASSERT_TRUE(RefreshAndWait(kEmptyWallet));
  EXPECT_EQ(counts, std::vector<int>{0});
  EXPECT_TRUE(tw.log().Contains("RPC Set To Index:1, RPC:" + rpcs[1]));
  EXPECT_EQ(StarlumeContractMethods::RPC_INDEX(), 1);
  // A lower bound, because later reads of the same refresh may use the new endpoint too.
  EXPECT_GE(relay->RequestsTo(rpcs[1]), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainEndpointFault,
                         testing::Values(EndpointFault{"TimeoutWord", {RpcFault::Kind::ErrorAnswer, "Timeout"}},
                                         EndpointFault{"NoAnswerInTime",
                                                       {RpcFault::Kind::Silent, "", std::chrono::milliseconds(5000)}},
                                         EndpointFault{"MalformedBody", {RpcFault::Kind::MalformedBody}},
                                         EndpointFault{"NoResult", {RpcFault::Kind::NoResult}},
                                         EndpointFault{"HttpStatus", {RpcFault::Kind::HttpStatus}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nft_test
