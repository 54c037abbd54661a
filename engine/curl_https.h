#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

#include <cstddef>
#include <string>
#include <vector>

// What every HTTPS exchange over libcurl shares, the backend transport's and the web requests': the
// routed hosts, the certificates trusted besides the system's, the checks that are always on, and an
// answer body with a length limit.
namespace engine {

// Connects to `address`:`toPort` whenever a request goes to `host`:`port`: the request keeps its URL,
// its Host header and the name the certificate is checked against.
struct WebRoute {
  std::string host;
  int port = 443;
  std::string address = "127.0.0.1";
  int toPort = 443;
};

// Starts libcurl's global state once per process.
void InitCurlOnce();

// The routes and the extra trusted certificates, made once and set on each easy handle before its
// exchange. A routed host is reached directly, never through a proxy the environment names.
class CurlHttps {
 public:
  // `extraCaFile`: a PEM file of certificates trusted as well as the system's; empty for none.
  CurlHttps(const std::vector<WebRoute>& routes, const std::string& extraCaFile);
  ~CurlHttps();
  CurlHttps(const CurlHttps&) = delete;
  CurlHttps& operator=(const CurlHttps&) = delete;

  // Why the extra certificates cannot be used (the file cannot be read or holds none); empty when they can.
  const std::string& CaError() const { return caError_; }

  // Sets `url` (HTTPS only), no signals, peer and host-name checks, the routes, the extra
  // certificates and the time-out of the whole exchange (0 or less: none).
  void Apply(CURL* easy, const std::string& url, int timeoutMs) const;

 private:
  static CURLcode AddExtraCa(CURL* easy, void* sslContext, void* user);

  curl_slist* connectTo_ = nullptr;
  std::string noProxy_;
  std::vector<X509*> extraCa_;
  std::string caError_;
};

// An answer body that stops the exchange once it would grow past `limit` bytes.
struct CurlBody {
  std::string text;
  std::size_t limit = 0;
  bool tooLarge = false;

  // Sets this body as the handle's write target.
  void Apply(CURL* easy);

 private:
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user);
};

}  // namespace engine
