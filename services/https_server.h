#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/result.h"
#include "services/certificate.h"

namespace httplib {
class SSLServer;
}

namespace services {

struct HttpRequest {
  std::string method;
  std::string path;
  // The Host header without a port.
  std::string host;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The client's address and port: requests with the same one came over one connection.
  std::string peer;

  // The first value of a header (names compare without regard to case), empty when there is none.
  std::string Header(std::string_view name) const;
  // Every value of a header, in the order received.
  std::vector<std::string> Headers(std::string_view name) const;
};

struct HttpReply {
  enum class Delivery {
    Normal,
    // The connection is closed before anything is answered.
    Drop,
    // The headers promise the whole body, half of it is sent, then the connection is closed.
    CutShort,
  };
  enum class Encoding { Identity, Gzip, Deflate };

  int status = 200;
  std::string body;
  std::string contentType = "application/x-thrift";
  std::vector<std::pair<std::string, std::string>> headers;
  Delivery delivery = Delivery::Normal;
  Encoding encoding = Encoding::Identity;
};

// An HTTPS server on a loopback port with the services' certificate. POSTs to "/rpc" go to the
// handler registered for the request's host; a host routed whole gets every GET and POST of any path.
// Every request is kept for tests to read. Handlers run on the server's worker threads.
class HttpsServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  struct Options {
    std::shared_ptr<const Certificate> certificate;
    // Where the certificate is written for clients to trust; nothing is written when empty.
    std::filesystem::path caFile;
    // 0 takes any free port.
    int port = 0;
    std::string address = "127.0.0.1";
  };

  static engine::Result<std::unique_ptr<HttpsServer>> Start(Options options);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Answers "/rpc" for these host names; a handler for no host names answers every other host.
  void Route(const std::vector<std::string>& hosts, Handler handler);
  // Answers every GET and POST, of any path, for these host names.
  void RouteHosts(const std::vector<std::string>& hosts, Handler handler);

  int Port() const { return port_; }
  const std::string& Address() const { return options_.address; }
  const std::filesystem::path& CaFile() const { return options_.caFile; }
  const std::shared_ptr<const Certificate>& certificate() const { return options_.certificate; }

  // The requests received so far, oldest first (the last 256).
  std::vector<HttpRequest> Requests() const;
  void ClearRequests();

  // Waits until `ReleaseWaiters` or `Stop`, or at most `limit`; true when released. Slow answers use it.
  bool WaitForRelease(std::chrono::milliseconds limit);
  void ReleaseWaiters();
  // The number of handlers waiting in `WaitForRelease` now.
  int Waiting() const;

  void Stop();

 private:
  explicit HttpsServer(Options options);
  void Serve(const HttpRequest& request, HttpReply& reply);

  Options options_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::uint64_t releaseGeneration_ = 0;
  int waiting_ = 0;
  bool stopping_ = false;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Handler> hostHandlers_;
  Handler fallback_;
  std::vector<HttpRequest> requests_;
};

}  // namespace services
