#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <thrift/transport/TVirtualTransport.h>

#include "backend/runtime/service_client.h"
#include "engine/curl_https.h"

namespace backend::runtime {

struct HttpTransportSettings {
  // The time-out of every HTTP exchange; 0 or less waits without limit.
  int connectTimeoutMs = 30000;
  // A PEM file of certificates trusted in addition to the system's; certificate and host checks are
  // always on.
  std::string extraCaFile;
  std::vector<engine::WebRoute> routes;
  // Longest answer body accepted; a longer one fails the exchange.
  std::size_t maxResponseBytes = 64u * 1024u * 1024u;
};

// The Thrift transport under both service clients: the request message is buffered whole and every
// flush posts it as one HTTPS request to the endpoint; the answer body becomes what the next reads
// return. One call at a time. Status lines go to the plain console output.
class HttpTransport final : public apache::thrift::transport::TVirtualTransport<HttpTransport>,
                            public CancellableTransport {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  static constexpr const char* kDefaultUserAgent = "Thrift netstd THttpClient";
  static constexpr const char* kContentType = "application/x-thrift";

  HttpTransport(std::string uri, Headers customRequestHeaders = {}, std::string userAgent = {}, bool debug = false,
                HttpTransportSettings settings = {});
  ~HttpTransport() override;
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Always open: opening sends nothing.
  bool isOpen() const override { return true; }
  void open() override;
  // Disposes the transport: later flushes fail.
  void close() override;
  void flush() override;

  uint32_t read(uint8_t* buf, uint32_t len);
  void write(const uint8_t* buf, uint32_t len);
  const uint8_t* borrow(uint8_t* buf, uint32_t* len);
  void consume(uint32_t len);

  void SetCancellation(std::stop_token token) override;

  bool DebugMode() const { return debug_; }
  int ConnectTimeoutMs() const { return settings_.connectTimeoutMs; }
  // The request headers of every exchange, in the order they are added ("Name: value"); libcurl adds
  // Accept-Encoding "deflate, gzip" with the decoding of the answer, and Content-Type.
  const std::vector<std::string>& DefaultRequestHeaders() const { return requestHeaders_; }

 private:
  struct Exchange;
  struct Failure;
  class Curl;

  void ThrowIfCancelled() const;
  Exchange Post(const std::string& body);
  [[noreturn]] void Fail(const Failure& failure);

  std::string uri_;
  std::string userAgent_;
  bool debug_;
  HttpTransportSettings settings_;
  std::vector<std::string> requestHeaders_;
  std::unique_ptr<Curl> curl_;

  std::string output_;
  std::string input_;
  std::size_t inputPos_ = 0;
  bool hasInput_ = false;
  bool disposed_ = false;

  mutable std::mutex tokenMutex_;
  std::stop_token token_;
};

// Whether `text` is a list of product tokens ("Name/1.0 Other (comment)"), the only user agents sent.
bool IsProductTokenList(std::string_view text);

// The name of an HTTP status code as the platform spells it ("InternalServerError"); the number when
// it has none.
std::string HttpStatusName(long code);

}  // namespace backend::runtime
