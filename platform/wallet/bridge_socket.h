#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/result.h"
#include "engine/web_request.h"

// A web socket to a WalletConnect bridge over TLS, certificate and host-name checks on. The bridge's
// host may be routed to another address (as the engine's web requests are); the host name stays the
// one the certificate is checked against. Messages arrive on the socket's own thread.
namespace standin::wallet {

class BridgeSocket {
 public:
  using MessageHandler = std::function<void(const std::string& text)>;
  // Called once when the socket ends, with the reason (empty after a `Close`).
  using ClosedHandler = std::function<void(const std::string& reason)>;

  BridgeSocket(engine::WebSettings settings, MessageHandler onMessage, ClosedHandler onClosed);
  ~BridgeSocket();
  BridgeSocket(const BridgeSocket&) = delete;
  BridgeSocket& operator=(const BridgeSocket&) = delete;

  // Connects to "https://host[:port]" or "wss://host[:port][/path]" and starts reading; blocks until
  // the web-socket handshake is done or has failed.
  engine::Status Open(const std::string& bridgeUrl);
  bool IsOpen() const;
  // Queues a text message; false when the socket is not open.
  bool Send(std::string text);
  // Closes the socket and waits for its thread; the closed handler is called with an empty reason.
  void Close();

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace standin::wallet
