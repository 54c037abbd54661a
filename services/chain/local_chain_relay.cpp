/*
 * Answers HTTPS requests for the endpoint hosts by posting their bodies to the local chain, and
 * requests for the metadata host from files on disk. Start collects the hosts, makes one
 * certificate naming them all, starts the server and then adds the routes. Relay counts a request,
 * uses up a scripted fault if one is queued, and otherwise waits for the chain and forwards. The
 * mutex guards the faults, the counts and the set of running forwards, which Stop uses to cut them
 * short.
 */
#include "services/chain/local_chain_relay.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "services/certificate.h"
#include "services/chain/local_chain.h"

namespace services::chain {
namespace {

services::HttpReply Reply(int status, std::string body, std::string contentType = "application/json") {
  services::HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

// A plain file name: no folder, no way out of the folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// Extensions are matched exactly, so "a.PNG" is served as application/octet-stream.
std::string ContentTypeOf(const std::filesystem::path& file) {
  auto ext = file.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace

std::string HostOf(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return {};
  auto rest = url.substr(kScheme.size());
  auto end = rest.find_first_of("/:?#");
  auto host = rest.substr(0, end);
  // tolower is undefined for negative values, so each char passes through unsigned char first.
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

engine::Result<std::unique_ptr<LocalChainRelay>> LocalChainRelay::Start(Options options) {
  std::unique_ptr<LocalChainRelay> self(new LocalChainRelay(std::move(options)));
  std::vector<std::string> hosts;
  for (const auto& url : self->options_.rpcUrls) {
    auto host = HostOf(url);
    if (host.empty()) return engine::Error{"the endpoint '" + url + "' is no https URL"};
    // Two URLs on the same host share one route, and with it one fault queue and one request
    // count.
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
  }
  // Copied before the metadata host joins the list, so that host is named in the certificate but
  // not relayed to the chain.
  self->rpcHosts_ = hosts;
  if (!self->options_.metadataHost.empty()) hosts.push_back(self->options_.metadataHost);
  auto certificate = services::Certificate::Make(hosts);
  if (!certificate) return engine::Error{certificate.error()};
  auto server = services::HttpsServer::Start({*certificate, self->options_.caFile, 0, "127.0.0.1"});
  if (!server) return engine::Error{server.error()};
  self->server_ = std::move(*server);
  // The handlers keep this plain pointer. It stays valid when the unique_ptr is returned, as the
  // object itself does not move, and the destructor stops the server before the members go away.
  auto* raw = self.get();
  self->server_->RouteHosts(self->rpcHosts_,
                            [raw](const services::HttpRequest& request) { return raw->Relay(request); });
  if (!self->options_.metadataHost.empty()) {
    self->server_->RouteHosts({self->options_.metadataHost},
                              [raw](const services::HttpRequest& request) { return raw->Metadata(request); });
  }
  return self;
}

LocalChainRelay::~LocalChainRelay() { Stop(); }

void LocalChainRelay::Stop() {
  // A client's stop only ends a request it has sent; one still on its way is stopped on the next turn.
  while (true) {
    {
      std::lock_guard lock(mutex_);
      // Relay tests this flag and registers its client under the same lock, so once the set is
      // empty no new forward can join it. Clients also leave the set under the lock, so the
      // pointers used below are still alive.
      stopping_ = true;
      if (forwards_.empty()) break;
      for (auto* forward : forwards_) forward->stop();
    }
    // Sleeping without the lock lets the ended forwards take it and remove themselves.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // There is no server when Start gave up before making one.
  if (server_) server_->Stop();
}

void LocalChainRelay::AddFault(const std::string& rpcUrl, const RpcFault& fault, int times) {
  std::lock_guard lock(mutex_);
  // Faults are kept by host and queue up behind earlier ones; a times of 0 or less adds nothing.
  for (int i = 0; i < times; ++i) faults_[HostOf(rpcUrl)].push_back(fault);
}

void LocalChainRelay::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

int LocalChainRelay::RequestsTo(const std::string& rpcUrl) const {
  std::lock_guard lock(mutex_);
  // Looking up with find leaves the map unchanged; a host not yet asked counts as 0.
  auto it = requests_.find(HostOf(rpcUrl));
  return it == requests_.end() ? 0 : it->second;
}

engine::WebSettings LocalChainRelay::WebSettings() const {
  engine::WebSettings settings;
  settings.extraCaFile = options_.caFile.string();
  std::vector<std::string> hosts = rpcHosts_;
  if (!options_.metadataHost.empty()) hosts.push_back(options_.metadataHost);
  // Clients go on using the real host name and port 443, while the connection is led to the
  // relay's own address and port.
  for (const auto& host : hosts) settings.routes.push_back({host, 443, server_->Address(), server_->Port()});
  return settings;
}

services::HttpReply LocalChainRelay::Relay(const services::HttpRequest& request) {
  if (request.method != "POST") return Reply(405, "", "text/plain");
  std::optional<RpcFault> fault;
  {
    std::lock_guard lock(mutex_);
    // Counted before the fault is looked up, so faulted requests count too; those refused above
    // for not being POST do not. The host must have the form HostOf gives, or the faults queued
    // for it are not found.
    ++requests_[request.host];
    auto& queue = faults_[request.host];
    if (!queue.empty()) {
      // The fault is copied out so that the lock is free during a Silent one, which may hold its
      // request for a long time.
      fault = queue.front();
      queue.pop_front();
    }
  }
  // Faults are answered before AwaitChain, so a faulted request does not launch the chain.
  if (fault) {
    switch (fault->kind) {
      case RpcFault::Kind::ErrorAnswer: {
        nlohmann::json answer{{"jsonrpc", "2.0"}, {"id", 1}, {"error", {{"code", -32000}, {"message", fault->text}}}};
        return Reply(200, answer.dump());
      }
      case RpcFault::Kind::Silent: server_->WaitForRelease(fault->hold); return Reply(503, "", "text/plain");
      case RpcFault::Kind::MalformedBody: return Reply(200, "<html>not json</html>", "text/html");
      case RpcFault::Kind::NoResult: return Reply(200, R"({"jsonrpc":"2.0","id":1})");
      case RpcFault::Kind::HttpStatus: return Reply(502, "", "text/plain");
    }
  }
  if (auto why = AwaitChain(); !why.empty()) return Reply(503, why, "text/plain");
  httplib::Client client("127.0.0.1", options_.chain->Port());
  client.set_connection_timeout(std::chrono::seconds(5));
  // Headers and body go in two writes: without this the second waits for the node's delayed ACK.
  client.set_tcp_nodelay(true);
  // The client takes seconds and leftover microseconds: 1500 ms becomes 1500000, split into 1 and
  // 500000.
  auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(options_.forwardTimeout);
  client.set_read_timeout(timeout.count() / 1000000, timeout.count() % 1000000);
  {
    std::lock_guard lock(mutex_);
    // Checked in the same locked step as the insert; otherwise Stop could see an empty set and
    // finish just before this forward began.
    if (stopping_) return Reply(503, "the relay is stopping", "text/plain");
    forwards_.insert(&client);
  }
  auto answer = client.Post("/", request.body, "application/json");
  {
    std::lock_guard lock(mutex_);
    // The client lives on this stack frame, so it must leave the set before the function returns.
    forwards_.erase(&client);
  }
  if (!answer) return Reply(502, "", "text/plain");
  return Reply(answer->status, answer->body);
}

// Launch starts the node only once, so several requests may get here together and wait for the
// same start.
std::string LocalChainRelay::AwaitChain() {
  auto* chain = options_.chain;
  if (!chain) return "there is no chain";
  if (chain->Ready()) return {};
  if (auto launched = chain->Launch(); !launched) return "the chain cannot start: " + launched.error();
  auto deadline = std::chrono::steady_clock::now() + options_.chainStartWait;
  while (!chain->Ready()) {
    // A script that ended early is reported at once instead of after the full chainStartWait.
    if (auto failure = chain->Failure(); !failure.empty()) return failure;
    // The relay stopping ends the wait too.
    if (std::chrono::steady_clock::now() >= deadline || server_->WaitForRelease(std::chrono::milliseconds(20))) {
      return "the chain is not up yet";
    }
  }
  return {};
}

// "/nfts/1.png?v=2" loses its query and splits into folder "nfts" and name "1.png". A deeper path
// such as "/a/b/c" leaves "b/c" as the name, which is not plain and gets 404.
services::HttpReply LocalChainRelay::Metadata(const services::HttpRequest& request) const {
  if (request.method != "GET") return Reply(405, "", "text/plain");
  auto path = request.path;
  if (auto query = path.find('?'); query != std::string::npos) path.erase(query);
  if (!path.starts_with("/")) return Reply(404, "", "text/plain");
  auto slash = path.find('/', 1);
  if (slash == std::string::npos) return Reply(404, "", "text/plain");
  auto folder = path.substr(1, slash - 1);
  auto name = path.substr(slash + 1);
  if (!IsPlainName(folder) || !IsPlainName(name)) return Reply(404, "", "text/plain");
  auto file = options_.metadataDir / folder / name;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Reply(404, "", "text/plain");
  std::stringstream bytes;
  bytes << in.rdbuf();
  return Reply(200, bytes.str(), ContentTypeOf(file));
}

}  // namespace services::chain
