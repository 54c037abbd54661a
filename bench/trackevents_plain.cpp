/*
 * Runs the batch through the plain generated structs and client, behind an untyped pointer so that
 * callers need none of the generated types. `Make` converts the events and stores one encoded
 * message; `Encode` then rewrites the reused output buffer, while `Decode` reads only the stored
 * message, so the two can be called in either order. The pointer stays valid until `Free`.
 */
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "bench/trackevents_batch.h"
#include "plain/kelto/Kelto.h"

namespace trackevents_bench {
namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

struct Plain {
  std::string sessionId = "8a4f0c1e-3b2d-4e5f-9a6b-7c8d9e0f1a2b";
  std::vector<plain::kelto::AnalyticsEvent> events;
  std::shared_ptr<TMemoryBuffer> out = std::make_shared<TMemoryBuffer>();
  std::shared_ptr<TBinaryProtocol> outProtocol = std::make_shared<TBinaryProtocol>(out);
  // Writes through `outProtocol`, so it has to be declared after it, just as that one follows
  // `out`.
  plain::kelto::KeltoClient client{outProtocol};
  std::string message;
};

}  // namespace

void* PlainSide::Make(const std::vector<PlainEvent>& events) {
  auto* plain = new Plain();
  for (const auto& e : events) {
    plain::kelto::AnalyticsEvent event;
    event.__set_name(e.name);
    event.__set_timestamp(e.timestamp);
    std::map<std::string, std::string> data(e.data.begin(), e.data.end());
    event.__set_data(data);
    event.__set_replay_id(e.replayId);
    event.__set_gameSessionID(e.gameSessionId);
    event.__set_isOffline(e.isOffline);
    plain->events.push_back(std::move(event));
  }
  // The `send_` half of the generated call only writes the message and waits for no reply, so a
  // memory buffer is enough.
  plain->client.send_trackEvents(plain->sessionId, plain->events);
  plain->message = plain->out->getBufferAsString();
  return plain;
}

// The cast back matters: deleting through a `void*` would not run the destructor.
void PlainSide::Free(void* batch) { delete static_cast<Plain*>(batch); }

std::size_t PlainSide::Encode(void* batch) {
  auto* plain = static_cast<Plain*>(batch);
  // Empties the buffer so that the size returned is that of this one message.
  plain->out->resetBuffer();
  plain->client.send_trackEvents(plain->sessionId, plain->events);
  return plain->out->available_read();
}

std::size_t PlainSide::Decode(void* batch) {
  auto* plain = static_cast<Plain*>(batch);
  // Reads the stored bytes in place, without copying them.
  auto in = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(plain->message.data()),
                                            static_cast<uint32_t>(plain->message.size()));
  TBinaryProtocol protocol(in);
  std::string name;
  apache::thrift::protocol::TMessageType type;
  int32_t seqid;
  protocol.readMessageBegin(name, type, seqid);
  plain::kelto::Kelto_trackEvents_args args;
  args.read(&protocol);
  protocol.readMessageEnd();
  return args.events.size();
}

}  // namespace trackevents_bench
