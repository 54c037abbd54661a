/*
 * Runs the relay, the registry and the simulated wallet against real sockets and HTTP requests.
 * The tests look at the relay from two sides: what clients receive, and what the relay itself
 * reports through its waiting, subscriber and socket counts and its log of calls. Relay work
 * happens apart from the test's thread, so a test waits for a count to be reached before it checks
 * what follows from it. Tests that need other limits start a second relay beside the fixture's.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "engine/web_request.h"
#include "platform/wallet/bridge_socket.h"
#include "platform/wallet/connection_uri.h"
#include "platform/wallet/wallet_connect_session.h"
#include "tests/services/wallet/wallet_fixture.h"

namespace services::wallet::testing_wallet {
namespace {

using engine::json::Json;
using standin::wallet::BridgeMessage;
using standin::wallet::BridgeSocket;
using standin::wallet::ConnectionUri;
using standin::wallet::WalletConnectSession;

TEST_F(WalletServicesTest, AMessageWaitsForItsTopicsFirstSubscriber) {
  WalletConnectSession session(SessionOptions());
  // Connect doesn't return until the wallet has answered, and the test has to look at the relay
  // before that.
  auto connecting = std::async(std::launch::async, [&] { return session.Connect(); });
  ASSERT_TRUE(WaitUntil([&] { return relay_->Waiting(session.HandshakeTopic()) == 1; }));
  // The session already listens on its own client id while its request waits, so the wallet's
  // answer will have a subscriber.
  EXPECT_EQ(relay_->Subscribers(session.ClientId()), 1u);
  EXPECT_TRUE(session.TransportOpen());

  wallet_->Open(session.ConnectURL());
  ASSERT_TRUE(connecting.get());
  // Once the wallet had subscribed, the waiting request was handed over and taken out of the
  // queue.
  EXPECT_EQ(relay_->Waiting(session.HandshakeTopic()), 0u);
  auto subscribed = relay_->sent().Calls("subscribe");
  ASSERT_FALSE(subscribed.empty());
}

TEST_F(WalletServicesTest, NoFileOfTheStandInsHoldsTheUriOrTheKey) {
  WalletConnectSession session(SessionOptions());
  ASSERT_TRUE(ConnectThroughWallet(session).get());
  wallet_->EndSession();
  // Waits for the session to notice the end, so that the files searched below cover a connection
  // from approval to close.
  ASSERT_TRUE(WaitUntil([&] { return !session.Connected(); }));
  auto uri = ConnectionUri::Parse(session.ConnectURL());
  auto text = AllFileText(temp_.path());
  // These two matches show that the files do record the traffic; without them, the searches for
  // the key and the link would also pass on empty files.
  EXPECT_NE(text.find("approveSession"), std::string::npos);
  EXPECT_NE(text.find("publish"), std::string::npos);
  EXPECT_EQ(text.find(uri->keyHex), std::string::npos);
  // "wc:" is the scheme a WalletConnect link starts with, so this catches a link whatever its
  // topic or key.
  EXPECT_EQ(text.find("wc:"), std::string::npos);
}

TEST_F(WalletServicesTest, TheRegistryServesTheListAndLogosAndNothingOutsideItsFolder) {
  auto settings = relay_->WebSettings();
  auto list = engine::GetUrl(relay_->RegistryUrl() + "/data/wallets.json", settings);
  ASSERT_TRUE(list) << list.error();
  // With exceptions turned off, a body that isn't JSON gives a discarded value, which fails the
  // is_object check.
  auto json = Json::parse(list->body, nullptr, false);
  ASSERT_TRUE(json.is_object());
  // The list is keyed by wallet id and the logo's file name is that id, so the test needs no fixed
  // id.
  auto first = json.begin().key();
  auto logo = engine::GetUrl(relay_->RegistryUrl() + "/logo/md/" + first + ".jpeg", settings);
  ASSERT_TRUE(logo) << logo.error();
  auto texture = engine::DecodeImage(logo->body);
  ASSERT_TRUE(texture) << texture.error();
  EXPECT_EQ((*texture)->width, 128);

  // %2F is an encoded slash. Decoded, the path climbs from /logo/md/ to /data/wallets.json, which
  // was served above under its plain path, so the refusal is about the way it was asked for.
  EXPECT_FALSE(engine::GetUrl(relay_->RegistryUrl() + "/logo/md/..%2F..%2Fdata%2Fwallets.json", settings));
  EXPECT_FALSE(engine::GetUrl(relay_->RegistryUrl() + "/logo/md/missing.jpeg", settings));
  // The same path is refused under the bridge's URL: the list belongs to the registry's URL.
  EXPECT_FALSE(engine::GetUrl(relay_->BridgeUrl() + "/data/wallets.json", settings));
}

// A socket to a relay that keeps, in order, the payloads of the messages it gets.
class Listener {
 public:
  // The socket's callback may run on another thread than the test's, so it takes the lock before
  // it adds a payload.
  explicit Listener(const LocalBridgeRelay& relay)
      : socket_(
            relay.WebSettings(),
            [this](const std::string& text) {
              auto message = BridgeMessage::Parse(text);
              std::lock_guard lock(mutex_);
              // A message that can't be parsed is kept as a marker, so it still counts and shows
              // up in a comparison.
              payloads_.push_back(message ? message->payload : "<unreadable>");
            },
            [](const std::string&) {}) {
    EXPECT_TRUE(socket_.Open(relay.BridgeUrl()));
  }

  // A "sub" message needs no payload, hence the default; a "pub" message carries its text there.
  void Send(const std::string& topic, const std::string& type, const std::string& payload = {}) {
    BridgeMessage message;
    message.topic = topic;
    message.type = type;
    message.payload = payload;
    EXPECT_TRUE(socket_.Send(message.Serialize()));
  }
  std::vector<std::string> Payloads() const {
    // Returns a copy made under the lock, so the caller can compare it while more messages arrive.
    std::lock_guard lock(mutex_);
    return payloads_;
  }
  bool IsOpen() const { return socket_.IsOpen(); }

 private:
  // The socket is declared last so that it is built after the lock and the list its callback uses,
  // and destroyed before them.
  mutable std::mutex mutex_;
  std::vector<std::string> payloads_;
  BridgeSocket socket_;
};

TEST_F(WalletServicesTest, ATopicNobodyFollowsKeepsItsNewestMessagesUpToItsLimit) {
  auto relay = StartRelay([](LocalBridgeRelay::Options& options) { options.maxWaitingPerTopic = 3; });
  ASSERT_TRUE(relay);
  Listener publisher(*relay);
  // With a limit of 3, messages 1 and 2 are pushed out by 4 and 5, leaving 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) publisher.Send("lonely", "pub", std::to_string(i));
  publisher.Send("other", "pub", "a");
  publisher.Send("other", "pub", "b");
  // Send returns before the relay has dealt with the message; 5 + 2 = 7 publishes means both
  // topics are in.
  ASSERT_TRUE(WaitUntil([&] { return relay->sent().Calls("publish").size() == 7; }));
  EXPECT_EQ(relay->Waiting("lonely"), 3u);
  EXPECT_EQ(relay->Waiting("other"), 2u) << "each topic has a limit of its own";
  auto dropped = relay->sent().Calls("dropped");
  // 5 sent less 3 kept makes 2 drops, and "other" adds none.
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0]["topic"], "lonely");

  Listener subscriber(*relay);
  subscriber.Send("lonely", "sub");
  ASSERT_TRUE(WaitUntil([&] { return subscriber.Payloads().size() == 3; }));
  // The waiting messages arrive oldest first, and delivery empties the queue.
  EXPECT_EQ(subscriber.Payloads(), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(relay->Waiting("lonely"), 0u);
}

// Whether the relay has closed the socket: what is left to read ends.
bool ClosedByRelay(int fd) {
  pollfd polled{fd, POLLIN, 0};
  // A timeout of 0 makes this a check that doesn't wait. Nothing to read yet counts as still open.
  if (poll(&polled, 1, 0) <= 0) return false;
  char byte;
  // recv gives 0 at the end of the stream. If a byte was left it is consumed and the answer is
  // false, so repeated calls read through the remainder until the end shows.
  return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// A connection that never sends a byte, and a web socket that stops reading (so answers no ping), are
// closed after the idle time; a quiet socket that answers the relay's pings stays, and still gets its
// messages.
TEST_F(WalletServicesTest, IdleConnectionsAreClosedAndAQuietPeerThatAnswersPingsStays) {
  using namespace std::chrono_literals;
  auto relay = StartRelay([](LocalBridgeRelay::Options& options) { options.idleTimeout = 1s; });
  ASSERT_TRUE(relay);
  Listener quiet(*relay);
  quiet.Send("quiet", "sub");
  // The subscription must be in place before the idle time is put to the test, as the last part
  // publishes to this topic.
  ASSERT_TRUE(WaitUntil([&] { return relay->Subscribers("quiet") == 1; }));

  // A plain TCP connection that never begins the TLS handshake.
  int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(relay->Port()));
  ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  namespace asio = boost::asio;
  namespace beast = boost::beast;
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.load_verify_file(relay->CaFile().string());
  tls.set_verify_mode(asio::ssl::verify_peer);
  // From the outside in: web socket, TLS, TCP. Beast answers pings while a read is in progress,
  // and no read is started after the handshake, so this peer stays mute without further effort.
  beast::websocket::stream<beast::ssl_stream<asio::ip::tcp::socket>> deaf(io, tls);
  beast::get_lowest_layer(deaf).connect(
      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(relay->Port())));
  const std::string host = "bridge.walletconnect.test";
  // The server name is part of the first TLS message, so it has to be set before the handshake.
  SSL_set_tlsext_host_name(deaf.next_layer().native_handle(), host.c_str());
  deaf.next_layer().handshake(asio::ssl::stream_base::client);
  deaf.handshake(host, "/");
  // The two are `quiet` and `deaf`; `silent` never became a web socket and isn't counted.
  ASSERT_TRUE(WaitUntil([&] { return relay->OpenSockets() == 2; }));

  EXPECT_TRUE(WaitUntil([&] { return ClosedByRelay(silent); }));
  // The relay closed its end; this releases the test's own descriptor.
  close(silent);
  // The quiet socket was open before the deaf one and was as quiet, but it answered.
  ASSERT_TRUE(WaitUntil([&] { return relay->OpenSockets() == 1; }));
  // One entry, for `deaf`: the closing of `silent` isn't logged as a socket.
  EXPECT_EQ(relay->sent().Calls("socketClosed").size(), 1u);
  EXPECT_TRUE(quiet.IsOpen());
  Listener publisher(*relay);
  publisher.Send("quiet", "pub", "still here");
  // An open flag alone could be out of date, so a message sent through the relay shows that the
  // connection and its subscription still work.
  ASSERT_TRUE(WaitUntil([&] { return quiet.Payloads().size() == 1; }));
  EXPECT_EQ(quiet.Payloads()[0], "still here");
}

}  // namespace
}  // namespace services::wallet::testing_wallet
