/*
 * Reduces an exception to a plain value of kind, type code and message, and turns that value into
 * log text. The exception's class decides the kind, and the kind later decides which name table
 * the code is looked up in.
 */
#include "backend/runtime/call_error.h"

#include <array>
#include <string_view>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "engine/invariant.h"

namespace backend::runtime {
namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TTransportException;

// In all three tables the position is the Thrift type code, so the order must follow Thrift's
// enums and a new name goes at its code's index.
constexpr std::array<std::string_view, 9> kTransportTypes = {"Unknown",       "NotOpen",       "TimedOut",
                                                             "EndOfFile",     "Interrupted",   "BadArgs",
                                                             "CorruptedData", "InternalError", "ClientDisconnect"};
constexpr std::array<std::string_view, 7> kProtocolTypes = {"Unknown",    "InvalidData",    "NegativeSize", "SizeLimit",
                                                            "BadVersion", "NotImplemented", "DepthLimit"};
constexpr std::array<std::string_view, 11> kApplicationTypes = {
    "Unknown",       "UnknownMethod", "InvalidMessageType", "WrongMethodName", "BadSequenceId",        "MissingResult",
    "InternalError", "ProtocolError", "InvalidTransform",   "InvalidProtocol", "UnsupportedClientType"};

template <std::size_t N>
std::string NameIn(const std::array<std::string_view, N>& names, int type) {
  // A code outside the table is shown as a number: in the application table 5 gives
  // "MissingResult" and 11 gives "11".
  if (type >= 0 && static_cast<std::size_t>(type) < N) return std::string(names[static_cast<std::size_t>(type)]);
  return engine::invariant::ToString(type);
}

}  // namespace

CallError CallError::FromException(const std::exception& error) {
  // The pointer form of dynamic_cast gives null on a mismatch, so each test falls through to the
  // next. The three classes are siblings, so their order does not matter.
  if (auto* e = dynamic_cast<const TTransportException*>(&error)) return {Kind::Transport, e->getType(), e->what()};
  if (auto* e = dynamic_cast<const TProtocolException*>(&error)) return {Kind::Protocol, e->getType(), e->what()};
  if (auto* e = dynamic_cast<const TApplicationException*>(&error)) return {Kind::Application, e->getType(), e->what()};
  return {Kind::Other, 0, error.what()};
}

CallError CallError::FromCurrentException() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type. Call
    // this only inside a catch block: with no exception in flight, a bare throw ends the program.
    throw;
  } catch (const std::exception& e) {
    return FromException(e);
  } catch (...) {
    // Reached by thrown values that do not derive from std::exception and so have no message to
    // take.
    return {Kind::Other, 0, "unknown error"};
  }
}

std::string CallError::KindName() const {
  switch (kind_) {
    case Kind::Transport: return "TTransportException";
    case Kind::Protocol: return "TProtocolException";
    case Kind::Application: return "TApplicationException";
    case Kind::Other: return "Exception";
  }
  return "Exception";
}

std::string CallError::TypeName() const {
  switch (kind_) {
    case Kind::Transport: return NameIn(kTransportTypes, type_);
    case Kind::Protocol: return NameIn(kProtocolTypes, type_);
    case Kind::Application: return NameIn(kApplicationTypes, type_);
    case Kind::Other: return {};
  }
  return {};
}

std::string CallError::ToString() const {
  // This kind has no type names, so the brackets are dropped: "Exception: unknown error".
  if (kind_ == Kind::Other) return KindName() + ": " + message_;
  return KindName() + "(" + TypeName() + "): " + message_;
}

}  // namespace backend::runtime
