#pragma once

#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace backend::runtime {

// Why a call failed, when the failure is not the service's own declared error: the transport (HTTP,
// time-out, cancellation, a short answer), the protocol (malformed bytes) or an application exception
// (an Exception reply, or a result that carries neither a value nor an error).
class CallError {
 public:
  enum class Kind { Transport, Protocol, Application, Other };

  CallError(Kind kind, int type, std::string message) : kind_(kind), type_(type), message_(std::move(message)) {}

  // The error the exception in flight stands for; rethrows nothing.
  static CallError FromCurrentException();
  static CallError FromException(const std::exception& error);

  Kind kind() const { return kind_; }
  // The Thrift type code within the kind (for example `TApplicationException::MISSING_RESULT`).
  int type() const { return type_; }
  const std::string& message() const { return message_; }

  // "TTransportException", "TProtocolException", "TApplicationException" or "Exception".
  std::string KindName() const;
  // The name of the type code within the kind, such as "MissingResult" or "EndOfFile".
  std::string TypeName() const;
  // The text form quoted in failure lines: "TApplicationException(MissingResult): login failed: unknown result".
  std::string ToString() const;

  bool operator==(const CallError&) const = default;

 private:
  Kind kind_;
  int type_;
  std::string message_;
};

// The outcome of one call: the call's value, the service's declared error (`KeltoError`,
// `ServiceError`), or any other failure. Calls never throw; every failure is one of the two errors.
template <class T, class E>
class [[nodiscard]] CallOutcome {
 public:
  CallOutcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  CallOutcome(E serviceError) : state_(std::in_place_index<1>, std::move(serviceError)) {}
  CallOutcome(CallError error) : state_(std::in_place_index<2>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  // The declared error, or null.
  const E* serviceError() const { return std::get_if<1>(&state_); }
  // Any other failure, or null.
  const CallError* error() const { return std::get_if<2>(&state_); }

 private:
  std::variant<T, E, CallError> state_;
};

}  // namespace backend::runtime
