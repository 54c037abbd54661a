/*
 * Exchanges encrypted JSON-RPC with a wallet through one BridgeSocket. Connect and SendRequest
 * publish a message and block on changed_; the socket's thread decrypts what arrives in OnMessage,
 * stores outcomes in handshake_, answers_ and data_ under mutex_, and wakes the waiters. Connected
 * sessions end through EndSession, whether the game, the wallet or the bridge caused it. Events
 * are raised with mutex_ released, so a subscriber can query the session.
 */
#include "platform/wallet/wallet_connect_session.h"

#include <chrono>
#include <random>

#include "engine/log.h"

namespace standin::wallet {
namespace {

using engine::json::Json;

std::string TextOf(const Json& json, const char* name) {
  auto it = json.find(name);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// 0 stands for a missing or non-integer value; HandleRequest relies on this to leave the chain
// unchanged.
int IntOf(const Json& json, const char* name) {
  auto it = json.find(name);
  return it != json.end() && it->is_number_integer() ? it->get<int>() : 0;
}

Json Rpc(std::int64_t id, const std::string& method, Json params) {
  return Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace

Json ClientMeta::ToJson() const {
  return Json{{"description", description}, {"url", url}, {"icons", icons}, {"name", name}};
}

// Tolerant on purpose of odd input: a non-object gives empty details, and icons that are not
// strings are skipped, so a bad description does not spoil an approval.
ClientMeta ClientMeta::FromJson(const Json& json) {
  ClientMeta meta;
  if (!json.is_object()) return meta;
  meta.name = TextOf(json, "name");
  meta.description = TextOf(json, "description");
  meta.url = TextOf(json, "url");
  if (auto it = json.find("icons"); it != json.end() && it->is_array()) {
    for (const auto& icon : *it) {
      if (icon.is_string()) meta.icons.push_back(icon.get<std::string>());
    }
  }
  return meta;
}

std::string BridgeMessage::Serialize() const {
  return Json{{"topic", topic}, {"type", type}, {"payload", payload}, {"silent", silent}}.dump();
}

engine::Result<BridgeMessage> BridgeMessage::Parse(const std::string& text) {
  // The last argument turns parse exceptions off, so bad text from the bridge comes back as a
  // discarded value.
  auto json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return engine::Error{"the bridge message is not a JSON object"};
  BridgeMessage message;
  message.topic = TextOf(json, "topic");
  message.type = TextOf(json, "type");
  message.payload = TextOf(json, "payload");
  if (auto it = json.find("silent"); it != json.end() && it->is_boolean()) message.silent = it->get<bool>();
  if (message.topic.empty() || message.type.empty()) return engine::Error{"the bridge message has no topic or type"};
  return message;
}

std::string SealPayload(const SessionKey& key, const Json& message) {
  return Encrypt(key, message.dump()).ToJson().dump();
}

// There are two layers of JSON: the outer one holds the ciphertext, HMAC and IV as text, and the
// inner one is the message. The inner text is parsed only after Decrypt has accepted the HMAC.
engine::Result<Json> OpenPayload(const SessionKey& key, const std::string& payload) {
  auto outer = Json::parse(payload, nullptr, false);
  if (outer.is_discarded()) return engine::Error{"the payload is not JSON"};
  auto encrypted = EncryptedPayload::FromJson(outer);
  if (!encrypted) return engine::Error{encrypted.error()};
  auto plain = Decrypt(key, *encrypted);
  if (!plain) return engine::Error{plain.error()};
  auto inner = Json::parse(*plain, nullptr, false);
  if (inner.is_discarded() || !inner.is_object()) return engine::Error{"the decrypted payload is not a JSON object"};
  return inner;
}

std::string NewPeerId() {
  auto bytes = RandomBytes(16);
  // The high half of byte 6 becomes 4, the UUID version, and the top bits of byte 8 become binary
  // 10, the variant: 0xFF turns into 0x4F and 0xBF. The other 122 bits stay random.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  auto hex = ToHex(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

std::int64_t NewRequestId() {
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto extra = RandomBytes(2);
  // Multiplying by 1000 frees three decimal digits for the random part: bytes 0x04 and 0xD2 make
  // 1234, which adds 234. The result is in the order of 10^18 and needs 64 bits.
  return micros * 1000 + ((extra[0] << 8) | extra[1]) % 1000;
}

WalletConnectSession::WalletConnectSession(Options options)
    : options_(std::move(options)), key_(NewSessionKey()), clientId_(NewPeerId()) {
  // This topic and clientId_ are separate random ids. The session request goes out on this one,
  // while incoming messages are accepted only on clientId_.
  uri_.topic = NewPeerId();
  uri_.version = 1;
  uri_.bridge = options_.bridgeUrl;
  uri_.keyHex = ToHex(key_);
}

WalletConnectSession::~WalletConnectSession() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  // Close is called without mutex_ because it joins the socket's thread, whose handlers take that
  // mutex; holding it here could deadlock.
  if (socket_) socket_->Close();
}

std::string WalletConnectSession::ConnectURL() const { return uri_.Format(); }

bool WalletConnectSession::Connected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

bool WalletConnectSession::TransportOpen() const {
  std::lock_guard lock(mutex_);
  return socket_ && socket_->IsOpen();
}

SessionData WalletConnectSession::Data() const {
  std::lock_guard lock(mutex_);
  return data_;
}

engine::Result<SessionData> WalletConnectSession::Connect() {
  {
    std::lock_guard lock(mutex_);
    if (connected_) return data_;
    if (ended_) return engine::Error{"the session has ended"};
    // Clears the outcome of an earlier attempt, which would otherwise end the wait below at once.
    handshake_.reset();
    if (!socket_) {
      socket_ = std::make_unique<BridgeSocket>(
          options_.web, [this](const std::string& text) { OnMessage(text); },
          [this](const std::string& reason) { OnClosed(reason); });
    }
  }
  if (!socket_->IsOpen()) {
    auto opened = socket_->Open(options_.bridgeUrl);
    if (!opened) return engine::Error{opened.error()};
    // The subscription is queued ahead of the session request, so the bridge knows where to
    // deliver the wallet's answer before the wallet can give one.
    socket_->Send(BridgeMessage{clientId_, "sub", "", true}.Serialize());
  }
  auto id = NewRequestId();
  {
    std::lock_guard lock(mutex_);
    // Stored before publishing, because the answer arrives on another thread and is recognised by
    // this id.
    sessionRequestId_ = id;
  }
  Json params = Json::array(
      {Json{{"peerId", clientId_}, {"peerMeta", options_.clientMeta.ToJson()}, {"chainId", options_.chainId}}});
  Publish(uri_.topic, Rpc(id, "wc_sessionRequest", std::move(params)));
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping, so an answer that came between Publish and this line
  // is not missed.
  changed_.wait(lock, [&] { return handshake_.has_value() || ended_; });
  if (!handshake_) return engine::Error{"the session was ended before the wallet answered"};
  return *handshake_;
}

void WalletConnectSession::Disconnect() {
  bool wasConnected = false;
  {
    std::lock_guard lock(mutex_);
    wasConnected = connected_;
    // Without a session, an error is planted as the outcome to release a waiting Connect. An
    // outcome that is already there is kept.
    if (!wasConnected && !handshake_) {
      handshake_ = engine::Result<SessionData>(engine::Error{"the session was ended before the wallet answered"});
    }
  }
  changed_.notify_all();
  if (wasConnected) EndSession("the session was ended by the game", true);
}

engine::Result<Json> WalletConnectSession::SendRequest(const std::string& method, Json params) {
  if (!Connected()) return engine::Error{"no wallet is connected"};
  auto id = NewRequestId();
  auto request = Rpc(id, method, std::move(params));
  {
    std::lock_guard lock(mutex_);
    // Indexing creates an empty slot. It must exist before the request goes out, since
    // HandleAnswer drops ids that have none.
    answers_[id];
  }
  OnSend.Invoke(request);
  Publish(data_.peerId, request);
  std::unique_lock lock(mutex_);
  // A lost session also ends the wait. If an answer arrived as well, the answer wins.
  changed_.wait(lock, [&] { return answers_[id].has_value() || !connected_; });
  auto answer = std::move(answers_[id]);
  answers_.erase(id);
  if (!answer) return engine::Error{"the session ended before the wallet answered"};
  return std::move(*answer);
}

void WalletConnectSession::Publish(const std::string& topic, const Json& message) {
  if (socket_) socket_->Send(BridgeMessage{topic, "pub", SealPayload(key_, message), true}.Serialize());
}

void WalletConnectSession::OnMessage(const std::string& text) {
  auto message = BridgeMessage::Parse(text);
  if (!message) {
    engine::Log::Error("WalletConnect: a bridge message was dropped: " + message.error());
    return;
  }
  // The bridge's other message types and foreign topics are passed over without a log entry.
  if (message->type != "pub" || message->topic != clientId_) return;
  auto rpc = OpenPayload(key_, message->payload);
  if (!rpc) {
    engine::Log::Error("WalletConnect: a payload was dropped: " + rpc.error());
    return;
  }
  // In JSON-RPC only requests carry a "method"; anything else is treated as an answer to one of
  // ours.
  if (rpc->contains("method")) {
    HandleRequest(*rpc);
  } else {
    HandleAnswer(*rpc);
  }
}

void WalletConnectSession::HandleAnswer(const Json& message) {
  auto idIt = message.find("id");
  if (idIt == message.end() || !idIt->is_number_integer()) {
    engine::Log::Error("WalletConnect: an answer without an id was dropped");
    return;
  }
  auto id = idIt->get<std::int64_t>();
  std::unique_lock lock(mutex_);
  // The handshake is settled once. A repeated answer fails this test, finds no slot in answers_
  // and is ignored.
  if (id == sessionRequestId_ && !handshake_ && !connected_) {
    auto error = message.find("error");
    auto result = message.find("result");
    if (error != message.end()) {
      auto text = error->is_object() ? TextOf(*error, "message") : std::string();
      handshake_ = engine::Result<SessionData>(engine::Error{text.empty() ? "Session Rejected" : text});
    } else if (result != message.end() && result->is_object()) {
      auto approved = result->find("approved");
      // Only an explicit true approves; a missing or non-boolean value counts as a rejection.
      if (approved == result->end() || !approved->is_boolean() || !approved->get<bool>()) {
        handshake_ = engine::Result<SessionData>(engine::Error{"Session Rejected"});
      } else {
        SessionData data;
        if (auto accounts = result->find("accounts"); accounts != result->end() && accounts->is_array()) {
          for (const auto& account : *accounts) {
            if (account.is_string() && !account.get<std::string>().empty()) data.accounts.push_back(account);
          }
        }
        // An approval without a usable account sets no outcome, so Connect keeps waiting. The same
        // goes for one without a peer id, which later requests need as their topic.
        if (data.accounts.empty()) {
          lock.unlock();
          engine::Log::Error("WalletConnect: a session answer without accounts was dropped");
          return;
        }
        data.chainId = IntOf(*result, "chainId");
        data.networkId = IntOf(*result, "networkId");
        data.peerId = TextOf(*result, "peerId");
        if (auto meta = result->find("peerMeta"); meta != result->end()) data.peerMeta = ClientMeta::FromJson(*meta);
        if (data.peerId.empty()) {
          lock.unlock();
          engine::Log::Error("WalletConnect: a session answer without the wallet's id was dropped");
          return;
        }
        // Both are set before the event, so subscribers already see a connected session. They run
        // on the socket's thread; a SendRequest made there would block the thread that has to
        // deliver its answer.
        data_ = data;
        connected_ = true;
        lock.unlock();
        // Whoever waits in Connect hears of the session only after its subscribers did.
        SessionConnect.Invoke(data);
        lock.lock();
        handshake_ = engine::Result<SessionData>(data);
        lock.unlock();
        changed_.notify_all();
        return;
      }
    } else {
      lock.unlock();
      engine::Log::Error("WalletConnect: a session answer without a result was dropped");
      return;
    }
    lock.unlock();
    changed_.notify_all();
    return;
  }
  auto pending = answers_.find(id);
  if (pending == answers_.end()) return;
  if (auto error = message.find("error"); error != message.end()) {
    auto text = error->is_object() ? TextOf(*error, "message") : std::string();
    pending->second = engine::Result<Json>(engine::Error{text.empty() ? "the wallet answered with an error" : text});
  } else {
    // An answer with neither error nor result counts as success with a null value.
    pending->second = message.value("result", Json());
  }
  lock.unlock();
  changed_.notify_all();
}

void WalletConnectSession::HandleRequest(const Json& message) {
  if (message.value("method", "") != "wc_sessionUpdate") return;
  auto params = message.find("params");
  if (params == message.end() || !params->is_array() || params->empty() || !(*params)[0].is_object()) {
    engine::Log::Error("WalletConnect: a session update without parameters was dropped");
    return;
  }
  const auto& update = (*params)[0];
  auto approved = update.find("approved");
  // Only an explicit false ends the session; without the field the update is a change of accounts
  // or chain. EndSession locks mutex_ itself, so it is called before the lock below.
  if (approved != update.end() && approved->is_boolean() && !approved->get<bool>()) {
    EndSession("the wallet ended the session", false);
    return;
  }
  std::lock_guard lock(mutex_);
  // An empty or missing list leaves the known accounts in place.
  if (auto accounts = update.find("accounts"); accounts != update.end() && accounts->is_array() && !accounts->empty()) {
    data_.accounts.clear();
    for (const auto& account : *accounts) {
      if (account.is_string()) data_.accounts.push_back(account);
    }
  }
  if (int chain = IntOf(update, "chainId"); chain != 0) data_.chainId = chain;
}

void WalletConnectSession::EndSession(const std::string& reason, bool notifyWallet) {
  std::string peer;
  {
    std::lock_guard lock(mutex_);
    // The first caller clears connected_ under the lock and later ones return here, so
    // SessionDisconnect is raised once per session.
    if (!connected_) return;
    connected_ = false;
    peer = data_.peerId;
  }
  // Wakes each SendRequest still waiting; they find connected_ false and return an error.
  changed_.notify_all();
  if (notifyWallet) {
    // An update with "approved" false is the same message that HandleRequest takes as the wallet's
    // goodbye.
    Json update =
        Json::array({Json{{"approved", false}, {"chainId", nullptr}, {"networkId", nullptr}, {"accounts", nullptr}}});
    Publish(peer, Rpc(NewRequestId(), "wc_sessionUpdate", std::move(update)));
  }
  SessionDisconnect.Invoke(reason);
}

void WalletConnectSession::OnClosed(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    if (!handshake_ && !connected_) {
      handshake_ = engine::Result<SessionData>(engine::Error{"the bridge closed the socket: " + reason});
    }
  }
  changed_.notify_all();
  // An empty reason means the socket was closed from this side, as in the destructor, and raises
  // no event. The wallet is not told because the socket is already gone.
  if (!reason.empty()) EndSession("the bridge closed the socket", false);
}

}  // namespace standin::wallet
