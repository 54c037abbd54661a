/*
 * Runs an HTTPS listener on its own thread and sends GET and POST requests through one lambda,
 * which copies the request, has `Serve` pick a handler by host, and turns the reply into a normal
 * answer, a dropped connection or a half-sent body. One mutex guards the routes, the request log
 * and the release state. Handlers run outside that mutex, so they can block in `WaitForRelease`
 * while other threads release them. `Stop` wakes those waiters before it joins the listener
 * thread.
 */
#include "services/https_server.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "engine/files.h"

namespace services {
namespace {

// The socket of the connection this worker thread is serving, learnt when its TLS handshake ends: the
// server library keeps a connection on one worker thread from handshake to close, and does not hand
// the socket to handlers, which need it to drop a connection on purpose.
thread_local int t_connectionSocket = -1;

// OpenSSL calls this at many points of a connection; the done bit picks the end of the handshake,
// on the thread that performs it, which is why a thread-local can hold the socket.
void OnSslInfo(const SSL* ssl, int where, int) {
  if (where & SSL_CB_HANDSHAKE_DONE) t_connectionSocket = SSL_get_fd(ssl);
}

// The sizes must be compared first, because `std::equal` reads as many characters of `b` as `a`
// has. The casts keep bytes above 127 from reaching `tolower` as negative values, which is
// undefined.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string HostWithoutPort(std::string host) {
  // A colon starts a port only when it comes after any closing bracket: "[::1]:8443" becomes
  // "[::1]", and a bare "[::1]" stays whole. Lower case makes route lookups ignore case, so
  // "Example.com:443" is found as "example.com".
  auto colon = host.rfind(':');
  auto bracket = host.rfind(']');
  if (colon != std::string::npos && (bracket == std::string::npos || bracket < colon)) host.erase(colon);
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

// gzip (window bits 31) or zlib-wrapped deflate (15), the two encodings HTTP calls gzip and deflate.
std::string Compress(const std::string& body, int windowBits) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // `deflateBound` covers the worst case for this stream, so a single `deflate` call with
  // `Z_FINISH` can complete without a loop. The string is then cut to the bytes really written.
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

constexpr std::size_t kKeptRequests = 256;

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

std::vector<std::string> HttpRequest::Headers(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) values.push_back(value);
  }
  return values;
}

HttpsServer::HttpsServer(Options options) : options_(std::move(options)) {}

engine::Result<std::unique_ptr<HttpsServer>> HttpsServer::Start(Options options) {
  if (!options.certificate) return engine::Error{"the HTTPS server needs a certificate"};
  // Written before the server listens, so clients can load the file as soon as `Start` returns,
  // and a failed write starts nothing.
  if (!options.caFile.empty()) {
    if (auto status = options.certificate->WritePem(options.caFile); !status) return engine::Error{status.error()};
  }
  std::unique_ptr<HttpsServer> self(new HttpsServer(std::move(options)));
  auto certificate = self->options_.certificate;
  // The library runs this setup inside the constructor. Returning false leaves the server invalid,
  // which the `is_valid` check below turns into an error.
  self->server_ = std::make_unique<httplib::SSLServer>([certificate](SSL_CTX& ctx) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    SSL_CTX_set_info_callback(&ctx, &OnSslInfo);
    return SSL_CTX_use_certificate(&ctx, certificate->x509()) == 1 &&
           SSL_CTX_use_PrivateKey(&ctx, certificate->key()) == 1 && SSL_CTX_check_private_key(&ctx) == 1;
  });
  auto& server = *self->server_;
  if (!server.is_valid()) return engine::Error{"the HTTPS server cannot use its certificate"};
  // An idle connection occupies a worker thread, so it is let go after one second.
  server.set_keep_alive_timeout(1);
  server.set_tcp_nodelay(true);
  // A custom callback replaces the library's own socket options, so the defaults are applied here
  // first.
  server.set_socket_options([](socket_t socket) {
    httplib::default_socket_options(socket);
    engine::CloseOnExec(socket);
  });
  // The server takes ownership of the pool. A handler blocked in `WaitForRelease` holds one of the
  // eight threads until it returns.
  server.new_task_queue = [] { return new httplib::ThreadPool(8); };
  HttpsServer* raw = self.get();
  auto handle = [raw](const httplib::Request& req, httplib::Response& res) {
    HttpRequest request;
    request.method = req.method;
    request.path = req.path;
    request.host = HostWithoutPort(req.get_header_value("Host"));
    for (const auto& [key, value] : req.headers) request.headers.emplace_back(key, value);
    request.body = req.body;
    request.peer = req.remote_addr + ":" + std::to_string(req.remote_port);
    HttpReply reply;
    raw->Serve(request, reply);
    // `shutdown` ends the connection but leaves the descriptor for the library to close. Closing
    // it here could let its number be reused while the library still holds it.
    if (reply.delivery == HttpReply::Delivery::Drop) {
      if (t_connectionSocket >= 0) ::shutdown(t_connectionSocket, SHUT_RDWR);
      res.status = 500;
      return;
    }
    res.status = reply.status;
    for (const auto& [key, value] : reply.headers) res.set_header(key.c_str(), value);
    std::string body = reply.body;
    // Encoding comes before the cut below, so a cut-short reply loses half of its compressed bytes
    // and the promised length is the compressed one.
    if (reply.encoding != HttpReply::Encoding::Identity) {
      bool gzip = reply.encoding == HttpReply::Encoding::Gzip;
      body = Compress(body, gzip ? 31 : 15);
      res.set_header("Content-Encoding", gzip ? "gzip" : "deflate");
    }
    if (reply.delivery == HttpReply::Delivery::CutShort) {
      // The provider runs after this lambda has returned, so the body is kept alive by shared
      // ownership.
      auto whole = std::make_shared<std::string>(std::move(body));
      res.set_content_provider(whole->size(), reply.contentType,
                               [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // A 1000-byte body is announced as 1000 bytes, 500 are written,
                                 // and returning false makes the library abandon the connection.
                                 if (offset == 0) sink.write(whole->data(), whole->size() / 2);
                                 return false;
                               });
      return;
    }
    res.set_content(body, reply.contentType.c_str());
  };
  server.Post("/rpc", handle);
  server.Post(R"(/.*)", handle);
  server.Get(R"(/.*)", handle);

  // Binding happens before the thread starts, so a taken port is reported to the caller as an
  // error and the chosen port is known on return. Both ways of binding give -1 on failure.
  int port = self->options_.port == 0
                 ? server.bind_to_any_port(self->options_.address)
                 : (server.bind_to_port(self->options_.address, self->options_.port) ? self->options_.port : -1);
  if (port <= 0) {
    return engine::Error{"cannot listen on " + self->options_.address + ":" + std::to_string(self->options_.port)};
  }
  self->port_ = port;
  self->thread_ = std::thread([raw] { raw->server_->listen_after_bind(); });
  // `stop` only reaches a server that is running, so wait until it is before anyone can stop it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  return self;
}

HttpsServer::~HttpsServer() { Stop(); }

// Waiters must be woken before the join: the listener thread ends after its workers do, and a
// waiting handler would otherwise hold it up to its full limit. A second call finds no thread to
// join, so the destructor may follow an explicit stop.
void HttpsServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

// Names are normalised like the Host header, and routing a host again replaces its earlier
// handler.
void HttpsServer::Route(const std::vector<std::string>& hosts, Handler handler) {
  std::lock_guard lock(mutex_);
  if (hosts.empty()) {
    fallback_ = std::move(handler);
    return;
  }
  for (const auto& host : hosts) handlers_[HostWithoutPort(host)] = handler;
}

void HttpsServer::RouteHosts(const std::vector<std::string>& hosts, Handler handler) {
  std::lock_guard lock(mutex_);
  for (const auto& host : hosts) hostHandlers_[HostWithoutPort(host)] = handler;
}

void HttpsServer::Serve(const HttpRequest& request, HttpReply& reply) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // Logged before routing, so requests answered with 404 or 421 are kept as well.
    requests_.push_back(request);
    if (requests_.size() > kKeptRequests) requests_.erase(requests_.begin());
    // A host routed whole wins even for a POST to "/rpc". The handler is copied so that it can be
    // called after the lock is gone.
    if (auto whole = hostHandlers_.find(request.host); whole != hostHandlers_.end()) {
      handler = whole->second;
    } else if (request.method == "POST" && request.path == "/rpc") {
      auto it = handlers_.find(request.host);
      handler = it != handlers_.end() ? it->second : fallback_;
    }
  }
  if (!handler && (request.method != "POST" || request.path != "/rpc")) {
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "not found";
    return;
  }
  // What is left is a POST to "/rpc" for an unrouted host with no fallback set; 421 is HTTP's
  // status for a misdirected request.
  if (!handler) {
    reply.status = 421;
    reply.contentType = "text/plain";
    reply.body = "no service answers for this host";
    return;
  }
  reply = handler(request);
}

std::vector<HttpRequest> HttpsServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpsServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool HttpsServer::WaitForRelease(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Waiting for the number to change, rather than for a flag, frees just the handlers already
  // waiting. One that reads 3 goes on when it becomes 4; one that arrives afterwards reads 4 and
  // waits for 5. Once stopping, the wait returns true at once, and a timeout gives false.
  auto generation = releaseGeneration_;
  ++waiting_;
  bool released = released_.wait_for(lock, limit, [&] { return stopping_ || releaseGeneration_ != generation; });
  --waiting_;
  return released;
}

void HttpsServer::ReleaseWaiters() {
  {
    // Changed under the mutex so that a waiter cannot miss it between testing its condition and
    // going to sleep.
    std::lock_guard lock(mutex_);
    ++releaseGeneration_;
  }
  released_.notify_all();
}

// A release made before the expected handler is counted here does not free it.
int HttpsServer::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace services
