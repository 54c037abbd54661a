#include <gtest/gtest.h>

#include <future>
#include <string>

#include "engine/texture.h"
#include "engine/web_request.h"
#include "platform/wallet/connection_uri.h"
#include "platform/wallet/wallet_connect_session.h"
#include "tests/services/wallet/wallet_fixture.h"

namespace services::wallet::testing_wallet {
namespace {

using engine::json::Json;
using standin::wallet::ConnectionUri;
using standin::wallet::WalletConnectSession;

TEST_F(WalletServicesTest, AMessageWaitsForItsTopicsFirstSubscriber) {
  WalletConnectSession session(SessionOptions());
  auto connecting = std::async(std::launch::async, [&] { return session.Connect(); });
  ASSERT_TRUE(WaitUntil([&] { return relay_->Waiting(session.HandshakeTopic()) == 1; }));
  EXPECT_EQ(relay_->Subscribers(session.ClientId()), 1u);
  EXPECT_TRUE(session.TransportOpen());

  wallet_->Open(session.ConnectURL());
  ASSERT_TRUE(connecting.get());
  EXPECT_EQ(relay_->Waiting(session.HandshakeTopic()), 0u);
  auto subscribed = relay_->sent().Calls("subscribe");
  ASSERT_FALSE(subscribed.empty());
}

TEST_F(WalletServicesTest, NoFileOfTheStandInsHoldsTheUriOrTheKey) {
  WalletConnectSession session(SessionOptions());
  ASSERT_TRUE(ConnectThroughWallet(session).get());
  wallet_->EndSession();
  ASSERT_TRUE(WaitUntil([&] { return !session.Connected(); }));
  auto uri = ConnectionUri::Parse(session.ConnectURL());
  auto text = AllFileText(temp_.path());
  EXPECT_NE(text.find("approveSession"), std::string::npos);
  EXPECT_NE(text.find("publish"), std::string::npos);
  EXPECT_EQ(text.find(uri->keyHex), std::string::npos);
  EXPECT_EQ(text.find("wc:"), std::string::npos);
}

TEST_F(WalletServicesTest, TheRegistryServesTheListAndLogosAndNothingOutsideItsFolder) {
  auto settings = relay_->WebSettings();
  auto list = engine::GetUrl(relay_->RegistryUrl() + "/data/wallets.json", settings);
  ASSERT_TRUE(list) << list.error();
  auto json = Json::parse(list->body, nullptr, false);
  ASSERT_TRUE(json.is_object());
  auto first = json.begin().key();
  auto logo = engine::GetUrl(relay_->RegistryUrl() + "/logo/md/" + first + ".jpeg", settings);
  ASSERT_TRUE(logo) << logo.error();
  auto texture = engine::DecodeImage(logo->body);
  ASSERT_TRUE(texture) << texture.error();
  EXPECT_EQ((*texture)->width, 128);

  EXPECT_FALSE(engine::GetUrl(relay_->RegistryUrl() + "/logo/md/..%2F..%2Fdata%2Fwallets.json", settings));
  EXPECT_FALSE(engine::GetUrl(relay_->RegistryUrl() + "/logo/md/missing.jpeg", settings));
  EXPECT_FALSE(engine::GetUrl(relay_->BridgeUrl() + "/data/wallets.json", settings));
}

}  // namespace
}  // namespace services::wallet::testing_wallet
