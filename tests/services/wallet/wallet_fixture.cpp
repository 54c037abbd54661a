#include "tests/services/wallet/wallet_fixture.h"

#include <fstream>
#include <iterator>

#include "engine/resources.h"

namespace services::wallet::testing_wallet {

std::string AllFileText(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

void WalletServicesTest::SetUp() {
  previousDataPath_ = engine::Device::Get().persistentDataPath;
  engine::Device::Update([&](engine::DeviceFacts& facts) { facts.persistentDataPath = temp_.path(); });
  LocalBridgeRelay::Options options;
  options.registryDir = engine::Resources::Root() / "Wallet" / "Registry";
  options.caFile = temp_.File("wallet-ca.pem");
  auto relay = LocalBridgeRelay::Start(options);
  ASSERT_TRUE(relay) << relay.error();
  relay_ = std::move(relay).value();
  LocalWalletApp::Settings settings;
  settings.web = relay_->WebSettings();
  wallet_ = std::make_unique<LocalWalletApp>(settings);
  wallet_->SetGameNotice([](bool) {});
}

void WalletServicesTest::TearDown() {
  wallet_.reset();
  relay_.reset();
  engine::Device::Update([&](engine::DeviceFacts& facts) { facts.persistentDataPath = previousDataPath_; });
}

standin::wallet::WalletConnectSession::Options WalletServicesTest::SessionOptions(int chainId) const {
  standin::wallet::WalletConnectSession::Options options;
  options.clientMeta = {"Court", "The court game", "https://court.example", {}};
  options.bridgeUrl = relay_->BridgeUrl();
  options.chainId = chainId;
  options.web = relay_->WebSettings();
  return options;
}

std::future<engine::Result<standin::wallet::SessionData>> WalletServicesTest::ConnectThroughWallet(
    standin::wallet::WalletConnectSession& session) {
  auto connecting = std::async(std::launch::async, [&session] { return session.Connect(); });
  EXPECT_TRUE(WaitUntil([&] { return relay_->Waiting(session.HandshakeTopic()) == 1; }));
  wallet_->Open(session.ConnectURL());
  return connecting;
}

}  // namespace services::wallet::testing_wallet
