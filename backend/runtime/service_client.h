#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocol.h>
#include <thrift/transport/TTransport.h>
#include <thrift/transport/TTransportException.h>

#include "backend/runtime/call_error.h"
#include "engine/result.h"

namespace backend::runtime {

using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TTransport;

// A transport that can abandon its work when the current call is cancelled.
class CancellableTransport {
 public:
  virtual ~CancellableTransport() = default;
  // The token every following operation observes, until the next call replaces it.
  virtual void SetCancellation(std::stop_token token) = 0;
};

// What a cancelled operation fails with.
inline constexpr const char* kCancelledMessage = "The operation was canceled.";

// The binary protocol both services speak: the version word on every written header, headers with or
// without it accepted on read. Texts and containers are limited to what one answer can carry, so a
// malformed length never asks for more memory than that.
std::shared_ptr<TProtocol> MakeBinaryProtocol(std::shared_ptr<TTransport> transport);

inline constexpr std::int32_t kMaxTextBytes = 16 * 1024 * 1024;
inline constexpr std::int32_t kMaxContainerEntries = 1024 * 1024;

template <class Result>
using SuccessOf = std::remove_cvref_t<decltype(std::declval<Result&>().success)>;

// Writes one call message (name, message type Call, sequence id, the argument struct, message end) and
// flushes the output transport, which for the HTTP transport is the whole exchange.
template <class Args>
void WriteCall(TProtocol& out, const std::string& name, std::int32_t seqid, const Args& args) {
  out.writeMessageBegin(name, apache::thrift::protocol::T_CALL, seqid);
  args.write(&out);
  out.writeMessageEnd();
  out.getTransport()->writeEnd();
  out.getTransport()->flush();
}

// Reads the reply to the call `name`. The reply's name and sequence id are not compared with the
// call's. An Exception reply fails with the application exception it carries; a result with neither
// its value nor its error fails with MissingResult; unknown and mistyped fields are skipped by the
// generated reader. Nothing is thrown: every failure is an error of the outcome.
template <class Result, class E>
CallOutcome<SuccessOf<Result>, E> ReadReply(TProtocol& in, const std::string& name) {
  using apache::thrift::TApplicationException;
  try {
    std::string replyName;
    apache::thrift::protocol::TMessageType type;
    std::int32_t seqid = 0;
    in.readMessageBegin(replyName, type, seqid);
    if (type == apache::thrift::protocol::T_EXCEPTION) {
      TApplicationException error;
      error.read(&in);
      in.readMessageEnd();
      in.getTransport()->readEnd();
      return CallError{CallError::Kind::Application, error.getType(), error.what()};
    }
    Result result;
    result.read(&in);
    in.readMessageEnd();
    in.getTransport()->readEnd();
    if (result.__isset.success) return std::move(result.success);
    if (result.__isset.error) return std::move(result.error);
    return CallError{CallError::Kind::Application, TApplicationException::MISSING_RESULT,
                     name + " failed: unknown result"};
  } catch (...) {
    return CallError::FromCurrentException();
  }
}

// The part every generated-client replacement shares: the two protocols and the sequence counter. The
// counter starts at 0 and is raised before each call, so a new client's first call carries 1; it is
// never rewound. One call at a time: the transport holds one request and one answer.
template <class E>
class ServiceClient {
 public:
  explicit ServiceClient(std::shared_ptr<TProtocol> protocol) : ServiceClient(protocol, protocol) {}
  ServiceClient(std::shared_ptr<TProtocol> input, std::shared_ptr<TProtocol> output)
      : input_(std::move(input)), output_(std::move(output)) {}
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  const std::shared_ptr<TProtocol>& InputProtocol() const { return input_; }
  const std::shared_ptr<TProtocol>& OutputProtocol() const { return output_; }
  // The sequence id of the last call written, 0 before the first.
  std::int32_t SequenceId() const { return seqid_.load(); }

  // Opens the input and output transports, each unless it reports open already.
  engine::Status OpenTransport(std::stop_token token = {}) {
    if (token.stop_requested()) return engine::Error{kCancelledMessage};
    try {
      for (auto* protocol : {input_.get(), output_.get()}) {
        auto transport = protocol->getTransport();
        if (!transport->isOpen()) transport->open();
      }
    } catch (...) {
      return engine::Error{CallError::FromCurrentException().ToString()};
    }
    return engine::Status::Ok();
  }

  // Closes both transports; later calls fail.
  engine::Status Close() {
    try {
      input_->getTransport()->close();
      if (output_->getTransport() != input_->getTransport()) output_->getTransport()->close();
    } catch (...) {
      return engine::Error{CallError::FromCurrentException().ToString()};
    }
    return engine::Status::Ok();
  }

 protected:
  template <class Result, class Args>
  CallOutcome<SuccessOf<Result>, E> Invoke(const std::string& name, const Args& args, std::stop_token token) {
    auto seqid = static_cast<std::int32_t>(static_cast<std::uint32_t>(seqid_.load()) + 1u);
    seqid_.store(seqid);
    if (token.stop_requested()) return Cancelled();
    Binding binding(*this, token);
    try {
      WriteCall(*output_, name, seqid, args);
    } catch (...) {
      return CallError::FromCurrentException();
    }
    if (token.stop_requested()) return Cancelled();
    return ReadReply<Result, E>(*input_, name);
  }

 private:
  static CallError Cancelled() {
    return {CallError::Kind::Transport, apache::thrift::transport::TTransportException::INTERRUPTED, kCancelledMessage};
  }

  // Hands the call's token to the transports that can observe it, for the length of one call.
  class Binding {
   public:
    Binding(ServiceClient& client, std::stop_token token) {
      Bind(client.input_->getTransport().get(), token);
      Bind(client.output_->getTransport().get(), token);
    }
    ~Binding() {
      for (auto* transport : bound_) {
        if (transport) transport->SetCancellation({});
      }
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    void Bind(TTransport* transport, const std::stop_token& token) {
      auto* cancellable = dynamic_cast<CancellableTransport*>(transport);
      if (!cancellable || cancellable == bound_[0]) return;
      cancellable->SetCancellation(token);
      bound_[bound_[0] ? 1 : 0] = cancellable;
    }
    CancellableTransport* bound_[2] = {nullptr, nullptr};
  };

  std::shared_ptr<TProtocol> input_;
  std::shared_ptr<TProtocol> output_;
  std::atomic<std::int32_t> seqid_{0};
};

}  // namespace backend::runtime
