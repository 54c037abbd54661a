/*
 * Sets up and takes down the relay and the simulated wallet that the wallet tests share, and
 * offers the steps for connecting a session through them. The device's data path points to a temp
 * folder for the length of a test. The relay must exist first, because the wallet and the session
 * options take their web settings from it.
 */
#include "tests/services/wallet/wallet_fixture.h"

#include <fstream>
#include <iterator>

#include "engine/resources.h"

namespace services::wallet::testing_wallet {

// Reads in binary and joins the files with nothing between them, in the order the directory
// iterator gives, which is unspecified.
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
  // Saved before the change so TearDown can put it back; the path is switched before the relay and
  // wallet start, so that their files go to the temp folder.
  previousDataPath_ = engine::Device::Get().persistentDataPath;
  engine::Device::Update([&](engine::DeviceFacts& facts) { facts.persistentDataPath = temp_.path(); });
  relay_ = StartRelay([](LocalBridgeRelay::Options&) {});
  // Stops here on failure, since the next lines use relay_. TearDown still runs then, and
  // resetting an empty pointer does nothing.
  ASSERT_TRUE(relay_);
  LocalWalletApp::Settings settings;
  settings.web = relay_->WebSettings();
  wallet_ = std::make_unique<LocalWalletApp>(settings);
  wallet_->SetGameNotice([](bool) {});
}

std::unique_ptr<LocalBridgeRelay> WalletServicesTest::StartRelay(
    const std::function<void(LocalBridgeRelay::Options&)>& change) {
  LocalBridgeRelay::Options options;
  options.registryDir = engine::Resources::Root() / "Wallet" / "Registry";
  // relay_ is still null when SetUp calls this, so the fixture's relay gets the first name and a
  // test's own relay the second, leaving the first certificate file as it was.
  options.caFile = temp_.File(relay_ ? "wallet-ca-2.pem" : "wallet-ca.pem");
  // Runs after the defaults are filled in, so a test can override them.
  change(options);
  auto relay = LocalBridgeRelay::Start(options);
  EXPECT_TRUE(relay) << relay.error();
  return relay ? std::move(relay).value() : nullptr;
}

void WalletServicesTest::TearDown() {
  // The wallet goes before the relay it is joined to, and the data path is restored after both are
  // gone.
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
  // Connect waits for the wallet's answer, so it can't run on this thread. The worker holds
  // `session` by reference: the session must live until the future is finished.
  auto connecting = std::async(std::launch::async, [&session] { return session.Connect(); });
  // The wallet opens the link after the request has reached the relay, so the request is always
  // one that waited for its subscriber.
  EXPECT_TRUE(WaitUntil([&] { return relay_->Waiting(session.HandshakeTopic()) == 1; }));
  wallet_->Open(session.ConnectURL());
  return connecting;
}

}  // namespace services::wallet::testing_wallet
