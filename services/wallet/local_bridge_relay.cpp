/*
 * Serves a local TLS port that plays two hosts, a topic-based message relay over web sockets and a
 * small file registry, and picks between them by the Host header. A connection passes from Accept
 * through Handshake and ReadRequest to Route, which either turns it into a Peer with a read loop
 * or answers one request and shuts it down. One server thread runs every handler, so peers need no
 * strands; the mutex exists for the counters that callers read from other threads. Messages flow
 * from Read to Handle, which picks the receivers or queues the text, and leave through Send and
 * Write.
 */
#include "services/wallet/local_bridge_relay.h"

#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <deque>
#include <set>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/net/tls_streams.h"
#include "engine/resources.h"
#include "platform/wallet/wallet_connect_session.h"

namespace services::wallet {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

using standin::wallet::BridgeMessage;

using SslStream = engine::net::TlsStream;
using WebSocket = engine::net::TlsWebSocket;

// Cuts the port off, so "registry.walletconnect.test:443" compares equal to the bare host name. A
// header with a ']' is a bracketed IPv6 literal, whose colons are not all port separators, so it
// is returned whole.
std::string HostOf(std::string_view header) {
  auto colon = header.rfind(':');
  if (colon != std::string_view::npos && header.find(']') == std::string_view::npos) header = header.substr(0, colon);
  return std::string(header);
}

// Whether a registry path names a file of the registry: "/data/wallets.json" or
// "/logo/{size}/{id}.jpeg" with plain names, so that no request reaches outside the folder.
bool IsRegistryPath(std::string_view path) {
  if (path == "/data/wallets.json") return true;
  if (!path.starts_with("/logo/") || !path.ends_with(".jpeg")) return false;
  // For "/logo/md/abc.jpeg" the rest is "md/abc.jpeg", which splits into size "md" and file
  // "abc.jpeg". The split is at the first slash, so a further one lands in the file part and fails
  // the plain-name test.
  auto rest = path.substr(6);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  auto size = rest.substr(0, slash);
  auto file = rest.substr(slash + 1);
  auto plain = [](std::string_view name) {
    for (char c : name) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
        return false;
      }
    }
    return !name.empty();
  };
  // The subtraction cannot wrap: ".jpeg" holds no slash, so once a slash was found the file part
  // has at least those five characters. With exactly five the name is empty and refused.
  return plain(size) && plain(file.substr(0, file.size() - 5));
}

}  // namespace

// Handlers capture a shared pointer to the server, so it lives until the last pending operation
// has completed. Socket work stays on the server thread, while the public counters may be called
// from any other.
class LocalBridgeRelay::Server : public std::enable_shared_from_this<Server> {
 public:
  struct Peer : std::enable_shared_from_this<Peer> {
    explicit Peer(SslStream stream) : ws(std::move(stream)) {}
    WebSocket ws;
    beast::flat_buffer buffer;
    // The front element is the message being written; the rest wait behind it in order.
    std::deque<std::string> outbox;
    // Mirrors the peer's entries in subscribers_, so that Forget can undo them without searching
    // every topic.
    std::set<std::string> topics;
  };

  explicit Server(Options options)
      : options_(std::move(options)), ssl_(asio::ssl::context::tls_server), acceptor_(io_) {}

  // Returns once the socket listens, with `port` set; on an error no thread has been started and
  // `port` is untouched.
  engine::Status Start(int& port) {
    SSL_CTX* context = ssl_.native_handle();
    if (SSL_CTX_use_certificate(context, options_.certificate->x509()) != 1 ||
        SSL_CTX_use_PrivateKey(context, options_.certificate->key()) != 1) {
      return engine::Error{"the relay's certificate cannot be used"};
    }
    boost::system::error_code error;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(options_.port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) return engine::Error{"the relay cannot listen: " + error.message()};
    engine::CloseOnExec(acceptor_.native_handle());
    // Read back from the socket, because with port 0 in the options the system picks a free one.
    port = acceptor_.local_endpoint().port();
    // Must come before the thread starts: run() returns at once when the context has no work, and
    // the pending accept is that work.
    Accept();
    thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
    return engine::Status::Ok();
  }

  // Closes the listening socket and every connection; the server's thread ends once each pending
  // operation has finished with the close, so none is left holding the server.
  void Stop() {
    // Not joinable means Start failed or Stop has already run, so a repeated call does nothing.
    // Stop joins the server thread and therefore must not be called from it.
    if (!thread_.joinable()) return;
    asio::post(io_, [self = shared_from_this()] {
      boost::system::error_code ignored;
      self->acceptor_.close(ignored);
      for (auto& weak : self->streams_) {
        if (auto stream = weak.lock()) beast::get_lowest_layer(*stream).socket().close(ignored);
      }
      self->streams_.clear();
      std::set<std::shared_ptr<Peer>> peers;
      {
        std::lock_guard lock(self->mutex_);
        // Emptying peers_ first makes the failing reads find nothing in Forget, so a stop records
        // no "socketClosed" entries. The local set keeps the peers alive until their sockets are
        // closed.
        peers.swap(self->peers_);
        self->subscribers_.clear();
      }
      for (auto& peer : peers) beast::get_lowest_layer(peer->ws).socket().close(ignored);
    });
    thread_.join();
    // What finished with the close but had not run yet lets the server go now.
    io_.restart();
    // run() ended for lack of work, which leaves the context stopped, hence the restart before it.
    // poll() runs only what is ready and does not block.
    io_.poll();
  }

  // Only posts the work, so the sockets may still be open when it returns. The listener and the
  // waiting messages stay, so clients can reconnect; each failed read then goes through Forget,
  // which records the closing. No lock is taken because peers_ changes on this same thread.
  void DropSockets() {
    asio::post(io_, [self = shared_from_this()] {
      boost::system::error_code ignored;
      for (auto& peer : self->peers_) beast::get_lowest_layer(peer->ws).socket().close(ignored);
    });
  }

  // Counts upgraded web sockets only, not connections still in a handshake or fetching a registry
  // file.
  std::size_t OpenSockets() const {
    std::lock_guard lock(mutex_);
    return peers_.size();
  }
  std::size_t Subscribers(const std::string& topic) const {
    std::lock_guard lock(mutex_);
    auto it = subscribers_.find(topic);
    return it == subscribers_.end() ? 0 : it->second.size();
  }
  std::size_t Waiting(const std::string& topic) const {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(topic);
    return it == waiting_.end() ? 0 : it->second.size();
  }
  std::vector<std::string> RegistryRequests() const {
    std::lock_guard lock(mutex_);
    return registryRequests_;
  }
  const standin::SentLog& sent() const { return sent_; }

 private:
  void Accept() {
    acceptor_.async_accept([self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
      // Closing the acceptor completes the pending accept with an error, and returning without a
      // new one ends the chain.
      if (error) return;
      engine::CloseOnExec(socket.native_handle());
      auto stream = std::make_shared<SslStream>(std::move(socket), self->ssl_);
      // Until it is a web socket, the handshake and the request must come within the idle time.
      beast::get_lowest_layer(*stream).expires_after(self->options_.idleTimeout);
      // Streams that finished since the last accept are swept out here, which keeps the list from
      // growing with every connection.
      self->streams_.erase(
          std::remove_if(self->streams_.begin(), self->streams_.end(), [](const auto& weak) { return weak.expired(); }),
          self->streams_.end());
      // Held weakly: the handlers own the stream, and when one returns without starting another
      // operation the stream is destroyed and its connection closes.
      self->streams_.push_back(stream);
      self->Handshake(stream);
      self->Accept();
    });
  }

  void Handshake(std::shared_ptr<SslStream> stream) {
    engine::net::AsyncHandshake(*stream, asio::ssl::stream_base::server,
                                [self = shared_from_this(), stream](boost::system::error_code error) {
                                  if (error) return;
                                  self->ReadRequest(stream);
                                });
  }

  void ReadRequest(std::shared_ptr<SslStream> stream) {
    // Both are captured by the handler because the read works on them by reference after this
    // method has returned.
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto request = std::make_shared<engine::net::HttpRequest>();
    engine::net::AsyncReadRequest(
        *stream, *buffer, *request,
        [self = shared_from_this(), stream, buffer, request](boost::system::error_code error, std::size_t) {
          if (error) return;
          self->Route(stream, *request);
        });
  }

  void Route(std::shared_ptr<SslStream> stream, engine::net::HttpRequest& request) {
    auto host = HostOf(std::string(request[http::field::host]));
    if (host == options_.bridgeHost && websocket::is_upgrade(request)) {
      // The web socket has its own timeouts, set below; the deadline from Accept would otherwise
      // cut a healthy connection once the idle time had passed.
      beast::get_lowest_layer(*stream).expires_never();
      auto peer = std::make_shared<Peer>(std::move(*stream));
      websocket::stream_base::timeout timeout;
      timeout.handshake_timeout = options_.idleTimeout;
      timeout.idle_timeout = options_.idleTimeout;
      timeout.keep_alive_pings = true;
      peer->ws.set_option(timeout);
      engine::net::AsyncAccept(peer->ws, request, [self = shared_from_this(), peer](boost::system::error_code error) {
        if (error) return;
        {
          std::lock_guard lock(self->mutex_);
          // A peer is counted only once the upgrade has succeeded, and before its first read, so
          // Forget finds it if that read fails.
          self->peers_.insert(peer);
        }
        self->sent_.Append("socketOpened");
        self->Read(peer);
      });
      return;
    }
    auto response = std::make_shared<engine::net::HttpResponse>();
    response->version(request.version());
    // One request per connection: the answer below is followed by a TLS shutdown, never by another
    // read.
    response->keep_alive(false);
    std::string path(request.target());
    if (host == options_.registryHost && request.method() == http::verb::get && IsRegistryPath(path)) {
      {
        std::lock_guard lock(mutex_);
        // Noted before the file is read, so a valid path whose file is missing is listed too.
        // Paths that fail the check are not.
        registryRequests_.push_back(path);
      }
      // The leading slash has to go: joining a folder with an absolute path would discard the
      // folder. "/data/wallets.json" becomes registryDir / "data/wallets.json".
      auto body = engine::ReadFileText(options_.registryDir / path.substr(1));
      if (body) {
        response->result(http::status::ok);
        response->set(http::field::content_type, path.ends_with(".json") ? "application/json" : "image/jpeg");
        response->body() = std::move(body).value();
      } else {
        response->result(http::status::not_found);
      }
    } else {
      response->result(http::status::not_found);
    }
    response->prepare_payload();
    // The captured response keeps the body alive during the write, and the captured stream lasts
    // until the shutdown has completed.
    engine::net::AsyncWriteResponse(*stream, *response, [stream, response](boost::system::error_code, std::size_t) {
      engine::net::AsyncShutdown(*stream, [stream](boost::system::error_code) {});
    });
  }

  // Keeps one read pending per peer by starting the next after each message. A read error is the
  // sole way to Forget, whether the client left or a timeout or DropSockets closed the socket.
  void Read(std::shared_ptr<Peer> peer) {
    engine::net::AsyncRead(peer->ws, peer->buffer,
                           [self = shared_from_this(), peer](boost::system::error_code error, std::size_t) {
                             if (error) {
                               self->Forget(peer);
                               return;
                             }
                             auto text = beast::buffers_to_string(peer->buffer.data());
                             // Without this the next message would be appended to the old one in
                             // the same buffer.
                             peer->buffer.consume(peer->buffer.size());
                             self->Handle(peer, text);
                             self->Read(peer);
                           });
  }

  // A message of a type other than "sub" or "pub" is passed over without a record.
  void Handle(const std::shared_ptr<Peer>& peer, const std::string& text) {
    auto message = BridgeMessage::Parse(text);
    if (!message) {
      sent_.Append("dropped", {{"reason", message.error()}});
      return;
    }
    if (message->type == "sub") {
      std::deque<std::string> held;
      {
        std::lock_guard lock(mutex_);
        subscribers_[message->topic].insert(peer);
        peer->topics.insert(message->topic);
        // Taken under the same lock that adds the subscriber, so the first one gets the whole
        // backlog, oldest first, and later ones get none of it. A repeated "sub" is harmless,
        // since the subscribers form a set.
        if (auto it = waiting_.find(message->topic); it != waiting_.end()) {
          held = std::move(it->second);
          waiting_.erase(it);
        }
      }
      sent_.Append("subscribe", {{"topic", message->topic}, {"delivered", held.size()}});
      for (auto& waiting : held) Send(peer, std::move(waiting));
    } else if (message->type == "pub") {
      std::vector<std::shared_ptr<Peer>> targets;
      std::size_t dropped = 0;
      {
        std::lock_guard lock(mutex_);
        if (auto it = subscribers_.find(message->topic); it != subscribers_.end()) {
          for (const auto& target : it->second) {
            // A publisher never receives its own message. If it is the topic's only subscriber,
            // there are no targets and the message waits for the next "sub".
            if (target != peer) targets.push_back(target);
          }
        }
        if (targets.empty()) {
          auto& waiting = waiting_[message->topic];
          waiting.push_back(text);
          // With a limit of 64, the 65th message makes the size 65, so one is taken from the front
          // and `dropped` becomes 1.
          while (waiting.size() > options_.maxWaitingPerTopic) {
            waiting.pop_front();
            ++dropped;
          }
        }
      }
      if (dropped > 0) {
        sent_.Append("dropped",
                     {{"reason", "the topic's queue is full"}, {"topic", message->topic}, {"messages", dropped}});
      }
      sent_.Append("publish", {{"topic", message->topic},
                               {"bytes", message->payload.size()},
                               {"delivered", targets.size()},
                               {"waiting", targets.empty()}});
      // Forwards the text exactly as it came, so the relay neither opens nor rewrites the payload.
      for (auto& target : targets) Send(target, text);
    }
  }

  void Send(const std::shared_ptr<Peer>& peer, std::string text) {
    peer->outbox.push_back(std::move(text));
    // A web socket stream allows one write at a time. Size 1 means nothing was in flight;
    // otherwise the running write's handler picks this message up.
    if (peer->outbox.size() == 1) Write(peer);
  }

  void Write(std::shared_ptr<Peer> peer) {
    peer->ws.text(true);
    // The write refers to the front string in place, so it must stay in the outbox until the
    // handler pops it. Appending to a deque does not move its elements, so Send may add more
    // meanwhile.
    engine::net::AsyncWrite(peer->ws, asio::buffer(peer->outbox.front()),
                            [self = shared_from_this(), peer](boost::system::error_code error, std::size_t) {
                              if (error) return;
                              peer->outbox.pop_front();
                              if (!peer->outbox.empty()) self->Write(peer);
                            });
  }

  void Forget(const std::shared_ptr<Peer>& peer) {
    {
      std::lock_guard lock(mutex_);
      // Nothing to erase means Stop has already taken the peers and cleared the subscriptions.
      if (!peers_.erase(peer)) return;
      for (const auto& topic : peer->topics) {
        auto it = subscribers_.find(topic);
        if (it == subscribers_.end()) continue;
        it->second.erase(peer);
        if (it->second.empty()) subscribers_.erase(it);
      }
    }
    sent_.Append("socketClosed");
  }

  Options options_;
  asio::io_context io_;
  asio::ssl::context ssl_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  // Guards peers_, subscribers_, waiting_, registryRequests_ and each peer's topics.
  mutable std::mutex mutex_;
  std::set<std::shared_ptr<Peer>> peers_;
  // Connections not yet web sockets (handshakes, registry answers); server thread only.
  std::vector<std::weak_ptr<SslStream>> streams_;
  std::map<std::string, std::set<std::shared_ptr<Peer>>> subscribers_;
  std::map<std::string, std::deque<std::string>> waiting_;
  std::vector<std::string> registryRequests_;
  standin::SentLog sent_{"wallet_bridge.jsonl"};
};

// The certificate is made and written to disk before the server listens, so a client that learns
// the port can already trust it. If the server fails to start, the half-built relay is destroyed
// and its Stop finds no thread to join.
engine::Result<std::unique_ptr<LocalBridgeRelay>> LocalBridgeRelay::Start(Options options) {
  if (!options.certificate) {
    auto certificate = services::Certificate::Make({options.bridgeHost, options.registryHost});
    if (!certificate) return engine::Error{certificate.error()};
    options.certificate = std::move(certificate).value();
  }
  if (!options.caFile.empty()) {
    if (auto written = options.certificate->WritePem(options.caFile); !written) return engine::Error{written.error()};
  }
  std::unique_ptr<LocalBridgeRelay> relay(new LocalBridgeRelay(std::move(options)));
  relay->server_ = std::make_shared<Server>(relay->options_);
  if (auto started = relay->server_->Start(relay->port_); !started) return engine::Error{started.error()};
  return relay;
}

LocalBridgeRelay::LocalBridgeRelay(Options options) : options_(std::move(options)) {}

LocalBridgeRelay::~LocalBridgeRelay() { Stop(); }

engine::WebSettings LocalBridgeRelay::WebSettings() const {
  engine::WebSettings settings;
  settings.extraCaFile = options_.caFile.string();
  settings.routes.push_back({options_.bridgeHost, 443, "127.0.0.1", port_});
  settings.routes.push_back({options_.registryHost, 443, "127.0.0.1", port_});
  return settings;
}

void LocalBridgeRelay::DropSockets() { server_->DropSockets(); }
std::size_t LocalBridgeRelay::OpenSockets() const { return server_->OpenSockets(); }
std::size_t LocalBridgeRelay::Subscribers(const std::string& topic) const { return server_->Subscribers(topic); }
std::size_t LocalBridgeRelay::Waiting(const std::string& topic) const { return server_->Waiting(topic); }
std::vector<std::string> LocalBridgeRelay::RegistryRequests() const { return server_->RegistryRequests(); }
const standin::SentLog& LocalBridgeRelay::sent() const { return server_->sent(); }

// The server object is kept afterwards: socket and subscriber counts read zero, while waiting
// messages, registry requests and the log can still be inspected.
void LocalBridgeRelay::Stop() {
  if (server_) server_->Stop();
}

}  // namespace services::wallet
