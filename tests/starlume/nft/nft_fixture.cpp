/*
 * Builds the surroundings of the NFT tests: the game's contract settings, a relay in front of the
 * endpoints, and a fake contract gateway that answers from the same NFT file as the local chain.
 * The constructor sets these up in order of dependence and the destructor takes them down with the
 * controller first. Tests start a refresh through the fixture, which steps the world and collects
 * lists, counts and errors from the events.
 */
#include "tests/starlume/nft/nft_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/web_request.h"
#include "starlume_sdk/core/level_events.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "starlume_sdk/nft/starlume_request_task.h"

namespace nft_test {

using starlume::nft::StarlumeCallsController;
using starlume::nft::StarlumeContractMethods;
using starlume::nft::StarlumeDataController;

namespace {

// A file that cannot be opened gives an empty text, not an error; it shows up later, when the JSON
// is parsed or the settings are checked.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char may hold.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

FakeContractGateway::FakeContractGateway() {
  auto json = nlohmann::json::parse(ReadFile(std::string(COURT_TEST_FIXTURES) + "/chain/nfts.json"));
  lock_ = std::to_string(json["GameplayLockSecs"].get<int>());
  for (const auto& nft : json["Nfts"]) {
    // An NFT's id is its place in the file plus one, so reordering the file changes the ids. Dob
    // is read as 64 bits because values such as 9999999999999 do not fit in 32.
    nfts_.push_back({nft["TokenUri"].get<std::string>(), std::to_string(nft["Dob"].get<std::int64_t>())});
  }
}

std::string FakeContractGateway::Call(const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string& method, const std::string& args, const std::string& rpc) {
  GatewayCall call{method, args, rpc};
  Script script;
  {
    // The lock covers only the record and the copy of the script. The script runs outside it, so
    // it may block or call CallsOf without a deadlock. If it returns no value, the standard answer
    // is used.
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    script = script_;
  }
  if (script) {
    if (auto answer = script(call)) return *answer;
  }
  return Answer(call);
}

std::string FakeContractGateway::Answer(const GatewayCall& call) const {
  auto args = nlohmann::json::parse(call.args);
  // Arguments that are not an array, such as the empty JSON string sent for gameplayLock, or that
  // are too few read as an empty text. The elements must be strings; a JSON number would throw.
  auto arg = [&](std::size_t i) { return args.is_array() && args.size() > i ? args[i].get<std::string>() : ""; };
  bool owned = Lower(arg(0)) == kWallet;
  auto id = [&](const std::string& text) -> const Nft* {
    auto n = std::atoi(text.c_str());
    // Ids start at 1, so "4" is nfts_[3]. Text that is no number becomes 0 in atoi and finds
    // nothing.
    return n >= 1 && n <= static_cast<int>(nfts_.size()) ? &nfts_[static_cast<std::size_t>(n - 1)] : nullptr;
  };
  const std::string revert = "RPC Error: execution reverted";
  if (call.method == "getAssociationCount") return owned ? std::to_string(nfts_.size()) : "0";
  if (call.method == "getAssociationByAddressIndex") {
    auto index = std::atoi(arg(1).c_str());
    // The index starts at 0 but the id at 1: index 3 gives "4", and with twelve NFTs index 12
    // reverts.
    return owned && index >= 0 && index < static_cast<int>(nfts_.size()) ? std::to_string(index + 1) : revert;
  }
  if (call.method == "getAddressAssociations") {
    auto list = nlohmann::json::array();
    // For a foreign wallet the loop does not start and the answer is an empty array, not a revert.
    for (std::size_t i = 0; owned && i < nfts_.size(); ++i) list.push_back(std::to_string(i + 1));
    return list.dump();
  }
  if (call.method == "gameplayLock") return lock_;
  const auto* nft = id(arg(0));
  // From here on the first argument is a token id. An unknown method therefore also reverts unless
  // that id exists.
  if (!nft) return revert;
  if (call.method == "tokenURI") return nft->uri;
  if (call.method == "ownerOf") return kWallet;
  if (call.method == "items") {
    return nlohmann::json{
        {"dob", nft->dob}, {"summonCount", "0"}, {"lastSummoned", "0"}, {"summonedFrom", "0"}, {"summoned", "false"}}
        .dump();
  }
  return "Invalid request: no function " + call.method;
}

void FakeContractGateway::SetScript(Script script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

std::vector<GatewayCall> FakeContractGateway::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int FakeContractGateway::CallsOf(const std::string& method) const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& call : calls_) count += call.method == method ? 1 : 0;
  return count;
}

NftTest::NftTest(services::chain::LocalChain* chain) {
  const char* assets = std::getenv("COURT_ASSETS_DIR");
  auto gameAssets = assets && *assets ? std::string(assets) : std::string(COURT_TEST_FIXTURES) + "/../../assets";
  WriteAsset(std::string(starlume::nft::ContractSettings::AssetPath),
             ReadFile(gameAssets + "/Starlume/ContractMethods.json"));
  // The asset must be written before this reset and the first Settings() call, and the relay
  // options below need the endpoints read from it.
  StarlumeContractMethods::Reset();
  EXPECT_EQ(StarlumeContractMethods::Settings().RPCS.size(), 6u) << "the game's contract settings are missing";
  StarlumeCallsController::Reset();
  StarlumeDataController::Reset();
  starlume::core::LevelEvents::Reset();
  services::chain::LocalChainRelay::Options options;
  options.rpcUrls = StarlumeContractMethods::Settings().RPCS;
  options.metadataHost = services::chain::LocalChainRelay::kMetadataHost;
  options.metadataDir = std::string(COURT_TEST_FIXTURES) + "/chain/host";
  options.caFile = dir.File("relay-ca.pem");
  options.chain = chain;
  auto started = services::chain::LocalChainRelay::Start(options);
  // A constructor cannot use the ASSERT macros, so the failure is only recorded and the code below
  // has to cope with a missing relay.
  EXPECT_TRUE(started.ok()) << started.error();
  if (started) relay = std::move(*started);
  if (relay) engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>(relay->WebSettings()));
  standin::contracts::ContractGateway::Set(gateway);
}

NftTest::~NftTest() {
  // The controller is disposed of first, while the gateway, web settings and relay it works with
  // are still in place.
  if (controller) controller->Dispose();
  controller.reset();
  standin::contracts::ContractGateway::Reset();
  engine::ProcessWebSettings::Reset();
  if (relay) relay->Stop();
  StarlumeContractMethods::Reset();
  StarlumeCallsController::Reset();
  StarlumeDataController::Reset();
  starlume::core::LevelEvents::Reset();
}

void NftTest::UseRealGateway() {
  standin::contracts::ContractGateway::Set(standin::contracts::MakeJsonRpcContractGateway());
}

StarlumeCallsController& NftTest::Controller() {
  // Created on first use, so a test can change the gateway or add faults beforehand, and the
  // events are subscribed to only once.
  if (!controller) {
    AddDispatcher();
    controller = std::make_unique<StarlumeCallsController>();
    controller->Init();
    StarlumeCallsController::NftDatasRefreshed().Subscribe(
        [this](const std::vector<starlume::nft::NftData>& nfts) { refreshed.push_back(nfts); });
    StarlumeCallsController::WalletNftCountReceived().Subscribe([this](int count) { counts.push_back(count); });
    StarlumeCallsController::Error().Subscribe([this] { ++errors; });
  }
  return *controller;
}

bool NftTest::RefreshAndWait(const std::string& wallet) {
  Controller().RefreshNftDatas(wallet);
  return WaitForRefreshEnd();
}

bool NftTest::WaitForRefreshEnd() {
  return tw.StepUntilAnswered([&] {
    // The peak is sampled each time the condition is evaluated and is not cleared between
    // refreshes, so it covers the whole test.
    mostInWork = std::max(mostInWork, starlume::nft::StarlumeRequestTask::PipelinesInWork());
    return !Controller().TasksInProgress();
  });
}

std::vector<std::string> NftTest::Ids(const std::vector<starlume::nft::NftData>& nfts) const {
  std::vector<std::string> ids;
  for (const auto& nft : nfts) ids.push_back(nft.NftId);
  return ids;
}

}  // namespace nft_test
