#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/result.h"
#include "engine/web_request.h"
#include "services/https_server.h"

namespace httplib {
class Client;
}

namespace services::chain {

class LocalChain;

// One scripted misbehaviour of a JSON-RPC endpoint, for its next request.
struct RpcFault {
  enum class Kind {
    // A JSON-RPC error whose message is `text` (an error word such as "Timeout").
    ErrorAnswer,
    // No answer until the relay stops or `hold` passes: the caller's time-out ends the call.
    Silent,
    // A body that is not JSON.
    MalformedBody,
    // A JSON-RPC answer without a result.
    NoResult,
    // An HTTP error status with no body.
    HttpStatus,
  };
  Kind kind = Kind::ErrorAnswer;
  std::string text = "Timeout";
  std::chrono::milliseconds hold{30000};
};

// The public endpoints and the NFT metadata host on one loopback HTTPS port: each endpoint's host
// relays JSON-RPC to the local chain (unless a fault is scripted for it), and the metadata host serves
// the documents and pictures of a folder. The first JSON-RPC request launches the chain and waits for
// it to serve; a chain that cannot start or is not up in time is answered with 503.
class LocalChainRelay {
 public:
  // The host the local NFTs' token URIs name.
  static constexpr const char* kMetadataHost = "nft.starlume.test";

  struct Options {
    // The endpoint URLs ("https://host/path") whose hosts are relayed.
    std::vector<std::string> rpcUrls;
    // The metadata host's name and its folder: GET /<sub>/<name> serves <folder>/<sub>/<name>.
    std::string metadataHost;
    std::filesystem::path metadataDir;
    // Where the relay's certificate is written for clients to trust.
    std::filesystem::path caFile;
    LocalChain* chain = nullptr;
    // How long a request waits for a chain still starting; below the callers' time-outs.
    std::chrono::milliseconds chainStartWait{8000};
    // How long a relayed request waits for the chain's answer; `Stop` ends the waits at once.
    std::chrono::milliseconds forwardTimeout{30000};
  };

  static engine::Result<std::unique_ptr<LocalChainRelay>> Start(Options options);
  ~LocalChainRelay();
  LocalChainRelay(const LocalChainRelay&) = delete;
  LocalChainRelay& operator=(const LocalChainRelay&) = delete;

  // Queues `fault` for the next `times` requests to the endpoint of `rpcUrl`.
  void AddFault(const std::string& rpcUrl, const RpcFault& fault, int times = 1);
  void ClearFaults();
  // The JSON-RPC requests each endpoint host has received ("eth_call" and the rest), faults included.
  int RequestsTo(const std::string& rpcUrl) const;
  std::vector<services::HttpRequest> Requests() const { return server_->Requests(); }
  void ClearRequests() { server_->ClearRequests(); }

  // Routes of every host of the relay to its port, and its certificate as the one trusted besides the
  // system's.
  engine::WebSettings WebSettings() const;
  const std::filesystem::path& CaFile() const { return options_.caFile; }

  // Ends the requests waiting for the chain at once (they are answered 502), then the server.
  void Stop();

 private:
  explicit LocalChainRelay(Options options) : options_(std::move(options)) {}
  services::HttpReply Relay(const services::HttpRequest& request);
  services::HttpReply Metadata(const services::HttpRequest& request) const;
  // Empty once the chain serves; otherwise why it does not.
  std::string AwaitChain();

  Options options_;
  std::vector<std::string> rpcHosts_;
  std::unique_ptr<services::HttpsServer> server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<RpcFault>> faults_;
  std::map<std::string, int> requests_;
  // The requests being relayed to the chain now, ended by `Stop`.
  std::set<httplib::Client*> forwards_;
  bool stopping_ = false;
};

// The host of an "https://host[:port]/path" URL, lower case; empty when it is none.
std::string HostOf(const std::string& url);

}  // namespace services::chain
