#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "backend/runtime/service_client.h"
#include "tests/support/wait_until.h"

namespace wire_support {

using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TMemoryBuffer;

using testing_support::WaitUntil;

// "80 01 00 01" -> bytes; blanks and line breaks are ignored.
std::string Hex(std::string_view text);
// Bytes -> "80 01 00 01".
std::string ToHex(std::string_view bytes);

// Bytes written by `write` through a plain binary protocol (strict write).
std::string Written(const std::function<void(TProtocol&)>& write);

// The reply message to the call `name`: `result`, one of the generated result classes, under `seqid`.
template <class Result>
std::string ReplyOf(const std::string& name, const Result& result, int32_t seqid = 1) {
  return Written([&](TProtocol& p) {
    p.writeMessageBegin(name, apache::thrift::protocol::T_REPLY, seqid);
    result.write(&p);
    p.writeMessageEnd();
  });
}

// A client of either service over memory: what it writes is kept, what it reads is the reply set
// beforehand.
template <class Client>
class MemoryWire {
 public:
  MemoryWire()
      : in_(std::make_shared<TMemoryBuffer>()),
        out_(std::make_shared<TMemoryBuffer>()),
        client_(backend::runtime::MakeBinaryProtocol(in_), backend::runtime::MakeBinaryProtocol(out_)) {}

  Client& client() { return client_; }
  void Reply(const std::string& bytes) {
    in_->resetBuffer();
    in_->write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  }
  // Everything the client wrote since the last call, then forgets it.
  std::string TakeRequest() {
    auto bytes = out_->getBufferAsString();
    out_->resetBuffer();
    return bytes;
  }

 private:
  std::shared_ptr<TMemoryBuffer> in_;
  std::shared_ptr<TMemoryBuffer> out_;
  Client client_;
};

// Collects the plain console lines (the backend's status lines) while alive.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Has(std::string_view line) const;
  void Clear();

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace wire_support
