/*
 * Runs wallet sessions against the fixture's relay and local wallet, from the handshake to the end
 * of the session. A session publishes its request on the handshake topic, the wallet answers
 * through the relay, and that answer settles Connect. Connect blocks, so tests that have to act
 * meanwhile run it on another thread and first poll the relay or the wallet until the request has
 * got there. Events are counted in atomics because they can arrive on a different thread from the
 * one that checks them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <ostream>

#include "engine/web_request.h"
#include "platform/wallet/bridge_socket.h"
#include "tests/services/wallet/wallet_fixture.h"

namespace standin::wallet::testing_wallet {
namespace {

using engine::json::Json;
using services::wallet::LocalWalletApp;
using services::wallet::testing_wallet::WaitUntil;

using WalletSessionTest = services::wallet::testing_wallet::WalletServicesTest;

// `mode` and `chainId` set up the wallet, while `connected` is the outcome expected on the
// session's side.
struct Answer {
  const char* name;
  LocalWalletApp::Mode mode;
  int chainId;
  bool connected;
};

void PrintTo(const Answer& c, std::ostream* out) { *out << c.name; }

class WalletSessionAnswers : public WalletSessionTest, public testing::WithParamInterface<Answer> {};

TEST_P(WalletSessionAnswers, TheWalletsAnswerReachesTheSession) {
  wallet_->SetMode(GetParam().mode);
  wallet_->SetChainId(GetParam().chainId);
  WalletConnectSession session(SessionOptions());
  std::atomic<int> connects{0};
  session.SessionConnect.Subscribe([&](const SessionData&) { ++connects; });

  auto result = ConnectThroughWallet(session).get();

  EXPECT_EQ(result.ok(), GetParam().connected);
  EXPECT_EQ(session.Connected(), GetParam().connected);
  // The count is read straight after get(), without polling, so SessionConnect has to be raised
  // before the result of the connect is ready.
  EXPECT_EQ(connects.load(), GetParam().connected ? 1 : 0);
  if (GetParam().connected) {
    ASSERT_EQ(result->accounts.size(), 1u);
    EXPECT_EQ(result->accounts[0], "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b");
    EXPECT_EQ(result->chainId, GetParam().chainId);
    EXPECT_EQ(result->peerMeta.name, "Local Wallet");
    auto approvals = wallet_->sent().Calls("approveSession");
    ASSERT_EQ(approvals.size(), 1u);
    // The chain is checked on both sides: in the data the session received and in the approval the
    // wallet recorded.
    EXPECT_EQ(approvals[0]["chainId"], GetParam().chainId);
    EXPECT_EQ(approvals[0]["dapp"], "Court");
  } else {
    // A rejection is an ordinary answer: the connect ends with this error, and no SessionConnect
    // is raised.
    EXPECT_EQ(result.error(), "Session Rejected");
    EXPECT_EQ(wallet_->sent().Calls("rejectSession").size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WalletSessionAnswers,
                         testing::Values(Answer{"ApprovedOnPolygon", LocalWalletApp::Mode::Approve, 137, true},
                                         Answer{"ApprovedOnMainnet", LocalWalletApp::Mode::Approve, 1, true},
                                         Answer{"Rejected", LocalWalletApp::Mode::Reject, 137, false}),
                         [](const testing::TestParamInfo<Answer>& info) { return info.param.name; });

TEST_F(WalletSessionTest, EitherSideEndsTheSessionAndTheOtherHearsIt) {
  WalletConnectSession session(SessionOptions());
  std::atomic<int> disconnects{0};
  session.SessionDisconnect.Subscribe([&](const std::string&) { ++disconnects; });
  ASSERT_TRUE(ConnectThroughWallet(session).get());

  wallet_->EndSession();
  // The wallet's ending travels through the relay, so the test has to poll for it; by the time the
  // event is counted, Connected must already be settled.
  ASSERT_TRUE(WaitUntil([&] { return disconnects.load() == 1; }));
  EXPECT_FALSE(session.Connected());

  WalletConnectSession second(SessionOptions());
  ASSERT_TRUE(ConnectThroughWallet(second).get());
  second.Disconnect();
  // On the side that disconnects, the state changes before Disconnect returns. Only the wallet's
  // record of it needs polling.
  EXPECT_FALSE(second.Connected());
  ASSERT_TRUE(WaitUntil([&] { return !wallet_->sent().Calls("sessionEnded").empty(); }));
}

TEST_F(WalletSessionTest, ASigningRequestOpensTheHookAndTheWalletRefusesIt) {
  WalletConnectSession session(SessionOptions());
  ASSERT_TRUE(ConnectThroughWallet(session).get());
  std::vector<std::string> sent;
  // Subscribing after the connect keeps the handshake request out of `sent`, so the list holds the
  // signing request alone.
  session.OnSend.Subscribe([&](const Json& request) { sent.push_back(request.value("method", "")); });

  auto answer = session.SendRequest("personal_sign", Json::array({"0x00", session.Data().accounts[0]}));

  // The refusal comes back as the error of this one request, with the wallet's own message as its
  // text.
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "The wallet signs nothing");
  EXPECT_EQ(sent, std::vector<std::string>{"personal_sign"});
  EXPECT_EQ(wallet_->sent().Calls("requestRefused").size(), 1u);
}

TEST_F(WalletSessionTest, ASilentWalletLeavesTheConnectWaitingUntilTheSessionEnds) {
  wallet_->SetMode(LocalWalletApp::Mode::Silent);
  WalletConnectSession session(SessionOptions());
  auto connecting = ConnectThroughWallet(session);
  // Once the wallet has counted an ignored request, the request has surely arrived, so the timeout
  // below means silence and not a slow start.
  ASSERT_TRUE(WaitUntil([&] { return wallet_->Ignored() == 1; }));
  // A wait of zero only reads the state of the future, without giving the connect extra time.
  EXPECT_EQ(connecting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // Ending the session has to release the blocked Connect with an error; otherwise get() would
  // never return.
  session.Disconnect();
  EXPECT_FALSE(connecting.get());
}

TEST_F(WalletSessionTest, ADroppedSocketFailsAWaitingConnectAndEndsAConnectedSession) {
  WalletConnectSession waiting(SessionOptions());
  auto connecting = std::async(std::launch::async, [&] { return waiting.Connect(); });
  // The drop must come after the request has reached the relay, or there might be no open socket
  // to cut yet.
  ASSERT_TRUE(WaitUntil([&] { return relay_->Waiting(waiting.HandshakeTopic()) == 1; }));
  relay_->DropSockets();
  auto failed = connecting.get();
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("bridge"), std::string::npos);

  WalletConnectSession connected(SessionOptions());
  std::atomic<int> disconnects{0};
  connected.SessionDisconnect.Subscribe([&](const std::string&) { ++disconnects; });
  ASSERT_TRUE(ConnectThroughWallet(connected).get());
  // The same drop has another effect once connected: there is no waiting call to fail, so the loss
  // is reported through SessionDisconnect.
  relay_->DropSockets();
  ASSERT_TRUE(WaitUntil([&] { return disconnects.load() == 1; }));
  EXPECT_FALSE(connected.Connected());
}

TEST_F(WalletSessionTest, ABridgeThatRefusesTheSocketFailsTheConnect) {
  auto options = SessionOptions();
  // Only the port of the route changes, so the connection fails before any wallet message is
  // exchanged. Connect is called directly here and has to return by itself.
  options.web.routes[0].toPort = 1;
  WalletConnectSession session(options);
  auto result = session.Connect();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("cannot be reached"), std::string::npos);
}

TEST_F(WalletSessionTest, ABridgeWithoutTheTrustedCertificateIsRefused) {
  auto options = SessionOptions();
  // Address and port stay right; without the extra CA file the relay's certificate can't be
  // verified, and that alone must stop the connect.
  options.web.extraCaFile.clear();
  WalletConnectSession session(options);
  EXPECT_FALSE(session.Connect());
}

TEST_F(WalletSessionTest, BadBridgeMessagesAreLoggedAndDroppedAndTheSessionGoesOn) {
  testing_support::LogCapture log;
  WalletConnectSession session(SessionOptions());
  auto connecting = std::async(std::launch::async, [&] { return session.Connect(); });
  ASSERT_TRUE(WaitUntil([&] { return relay_->Waiting(session.HandshakeTopic()) == 1; }));

  // A second socket on the same relay can publish to the session's own topic, so a message's
  // arrival there proves nothing about its sender.
  BridgeSocket intruder(
      relay_->WebSettings(), [](const std::string&) {}, [](const std::string&) {});
  ASSERT_TRUE(intruder.Open(relay_->BridgeUrl()));
  auto otherKey = NewSessionKey();
  // If this were accepted it would approve the session. It is well formed but sealed with a key
  // the session doesn't hold, so it differs from the first message, which is no payload at all.
  std::string secret = R"({"id":1,"result":{"approved":true,"accounts":["0xsecretaccount"],"chainId":1}})";
  intruder.Send(BridgeMessage{session.ClientId(), "pub", "not json at all", true}.Serialize());
  intruder.Send(BridgeMessage{session.ClientId(), "pub", Encrypt(otherKey, secret).ToJson().dump(), true}.Serialize());
  // Waiting for both drops makes sure the two messages have been handled before Connected is
  // checked; checking earlier would pass for the wrong reason.
  ASSERT_TRUE(WaitUntil([&] { return log.Count("a payload was dropped") == 2; }));
  EXPECT_FALSE(log.Contains("secretaccount"));
  EXPECT_FALSE(session.Connected());

  // The Connect that was waiting throughout is now answered by the real wallet, which shows that
  // the bad messages did not use it up.
  wallet_->Open(session.ConnectURL());
  EXPECT_TRUE(connecting.get());
}

TEST_F(WalletSessionTest, ASessionAnswerWithoutAccountsIsDropped) {
  testing_support::LogCapture log;
  WalletConnectSession session(SessionOptions());
  auto connecting = std::async(std::launch::async, [&] { return session.Connect(); });
  ASSERT_TRUE(WaitUntil([&] { return relay_->Waiting(session.HandshakeTopic()) == 1; }));
  auto uri = ConnectionUri::Parse(session.ConnectURL());
  auto key = *SessionKeyFromHex(uri->keyHex);

  // Plays the wallet by hand: reads the request and answers it without accounts.
  std::promise<Json> request;
  // Declared after everything its handler captures, so it is destroyed before them.
  BridgeSocket fake(
      relay_->WebSettings(),
      [&](const std::string& text) {
        auto message = BridgeMessage::Parse(text);
        // A promise can be set only once and throws on a second call, so messages for other topics
        // are filtered out here.
        if (message && message->topic == session.HandshakeTopic())
          request.set_value(*OpenPayload(key, message->payload));
      },
      [](const std::string&) {});
  ASSERT_TRUE(fake.Open(relay_->BridgeUrl()));
  // The request was published before this subscription, and it still arrives because the relay
  // keeps it waiting on the handshake topic.
  fake.Send(BridgeMessage{session.HandshakeTopic(), "sub", "", true}.Serialize());
  auto sessionRequest = request.get_future().get();
  // The answer repeats the id of the request, which is how JSON-RPC pairs the two. Everything else
  // says approved; only the empty account list makes it unusable.
  Json answer{{"id", sessionRequest["id"]},
              {"jsonrpc", "2.0"},
              {"result", {{"approved", true}, {"chainId", 137}, {"accounts", Json::array()}, {"peerId", "x"}}}};
  fake.Send(BridgeMessage{session.ClientId(), "pub", SealPayload(key, answer), true}.Serialize());
  ASSERT_TRUE(WaitUntil([&] { return log.Contains("a session answer without accounts was dropped"); }));
  EXPECT_FALSE(session.Connected());

  // The same answer with one account, under the same id, now succeeds, so the dropped one must
  // have left the request pending.
  answer["result"]["accounts"] = Json::array({"0x00000000000000000000000000000000000000aa"});
  fake.Send(BridgeMessage{session.ClientId(), "pub", SealPayload(key, answer), true}.Serialize());
  auto connected = connecting.get();
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->accounts[0], "0x00000000000000000000000000000000000000aa");
}

}  // namespace
}  // namespace standin::wallet::testing_wallet
