/*
 * Plays the wallet's side of a WalletConnect session: it opens "wc:" links, joins the bridge they
 * name and answers the game's encrypted requests by the current mode. Open pauses the game and
 * starts a worker that runs Join; the socket then feeds OnMessage, which decrypts and hands over
 * to Answer, and Answer replies through Publish and resumes the game. The mutex guards the session
 * state shared by callers, workers and the socket callback, and it is released before notices are
 * called or sockets opened and closed.
 */
#include "services/wallet/local_wallet_app.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/world.h"

namespace services::wallet {
namespace {

using engine::json::Json;
// The wallet speaks the game's own protocol: the client's messages, payloads and socket.
using standin::wallet::BridgeMessage;
using standin::wallet::BridgeSocket;
using standin::wallet::ConnectionUri;
using standin::wallet::NewPeerId;
using standin::wallet::NewRequestId;
using standin::wallet::OpenPayload;
using standin::wallet::SealPayload;
using standin::wallet::SessionKey;
using standin::wallet::SessionKeyFromHex;

// Binds the world that is current when the link is opened and posts the pause to it rather than
// calling it from a worker or socket thread. Without a world the notice does nothing.
LocalWalletApp::GameNotice DefaultNotice() {
  engine::World* world = engine::World::Current();
  return [world](bool paused) {
    if (world) world->Post([world, paused] { world->SendApplicationPause(paused); });
  };
}

}  // namespace

// The id is chosen once, so every session of this object listens on the same wallet topic.
LocalWalletApp::LocalWalletApp(Settings settings) : settings_(std::move(settings)), walletId_(NewPeerId()) {}

// The order matters: unsubscribing stops new links from adding workers, and joining the workers
// comes before taking the socket, since a worker may still install one. The workers are joined
// outside the lock because Join needs it.
LocalWalletApp::~LocalWalletApp() {
  if (linkToken_) engine::Application::urlOpened().Unsubscribe(linkToken_);
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
  std::shared_ptr<BridgeSocket> socket;
  {
    std::lock_guard lock(mutex_);
    socket = std::move(socket_);
  }
  if (socket) socket->Close();
}

void LocalWalletApp::ListenToOpenedLinks() {
  // A token is kept from the first call, so calling again does not subscribe twice.
  if (linkToken_) return;
  linkToken_ = engine::Application::urlOpened().Subscribe([this](std::string link) {
    if (link.starts_with("wc:")) Open(link);
  });
}

void LocalWalletApp::Open(const std::string& link) {
  GameNotice notice;
  {
    std::lock_guard lock(mutex_);
    notice = notice_ ? notice_ : DefaultNotice();
    ++linksOpened_;
  }
  // Every pause is paired with a later notice(false): here for a bare link, in Join on failure, or
  // in Answer once a session request arrives.
  notice(true);
  auto uri = ConnectionUri::Parse(link);
  if (!uri) {
    // "wc:" and a topic only: the game brings the wallet forward for a request it has sent.
    sent_.Append("broughtForward");
    notice(false);
    return;
  }
  std::lock_guard lock(mutex_);
  // Numbers only links that start a join, while linksOpened_ also counts those that merely bring
  // the wallet forward. From here Answering() is true until this number is handled.
  int number = ++linkNumber_;
  workers_.emplace_back([this, uri = std::move(uri).value(), notice, number] { Join(uri, notice, number); });
}

void LocalWalletApp::Handled(int link) {
  std::lock_guard lock(mutex_);
  // Links may finish out of order: if link 2 is handled and link 1 fails afterwards, the value
  // stays 2.
  handledLink_ = std::max(handledLink_, link);
}

// Runs on a worker thread. Success does not mark the link handled; that waits for the session
// request in Answer.
void LocalWalletApp::Join(const ConnectionUri& uri, const GameNotice& notice, int link) {
  auto key = SessionKeyFromHex(uri.keyHex);
  if (!key) {
    sent_.Append("linkRefused", {{"reason", "the link's key is malformed"}});
    Handled(link);
    notice(false);
    return;
  }
  // Shared, so that a link opened meanwhile may replace the socket while this worker still opens it.
  std::shared_ptr<BridgeSocket> old;
  std::shared_ptr<BridgeSocket> socket;
  {
    std::lock_guard lock(mutex_);
    // Key, topic, resume notice and socket are replaced under one lock, so no other thread sees
    // the new socket with the old key.
    old = std::move(socket_);
    key_ = *key;
    handshakeTopic_ = uri.topic;
    peerId_.clear();
    sessionOpen_ = false;
    pendingResume_ = notice;
    socket_ = std::make_shared<BridgeSocket>(
        settings_.web, [this](const std::string& text) { OnMessage(text); }, [](const std::string&) {});
    socket = socket_;
  }
  if (old) old->Close();
  auto opened = socket->Open(uri.bridge);
  if (!opened) {
    sent_.Append("bridgeUnreachable", {{"reason", opened.error()}});
    Handled(link);
    notice(false);
    return;
  }
  sent_.Append("joinedBridge", {{"bridge", uri.bridge}});
  // The first topic is where the game's session request waits, the second is the wallet's own,
  // given to the game as peerId on approval.
  socket->Send(BridgeMessage{uri.topic, "sub", "", true}.Serialize());
  socket->Send(BridgeMessage{walletId_, "sub", "", true}.Serialize());
}

void LocalWalletApp::OnMessage(const std::string& text) {
  auto message = BridgeMessage::Parse(text);
  if (!message || message->type != "pub") return;
  SessionKey key;
  {
    std::lock_guard lock(mutex_);
    // Copied so that decryption runs without the lock. A payload this key cannot open is recorded
    // and dropped.
    key = key_;
  }
  auto request = OpenPayload(key, message->payload);
  if (!request) {
    sent_.Append("payloadDropped", {{"reason", request.error()}});
    return;
  }
  Answer(*request);
}

void LocalWalletApp::Answer(const Json& request) {
  auto method = request.value("method", "");
  auto id = request.value("id", Json());
  if (method == "wc_sessionRequest") {
    const auto& params = request.value("params", Json::array());
    // Missing or oddly shaped parameters fall back to an empty object, which leaves peerId and
    // peerName empty instead of throwing.
    Json peer = params.is_array() && !params.empty() ? params[0] : Json::object();
    auto peerId = peer.is_object() ? peer.value("peerId", "") : std::string();
    auto peerName = peer.is_object() && peer.contains("peerMeta") && peer["peerMeta"].is_object()
                        ? peer["peerMeta"].value("name", "")
                        : std::string();
    Mode mode;
    GameNotice resume;
    Settings settings;
    {
      std::lock_guard lock(mutex_);
      mode = mode_;
      // Taken out rather than copied, so a second session request on the same link does not resume
      // the game twice.
      resume = std::exchange(pendingResume_, {});
      settings = settings_;
      peerId_ = peerId;
    }
    if (mode == Mode::Approve) {
      Json result{{"approved", true},
                  {"chainId", settings.chainId},
                  {"networkId", 0},
                  {"accounts", Json::array({settings.account})},
                  {"rpcUrl", ""},
                  {"peerId", walletId_},
                  {"peerMeta", settings.meta.ToJson()}};
      // Publish takes the mutex itself, so it is called between the locked blocks. It also comes
      // before the counters, so whoever sees Answered() rise knows the reply was already passed
      // on.
      Publish(peerId, Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", result}});
      {
        std::lock_guard lock(mutex_);
        sessionOpen_ = true;
        ++answered_;
        // A request does not say which link it belongs to, so every link opened so far counts as
        // handled.
        handledLink_ = linkNumber_;
      }
      sent_.Append(
          "approveSession",
          {{"account", settings.account}, {"chainId", settings.chainId}, {"dapp", peerName}, {"topic", peerId}});
    } else if (mode == Mode::Reject) {
      Publish(peerId,
              Json{{"id", id}, {"jsonrpc", "2.0"}, {"error", {{"code", -32000}, {"message", "Session Rejected"}}}});
      {
        std::lock_guard lock(mutex_);
        ++answered_;
        handledLink_ = linkNumber_;
      }
      sent_.Append("rejectSession", {{"dapp", peerName}});
    } else {
      {
        std::lock_guard lock(mutex_);
        // The game gets no reply in this mode, yet it is still resumed below and the link is still
        // settled.
        ++ignored_;
        handledLink_ = linkNumber_;
      }
      sent_.Append("ignoreSession", {{"dapp", peerName}});
    }
    if (resume) resume(false);
    return;
  }
  if (method == "wc_sessionUpdate") {
    const auto& params = request.value("params", Json::array());
    // Only an explicit false ends the session; an update without "approved" defaults to true and
    // changes nothing.
    if (params.is_array() && !params.empty() && params[0].is_object() && params[0].value("approved", true) == false) {
      {
        std::lock_guard lock(mutex_);
        sessionOpen_ = false;
      }
      sent_.Append("sessionEnded", {{"by", "game"}});
    }
    return;
  }
  // Any other call is refused with an error carrying its id. Messages lacking a method or an id,
  // such as replies, are left alone.
  if (!method.empty() && !id.is_null()) {
    std::string peer;
    {
      std::lock_guard lock(mutex_);
      peer = peerId_;
    }
    Publish(
        peer,
        Json{{"id", id}, {"jsonrpc", "2.0"}, {"error", {{"code", -32000}, {"message", "The wallet signs nothing"}}}});
    sent_.Append("requestRefused", {{"method", method}});
  }
}

// Sealing and sending share one lock, so the key always belongs to the socket used. Before any
// link has been joined there is no socket and the message is dropped.
void LocalWalletApp::Publish(const std::string& topic, const Json& message) {
  std::lock_guard lock(mutex_);
  if (socket_) socket_->Send(BridgeMessage{topic, "pub", SealPayload(key_, message), true}.Serialize());
}

void LocalWalletApp::EndSession() {
  std::string peer;
  {
    std::lock_guard lock(mutex_);
    if (!sessionOpen_) return;
    // Cleared in the same locked step as the check, so two simultaneous calls send only one
    // ending.
    sessionOpen_ = false;
    peer = peerId_;
  }
  Publish(peer,
          Json{{"id", NewRequestId()},
               {"jsonrpc", "2.0"},
               {"method", "wc_sessionUpdate"},
               {"params", Json::array({Json{{"approved", false}, {"chainId", nullptr}, {"accounts", nullptr}}})}});
  sent_.Append("endSession");
}

void LocalWalletApp::SetMode(Mode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}
// Affects later approvals only; an open session is not told of the change.
void LocalWalletApp::SetChainId(int chainId) {
  std::lock_guard lock(mutex_);
  settings_.chainId = chainId;
}
void LocalWalletApp::SetAccount(std::string account) {
  std::lock_guard lock(mutex_);
  settings_.account = std::move(account);
}
// Applies to links opened from now on, as each join carries its own copy. An empty notice brings
// back the default.
void LocalWalletApp::SetGameNotice(GameNotice notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}
int LocalWalletApp::Answered() const {
  std::lock_guard lock(mutex_);
  return answered_;
}
int LocalWalletApp::Ignored() const {
  std::lock_guard lock(mutex_);
  return ignored_;
}
int LocalWalletApp::LinksOpened() const {
  std::lock_guard lock(mutex_);
  return linksOpened_;
}
bool LocalWalletApp::Answering() const {
  std::lock_guard lock(mutex_);
  // With three links numbered and two handled, 2 < 3 reports that an answer is still due.
  return handledLink_ < linkNumber_;
}
bool LocalWalletApp::HasSession() const {
  std::lock_guard lock(mutex_);
  return sessionOpen_;
}

}  // namespace services::wallet
