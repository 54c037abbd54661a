/*
 * Runs one TLS web socket on a thread of its own. Open connects and shakes hands on the caller's
 * thread, starts the first read, and only then hands io_ to the new thread. From there reads,
 * writes and closing run as handlers on io_, so the buffer and the outbox need no lock, while
 * mutex_ guards the two flags that other threads look at. Pending handlers share ownership of the
 * Impl, which can therefore outlive the BridgeSocket that forwards to it.
 */
#include "platform/wallet/bridge_socket.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/invariant.h"
#include "engine/net/tls_streams.h"
#include "platform/wallet/bridge_url.h"

namespace standin::wallet {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class BridgeSocket::Impl : public std::enable_shared_from_this<Impl> {
 public:
  Impl(engine::WebSettings settings, MessageHandler onMessage, ClosedHandler onClosed)
      : settings_(std::move(settings)),
        onMessage_(std::move(onMessage)),
        onClosed_(std::move(onClosed)),
        ssl_(asio::ssl::context::tls_client) {}

  // The last reference may be dropped by the socket's own thread as it finishes. Destroying a
  // joinable std::thread terminates the program and a thread cannot join itself, so it is
  // detached.
  ~Impl() {
    if (thread_.joinable()) thread_.detach();
  }

  engine::Status Open(const std::string& url) {
    auto parsed = BridgeUrl::Parse(url);
    if (!parsed) return engine::Error{parsed.error()};
    auto target = *parsed;
    ssl_.set_default_verify_paths();
    ssl_.set_verify_mode(asio::ssl::verify_peer);
    // The extra certificates are added to the system's default ones and do not replace them.
    if (!settings_.extraCaFile.empty()) {
      std::ifstream in(settings_.extraCaFile, std::ios::binary);
      std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      boost::system::error_code error;
      ssl_.add_certificate_authority(asio::buffer(pem), error);
      if (error) return engine::Error{"the trusted certificate file cannot be used: " + error.message()};
    }
    std::string address = target.host;
    int port = target.port;
    // A route changes only where TCP connects. The server name sent, the certificate check and the
    // Host header keep using target.host.
    if (const auto* route = settings_.RouteFor(target.host, target.port)) {
      address = route->address;
      port = route->toPort;
    }
    try {
      ws_ = std::make_unique<engine::net::TlsWebSocket>(io_, ssl_);
      tcp::resolver resolver(io_);
      auto endpoints = resolver.resolve(address, engine::invariant::ToString(port));
      auto& tcpStream = beast::get_lowest_layer(*ws_);
      if (settings_.timeoutMs > 0) tcpStream.expires_after(std::chrono::milliseconds(settings_.timeoutMs));
      tcpStream.connect(endpoints);
      SSL* ssl = ws_->next_layer().native_handle();
      // All three name settings must precede the handshake: the server name travels in its first
      // message, and the expected host makes it fail on a certificate for another name. The flag
      // refuses wildcards that cover only part of a label, such as "b*".
      SSL_set_tlsext_host_name(ssl, target.host.c_str());
      SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      if (SSL_set1_host(ssl, target.host.c_str()) != 1)
        return engine::Error{"the bridge's host name cannot be checked"};
      ws_->next_layer().handshake(asio::ssl::stream_base::client);
      // The web socket layer runs its own timers from here on; a TCP deadline left in place would
      // cut off later reads.
      tcpStream.expires_never();
      ws_->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
      ws_->handshake(target.host + ":" + engine::invariant::ToString(target.port), target.path);
      ws_->text(true);
    } catch (const std::exception& error) {
      ws_.reset();
      return engine::Error{std::string("the bridge cannot be reached: ") + error.what()};
    }
    // The lock is held from this test until thread_ is assigned. Close sets its flag and looks at
    // thread_ under the same lock, so either Open sees the request or Close sees a running thread.
    // The flag is not reset, so a socket closed once does not open again.
    std::lock_guard lock(mutex_);
    if (closeRequested_) {
      // Closed from another thread while this one was connecting: the socket goes at once.
      boost::system::error_code ignored;
      beast::get_lowest_layer(*ws_).socket().close(ignored);
      return engine::Error{"the socket was closed while it was opening"};
    }
    open_ = true;
    // The read must be pending before the thread starts, since run() returns at once when io_ has
    // no work.
    Read();
    thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
    return engine::Status::Ok();
  }

  bool IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
  }

  // True means the text was queued, not that it was sent. The web socket is touched only on its
  // own thread, hence the post.
  bool Send(std::string text) {
    if (!IsOpen()) return false;
    asio::post(io_, [self = shared_from_this(), text = std::move(text)]() mutable {
      self->outbox_.push_back(std::move(text));
      // Only one write may be in flight. A size of 1 means none was: of three quick texts the
      // first starts a write, and the other two wait for its completion handler.
      if (self->outbox_.size() == 1) self->Write();
    });
    return true;
  }

  void Close() {
    bool running;
    {
      std::lock_guard lock(mutex_);
      closeRequested_ = true;
      running = thread_.joinable();
    }
    if (running) {
      // Setting closedByUs_ before the close starts makes the failing read report an empty reason.
      asio::post(io_, [self = shared_from_this()] {
        self->closedByUs_ = true;
        if (self->ws_ && self->ws_->is_open()) {
          engine::net::AsyncClose(*self->ws_, websocket::close_code::normal,
                                  [self](beast::error_code) { beast::get_lowest_layer(*self->ws_).close(); });
        }
      });
    }
    if (Stop()) Drain();
  }

 private:
  // Waits for the socket's thread; false when called on that thread, which then ends by itself.
  bool Stop() {
    // This happens when a message or closed handler calls Close. Joining would be a thread waiting
    // for itself, and Drain is skipped because run() is still active.
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
      return false;
    }
    if (thread_.joinable()) thread_.join();
    return true;
  }

  // Runs what is left once the thread has ended, so no handler keeps the socket alive.
  void Drain() {
    // Once run() has returned for lack of work, io_ counts as stopped, and poll() would do nothing
    // without the restart.
    io_.restart();
    io_.poll();
  }

  void Read() {
    // Each read starts the next, so one is pending at a time. A failed read is the only way to
    // Ended.
    engine::net::AsyncRead(*ws_, buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) {
        self->Ended(self->closedByUs_ ? std::string() : error.message());
        return;
      }
      auto text = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->onMessage_) self->onMessage_(text);
      self->Read();
    });
  }

  void Write() {
    // The buffer only points into the front string, so that string is popped after the write
    // completes, not before.
    engine::net::AsyncWrite(*ws_, asio::buffer(outbox_.front()),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) return;
                              self->outbox_.pop_front();
                              if (!self->outbox_.empty()) self->Write();
                            });
  }

  void Ended(const std::string& reason) {
    {
      std::lock_guard lock(mutex_);
      // This test lets the closed handler run at most once. The handler is called after the lock
      // is released, so it may use IsOpen or Close.
      if (!open_) return;
      open_ = false;
    }
    outbox_.clear();
    if (onClosed_) onClosed_(reason);
  }

  engine::WebSettings settings_;
  MessageHandler onMessage_;
  ClosedHandler onClosed_;
  asio::io_context io_;
  asio::ssl::context ssl_;
  // Declared after io_ and ssl_, which it refers to, so that it is destroyed before them.
  std::unique_ptr<engine::net::TlsWebSocket> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::thread thread_;
  mutable std::mutex mutex_;
  bool open_ = false;
  bool closeRequested_ = false;
  bool closedByUs_ = false;
};

BridgeSocket::BridgeSocket(engine::WebSettings settings, MessageHandler onMessage, ClosedHandler onClosed)
    : impl_(std::make_shared<Impl>(std::move(settings), std::move(onMessage), std::move(onClosed))) {}

// Releasing impl_ alone would not stop the thread, because the pending read holds its own
// reference.
BridgeSocket::~BridgeSocket() { Close(); }

engine::Status BridgeSocket::Open(const std::string& bridgeUrl) { return impl_->Open(bridgeUrl); }
bool BridgeSocket::IsOpen() const { return impl_->IsOpen(); }
bool BridgeSocket::Send(std::string text) { return impl_->Send(std::move(text)); }
void BridgeSocket::Close() { impl_->Close(); }

}  // namespace standin::wallet
