/*
 * Puts a Thrift processor behind HTTP requests and lets a test bend its answers with scripted
 * faults. Launch builds the store, the accounts and the processor in that order and only then
 * routes the hosts to Handle, so a request finds them in place. Handle reads the message header to
 * learn the method name, looks up a fault for it, and either answers from the fault alone or runs
 * the processor and then alters the bytes or the delivery. server_ points at the service's own
 * server or at a shared one; only ownServer_ tells which.
 */
#include "services/local_service.h"

#include "backend/runtime/wire_protocol.h"

#include <thrift/TApplicationException.h>
#include <thrift/transport/TBufferTransports.h>

namespace services {
namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TMemoryBuffer;

// A request carries at most a batch of events; a list header that claims more is refused before any
// room is made for it.
constexpr int kMaxRequestEntries = 100000;

// COPY gives the buffer its own bytes, so it may outlive `bytes`, and nothing is written through
// the cast-away const.
std::shared_ptr<TMemoryBuffer> BufferOf(const std::string& bytes) {
  return std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())),
                                         static_cast<uint32_t>(bytes.size()), TMemoryBuffer::COPY);
}

// Replies and the pieces Handle splices into them are written through the same settings, so a
// rewritten header has the same form as the one it replaces.
std::shared_ptr<TProtocol> ProtocolOver(std::shared_ptr<TMemoryBuffer> buffer) {
  return std::make_shared<backend::runtime::WireProtocol>(std::move(buffer), backend::runtime::kMaxTextBytes,
                                                          kMaxRequestEntries,
                                                          /*strict_read=*/false, /*strict_write=*/true);
}

// `length` is the number of bytes the header takes, so the message's struct starts at that offset.
struct Header {
  std::string name;
  TMessageType type;
  std::int32_t seqid = 0;
  std::size_t length = 0;
};

// Reads the message start and leaves the arguments alone, turning a parse exception into an error.
// The length is what the read consumed: a 40-byte message with 25 bytes still unread has a 15-byte
// header.
engine::Result<Header> ReadHeader(const std::string& bytes) {
  auto buffer = BufferOf(bytes);
  auto protocol = ProtocolOver(buffer);
  Header header;
  try {
    protocol->readMessageBegin(header.name, header.type, header.seqid);
  } catch (const std::exception& e) {
    return engine::Error{e.what()};
  }
  header.length = bytes.size() - buffer->available_read();
  return header;
}

// Returns exactly what `write` wrote, which may be a fragment, such as a lone header or two fields
// without a struct around them.
template <class Write>
std::string Bytes(Write write) {
  auto buffer = std::make_shared<TMemoryBuffer>();
  auto protocol = ProtocolOver(buffer);
  write(*protocol);
  return buffer->getBufferAsString();
}

HttpReply BadRequest(const std::string& why) {
  HttpReply reply;
  reply.status = 400;
  reply.contentType = "text/plain";
  reply.body = why;
  return reply;
}

}  // namespace

LocalService::LocalService(std::string storeName, std::vector<std::string> hosts)
    : storeName_(std::move(storeName)), hosts_(std::move(hosts)) {}

LocalService::~LocalService() {
  // The service's own server stops while the store, accounts and processor its requests use still
  // exist; members are destroyed after this body.
  Stop();
  // A shared server may outlive this service: its hosts then get no answer instead of a dangling one.
  if (!ownServer_ && server_) server_->Route(hosts_, {});
}

int LocalService::Port() const { return server_ ? server_->Port() : 0; }

// The static empty path gives the returned reference something to refer to before Launch has set a
// server.
const std::filesystem::path& LocalService::CaFile() const {
  static const std::filesystem::path none;
  return server_ ? server_->CaFile() : none;
}

backend::runtime::HttpTransportSettings LocalService::TransportSettings(int connectTimeoutMs) const {
  backend::runtime::HttpTransportSettings settings;
  settings.connectTimeoutMs = connectTimeoutMs;
  settings.extraCaFile = CaFile().string();
  for (const auto& host : hosts_) {
    // Clients keep using the real host names and port 443; the route sends the connection to the
    // local server's address and port. Before Launch that port is 0.
    settings.routes.push_back({host, 443, server_ ? server_->Address() : "127.0.0.1", Port()});
  }
  return settings;
}

void LocalService::ReleaseSlowAnswers() {
  if (server_) server_->ReleaseWaiters();
}

int LocalService::SlowAnswersWaiting() const { return server_ ? server_->Waiting() : 0; }

// A shared server also records requests for other services' hosts, so these are filtered by an
// exact match of the host name.
std::vector<HttpRequest> LocalService::Requests() const {
  std::vector<HttpRequest> mine;
  if (!server_) return mine;
  for (auto& request : server_->Requests()) {
    for (const auto& host : hosts_) {
      if (request.host == host) {
        mine.push_back(std::move(request));
        // The request has been moved from, so it must not be compared with the remaining hosts.
        break;
      }
    }
  }
  return mine;
}

// The stopped server object is kept, so server_ stays valid for Port, CaFile and Requests.
void LocalService::Stop() {
  if (ownServer_) ownServer_->Stop();
}

engine::Status LocalService::Launch(HttpsServer* shared, const Options& options,
                                    const std::vector<std::string>& apiKeys, const ProcessorMaker& makeProcessor,
                                    ErrorWriter writeError) {
  // The store name keeps two services apart in one data folder, as in "kelto.sqlite3" and
  // "sl.sqlite3"; the CA file below follows the same pattern.
  auto store = ServiceStore::Open(options.dataDir / (storeName_ + ".sqlite3"));
  if (!store) return engine::Error{store.error()};
  store_ = std::move(*store);
  accounts_ = std::make_unique<Accounts>(*store_, apiKeys, faults_);
  // The maker that Serve passes takes references to the accounts and the store, so both must exist
  // by now.
  processor_ = makeProcessor();
  writeError_ = writeError;
  if (shared) {
    server_ = shared;
  } else {
    auto certificate = options.certificate;
    if (!certificate) {
      auto made = Certificate::Make(hosts_);
      if (!made) return engine::Error{made.error()};
      certificate = *made;
    }
    auto server = HttpsServer::Start({certificate, options.dataDir / (storeName_ + "-ca.pem"), options.port});
    if (!server) return engine::Error{server.error()};
    ownServer_ = std::move(*server);
    server_ = ownServer_.get();
  }
  // Routing comes last, so a failure above leaves no route behind. The callback holds `this`,
  // which is why the destructor clears the route on a shared server.
  server_->Route(hosts_, [this](const HttpRequest& request) { return Handle(request); });
  return engine::Status::Ok();
}

HttpReply LocalService::Handle(const HttpRequest& request) {
  auto header = ReadHeader(request.body);
  if (!header) return BadRequest("not a Thrift message: " + header.error());
  auto fault = faults_.Take(header->name);
  HttpReply reply;
  if (fault) {
    // The kinds that return here never reach the processor, so the store is unchanged by the
    // request. Kinds that alter a real answer pass through `default` and are applied after
    // Process.
    switch (fault->kind) {
      case Fault::Kind::HttpStatus:
        reply.status = fault->httpStatus;
        for (const auto& value : fault->b3) reply.headers.emplace_back("B3", value);
        return reply;
      case Fault::Kind::DropConnection: reply.delivery = HttpReply::Delivery::Drop; return reply;
      case Fault::Kind::DeclaredError:
      case Fault::Kind::ExceptionReply:
      case Fault::Kind::NoResult: reply.body = Scripted(*fault, header->name, header->seqid); return reply;
      // The wait comes before processing: the request has had no effect yet while the client
      // waits. LateAnswer waits after processing, when events, for example, are already stored.
      case Fault::Kind::Slow: server_->WaitForRelease(fault->delay); break;
      default: break;
    }
  }
  try {
    reply.body = Process(request.body);
  } catch (const std::exception& e) {
    return BadRequest(std::string("malformed request: ") + e.what());
  }
  if (!fault) return reply;
  switch (fault->kind) {
    case Fault::Kind::LateAnswer: server_->WaitForRelease(fault->delay); break;
    // Replaces only the header: a reply with sequence id 7 goes out with 1007, followed by the
    // bytes after the old header unchanged. A reply whose header cannot be read is left as it is.
    case Fault::Kind::WrongSequenceId: {
      auto answered = ReadHeader(reply.body);
      if (!answered) break;
      reply.body =
          Bytes([&](TProtocol& p) { p.writeMessageBegin(answered->name, answered->type, answered->seqid + 1000); }) +
          reply.body.substr(answered->length);
      break;
    }
    case Fault::Kind::ExtraFields: {
      // Before the result struct's stop byte: an unknown field 20 and field 1 (the error) as an i64.
      auto extra = Bytes([](TProtocol& p) {
        p.writeFieldBegin("unknown", apache::thrift::protocol::T_STRING, 20);
        p.writeString("a field this client does not know");
        p.writeFieldEnd();
        p.writeFieldBegin("error", apache::thrift::protocol::T_I64, 1);
        p.writeI64(-1);
        p.writeFieldEnd();
      });
      // The stop byte is the last byte of the reply, so inserting one position before the end
      // keeps the new fields inside the struct: in a 30-byte reply they go in at offset 29.
      if (!reply.body.empty()) reply.body.insert(reply.body.size() - 1, extra);
      break;
    }
    // Integer division rounds down, so a 41-byte reply keeps its first 20 bytes. The HTTP reply
    // carries this shorter body, whereas BrokenBody keeps the body whole and leaves the cut to the
    // delivery.
    case Fault::Kind::TruncatedBody: reply.body.resize(reply.body.size() / 2); break;
    case Fault::Kind::BrokenBody: reply.delivery = HttpReply::Delivery::CutShort; break;
    default: break;
  }
  return reply;
}

// An exception that leaves the processor, for instance on unreadable arguments, passes through
// here and becomes a 400 in Handle.
std::string LocalService::Process(const std::string& body) {
  auto in = BufferOf(body);
  auto out = std::make_shared<TMemoryBuffer>();
  processor_->process(ProtocolOver(in), ProtocolOver(out), nullptr);
  return out->getBufferAsString();
}

// Builds a reply without the processor, repeating the request's name and sequence id so that the
// client can match it to its call.
std::string LocalService::Scripted(const Fault& fault, const std::string& name, std::int32_t seqid) const {
  return Bytes([&](TProtocol& p) {
    if (fault.kind == Fault::Kind::ExceptionReply) {
      p.writeMessageBegin(name, apache::thrift::protocol::T_EXCEPTION, seqid);
      TApplicationException(TApplicationException::INTERNAL_ERROR, fault.message).write(&p);
      p.writeMessageEnd();
      return;
    }
    // NoResult writes no field at all, so the client gets a well-formed reply whose result struct
    // is empty. DeclaredError adds field 1, holding the error struct.
    p.writeMessageBegin(name, apache::thrift::protocol::T_REPLY, seqid);
    p.writeStructBegin("result");
    if (fault.kind == Fault::Kind::DeclaredError) {
      p.writeFieldBegin("error", apache::thrift::protocol::T_STRUCT, 1);
      // Serve chose this function for the service's own error type, so this shared code needs no
      // knowledge of that type.
      writeError_(p, fault.code, fault.message);
      p.writeFieldEnd();
    }
    p.writeFieldStop();
    p.writeStructEnd();
    p.writeMessageEnd();
  });
}

}  // namespace services
