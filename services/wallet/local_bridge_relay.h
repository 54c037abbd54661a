#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/result.h"
#include "engine/web_request.h"
#include "platform/stand_in.h"
#include "services/certificate.h"

// The local stand-ins of the wallet side's servers, on one TLS port of 127.0.0.1 and told apart by
// the host a request names: the WalletConnect bridge relay (web sockets: subscribe and publish by
// topic; a message published to a topic nobody follows waits for its first subscriber, up to a number
// of messages per topic) and the wallet registry (GET "/data/wallets.json" and the logos "/logo/{size}/{id}.jpeg",
// files of a folder). Each relayed message is recorded in wallet_bridge.jsonl by topic and size, never by content.
namespace services::wallet {

class LocalBridgeRelay {
 public:
  struct Options {
    std::string bridgeHost = "bridge.walletconnect.test";
    std::string registryHost = "registry.walletconnect.test";
    // Holds data/wallets.json and logo/{size}/{id}.jpeg.
    std::filesystem::path registryDir;
    // Made for both hosts when absent.
    std::shared_ptr<const services::Certificate> certificate;
    // Where the certificate is written for clients to trust; nothing is written when empty.
    std::filesystem::path caFile;
    int port = 0;
    // Messages kept for a topic nobody follows; one more pushes out the oldest.
    std::size_t maxWaitingPerTopic = 64;
    // A connection from which nothing has arrived for this long is closed. A web socket is pinged when
    // half of it has passed, so a quiet peer that still answers stays.
    std::chrono::milliseconds idleTimeout = std::chrono::minutes(2);
  };

  static engine::Result<std::unique_ptr<LocalBridgeRelay>> Start(Options options);
  ~LocalBridgeRelay();
  LocalBridgeRelay(const LocalBridgeRelay&) = delete;
  LocalBridgeRelay& operator=(const LocalBridgeRelay&) = delete;

  int Port() const { return port_; }
  // "https://" and the bridge host: what a session names as its bridge.
  std::string BridgeUrl() const { return "https://" + options_.bridgeHost; }
  std::string RegistryUrl() const { return "https://" + options_.registryHost; }
  const std::filesystem::path& CaFile() const { return options_.caFile; }
  // Both hosts routed to this port, and the certificate file trusted (when it was written).
  engine::WebSettings WebSettings() const;

  // Test controls.
  // Closes every open socket at once, as a bridge that goes away would.
  void DropSockets();
  std::size_t OpenSockets() const;
  std::size_t Subscribers(const std::string& topic) const;
  std::size_t Waiting(const std::string& topic) const;
  // The registry paths requested so far.
  std::vector<std::string> RegistryRequests() const;
  const standin::SentLog& sent() const;

  void Stop();

 private:
  class Server;
  explicit LocalBridgeRelay(Options options);

  Options options_;
  int port_ = 0;
  std::shared_ptr<Server> server_;
};

}  // namespace services::wallet
