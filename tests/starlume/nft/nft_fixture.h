#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/contracts/contract_gateway.h"
#include "services/chain/local_chain_relay.h"
#include "starlume_sdk/nft/nft_data.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace nft_test {

// The simulated wallet's account, which owns the twelve NFTs of tests/fixtures/chain/nfts.json.
inline constexpr const char* kWallet = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
// An account that owns none.
inline constexpr const char* kEmptyWallet = "0x1111111111111111111111111111111111111111";
// The NFTs of the twelve that pass every step: 4 is too young, 7's picture does not decode, 9's
// document is missing and 11's is no JSON object.
inline const std::vector<std::string> kPlayableIds{"1", "2", "3", "5", "6", "8", "10", "12"};

// One gateway call as the gateway was asked it.
struct GatewayCall {
  std::string method;
  std::string args;
  std::string rpc;
};

// A gateway that answers as the deployed test contract would, from tests/fixtures/chain/nfts.json, at
// once; a script may answer a call instead. Records every call. Safe from any thread.
class FakeContractGateway : public standin::contracts::IContractGateway {
 public:
  using Script = std::function<std::optional<std::string>(const GatewayCall& call)>;

  FakeContractGateway();
  std::string Call(const std::string& chain, const std::string& network, const std::string& contract,
                   const std::string& abi, const std::string& method, const std::string& args,
                   const std::string& rpc) override;

  void SetScript(Script script);
  std::vector<GatewayCall> Calls() const;
  int CallsOf(const std::string& method) const;

 private:
  struct Nft {
    std::string uri;
    std::string dob;
  };
  std::string Answer(const GatewayCall& call) const;

  mutable std::mutex mutex_;
  Script script_;
  std::vector<GatewayCall> calls_;
  std::vector<Nft> nfts_;
  std::string lock_;
};

// The web3 SDK's NFT discovery on a stepped world: the metadata host of tests/fixtures/chain/host
// behind the relay (whose endpoints reach `chain` when one is given), the contract settings of the
// game's assets, and the gateway in use (the fake one unless a test says otherwise).
class NftTest : public starlume_test::StarlumeTest {
 protected:
  explicit NftTest(services::chain::LocalChain* chain = nullptr);
  ~NftTest() override;

  // Uses the JSON-RPC gateway over the relay instead of the fake.
  void UseRealGateway();

  // A calls controller, initialised, whose events the test records.
  starlume::nft::StarlumeCallsController& Controller();
  // Refreshes `wallet` and steps until the refresh has ended (its "WATCH" line); false when it never does.
  bool RefreshAndWait(const std::string& wallet);
  bool WaitForRefreshEnd();

  std::vector<std::string> Ids(const std::vector<starlume::nft::NftData>& nfts) const;

  std::shared_ptr<FakeContractGateway> gateway = std::make_shared<FakeContractGateway>();
  std::unique_ptr<services::chain::LocalChainRelay> relay;
  std::unique_ptr<starlume::nft::StarlumeCallsController> controller;
  std::vector<std::vector<starlume::nft::NftData>> refreshed;
  std::vector<int> counts;
  int errors = 0;
  int mostInWork = 0;
};

}  // namespace nft_test
