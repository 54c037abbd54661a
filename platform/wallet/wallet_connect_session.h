#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/json.h"
#include "engine/result.h"
#include "engine/web_request.h"
#include "platform/wallet/bridge_socket.h"
#include "platform/wallet/connection_uri.h"
#include "platform/wallet/wallet_crypto.h"

// A WalletConnect v1 client session: the dapp's side of the published protocol. It joins a bridge,
// sends its session request to the handshake topic of its connection URI, and waits for a wallet to
// approve or reject it; then it follows the wallet's session updates until one side ends the session.
// Every payload is encrypted under the session key (wallet_crypto.h).
namespace standin::wallet {

// What a peer tells about itself.
struct ClientMeta {
  std::string name;
  std::string description;
  std::string url;
  std::vector<std::string> icons;

  engine::json::Json ToJson() const;
  static ClientMeta FromJson(const engine::json::Json& json);
};

// The approved session as the wallet reported it.
struct SessionData {
  std::vector<std::string> accounts;
  int chainId = 0;
  int networkId = 0;
  std::string peerId;
  ClientMeta peerMeta;
};

// One bridge message: {"topic", "type": "pub" | "sub" | "ack", "payload", "silent"}.
struct BridgeMessage {
  std::string topic;
  std::string type;
  std::string payload;
  bool silent = false;

  std::string Serialize() const;
  static engine::Result<BridgeMessage> Parse(const std::string& text);
};

// JSON-RPC requests and answers sealed into and opened from a bridge payload.
std::string SealPayload(const SessionKey& key, const engine::json::Json& message);
engine::Result<engine::json::Json> OpenPayload(const SessionKey& key, const std::string& payload);

class WalletConnectSession {
 public:
  struct Options {
    ClientMeta clientMeta;
    std::string bridgeUrl;
    int chainId = 1;
    engine::WebSettings web;
  };

  explicit WalletConnectSession(Options options);
  ~WalletConnectSession();
  WalletConnectSession(const WalletConnectSession&) = delete;
  WalletConnectSession& operator=(const WalletConnectSession&) = delete;

  // The full connection URI, with the session key: hand it to the wallet, write it nowhere.
  std::string ConnectURL() const;
  const std::string& ClientId() const { return clientId_; }
  const std::string& HandshakeTopic() const { return uri_.topic; }
  const std::string& BridgeUrl() const { return uri_.bridge; }
  bool Connected() const;
  bool TransportOpen() const;
  SessionData Data() const;

  // Joins the bridge, sends the session request and blocks until the wallet approves (the session
  // data), rejects, the socket ends or `Disconnect` is called (an error value). Run it on a worker.
  engine::Result<SessionData> Connect();
  // Ends a connected session: tells the wallet and raises `SessionDisconnect`. Also stops a waiting
  // `Connect`.
  void Disconnect();

  // Raised on the socket's thread.
  engine::Event<const SessionData&> SessionConnect;
  engine::Event<const std::string&> SessionDisconnect;
  // Every request sent to the connected wallet (signing, transactions), before it goes out.
  engine::Event<const engine::json::Json&> OnSend;

  // Sends a JSON-RPC request to the connected wallet; its answer is the result or the wallet's error.
  // Blocks; false when not connected.
  engine::Result<engine::json::Json> SendRequest(const std::string& method, engine::json::Json params);

 private:
  void OnMessage(const std::string& text);
  void OnClosed(const std::string& reason);
  void Publish(const std::string& topic, const engine::json::Json& message);
  void HandleAnswer(const engine::json::Json& message);
  void HandleRequest(const engine::json::Json& message);
  void EndSession(const std::string& reason, bool notifyWallet);

  Options options_;
  SessionKey key_{};
  ConnectionUri uri_;
  std::string clientId_;
  std::unique_ptr<BridgeSocket> socket_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t nextId_ = 0;
  std::int64_t sessionRequestId_ = 0;
  std::optional<engine::Result<SessionData>> handshake_;
  std::map<std::int64_t, std::optional<engine::Result<engine::json::Json>>> answers_;
  bool connected_ = false;
  bool ended_ = false;
  SessionData data_;
};

// A random identifier in the protocol's form (a UUID, version 4).
std::string NewPeerId();
// A JSON-RPC id: the time in microseconds with three random digits, as peers expect.
std::int64_t NewRequestId();

}  // namespace standin::wallet
