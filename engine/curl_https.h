#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

#include <cstddef>
#include <deque>
#include <mutex>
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
  // The same for every `CurlHttps` made from the same routes and certificate file.
  const std::string& Key() const { return key_; }

  // Sets `url` (HTTPS only), no signals, peer and host-name checks, the routes, the extra
  // certificates and the time-out of the whole exchange (0 or less: none).
  void Apply(CURL* easy, const std::string& url, int timeoutMs) const;

 private:
  static CURLcode AddExtraCa(CURL* easy, void* sslContext, void* user);

  curl_slist* connectTo_ = nullptr;
  std::string noProxy_;
  std::vector<X509*> extraCa_;
  std::string caError_;
  std::string key_;
};

// Easy handles kept between exchanges, for any thread. A kept handle goes on over the connection its
// last exchange left open, where a new one would shake hands again (and load the system's
// certificates) for every exchange. A handle serves one exchange at a time and is handed only to an
// exchange under the same routes and certificates, so that no exchange goes over a connection its
// own settings would not have trusted. A few are kept; the one kept longest goes first.
class CurlHandlePool {
 public:
  static constexpr std::size_t kKept = 4;

  CurlHandlePool() = default;
  ~CurlHandlePool();
  CurlHandlePool(const CurlHandlePool&) = delete;
  CurlHandlePool& operator=(const CurlHandlePool&) = delete;

  // A handle for one exchange under `https`: a kept one when there is one, else a new one; none when
  // libcurl cannot make one.
  CURL* Take(const CurlHttps& https);
  // Takes the handle back after its exchange under `https`, its options reset, its connection kept.
  void Give(const CurlHttps& https, CURL* easy);

 private:
  struct Idle {
    std::string key;
    CURL* easy;
  };

  std::mutex mutex_;
  // Oldest first.
  std::deque<Idle> idle_;
};

// One handle of a pool for the length of one exchange; given back when it goes.
class PooledCurl {
 public:
  PooledCurl(CurlHandlePool& pool, const CurlHttps& https) : pool_(pool), https_(https), easy_(pool.Take(https)) {}
  ~PooledCurl() {
    if (easy_) pool_.Give(https_, easy_);
  }
  PooledCurl(const PooledCurl&) = delete;
  PooledCurl& operator=(const PooledCurl&) = delete;

  CURL* get() const { return easy_; }

 private:
  CurlHandlePool& pool_;
  const CurlHttps& https_;
  CURL* easy_;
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
