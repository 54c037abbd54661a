/*
 * Reads the headers and texts of Thrift's binary protocol, checking each type byte and size before
 * it is used. Type bytes pass through `ValueType` or `MessageType`, container counts through
 * `ReadSize`, and texts through `ReadText`, which copies straight out of the transport's buffer.
 * The readers return the number of bytes they took, summed from the smaller reads they are made
 * of. Bad input ends in an exception, with part of the message already consumed.
 */
#include "backend/runtime/wire_protocol.h"

#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

namespace backend::runtime {
namespace {

using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;

// The value types the binary protocol can carry (and skip).
TType ValueType(int8_t code) {
  // The stop code is not among the values, so a collection cannot claim it as its element type;
  // `readFieldBegin_virt` handles it before coming here.
  switch (code) {
    case apache::thrift::protocol::T_BOOL:
    case apache::thrift::protocol::T_BYTE:
    case apache::thrift::protocol::T_DOUBLE:
    case apache::thrift::protocol::T_I16:
    case apache::thrift::protocol::T_I32:
    case apache::thrift::protocol::T_I64:
    case apache::thrift::protocol::T_STRING:
    case apache::thrift::protocol::T_STRUCT:
    case apache::thrift::protocol::T_MAP:
    case apache::thrift::protocol::T_SET:
    case apache::thrift::protocol::T_LIST: return static_cast<TType>(code);
    default: throw TProtocolException(TProtocolException::INVALID_DATA, "Unknown data type " + std::to_string(code));
  }
}

TMessageType MessageType(int code) {
  switch (code) {
    case apache::thrift::protocol::T_CALL:
    case apache::thrift::protocol::T_EXCEPTION:
    case apache::thrift::protocol::T_ONEWAY: return static_cast<TMessageType>(code);
    default: return apache::thrift::protocol::T_REPLY;
  }
}

}  // namespace

uint32_t WireProtocol::readMessageBegin_virt(std::string& name, TMessageType& messageType, int32_t& seqid) {
  uint32_t result = 0;
  int32_t size = 0;
  result += readI32(size);
  int type = 0;
  // The sign of the first word tells the two header forms apart. 0x80010003 is negative, carries
  // version 1 in its upper half and type 3, an exception, in its low byte; a word of zero or more
  // is the name's length in the older form without a version.
  if (size < 0) {
    if ((size & VERSION_MASK) != VERSION_1) {
      throw TProtocolException(TProtocolException::BAD_VERSION, "Bad version identifier");
    }
    type = size & 0xff;
    result += readString_virt(name);
  } else {
    if (strict_read_) {
      throw TProtocolException(TProtocolException::BAD_VERSION,
                               "No version identifier... old protocol client in strict mode?");
    }
    int8_t code = 0;
    // The length has already been read as the first word, so the name is read without another
    // length in front. In this form the type byte follows the name.
    result += ReadText(name, size);
    result += readByte(code);
    type = code;
  }
  result += readI32(seqid);
  messageType = MessageType(type);
  return result;
}

uint32_t WireProtocol::ReadText(std::string& str, int32_t size) {
  if (size < 0) throw TProtocolException(TProtocolException::NEGATIVE_SIZE);
  // A limit of zero or less means no limit.
  if (string_limit_ > 0 && size > string_limit_) throw TProtocolException(TProtocolException::SIZE_LIMIT);
  // Clears what the caller's string held before, and asks the transport for nothing.
  if (size == 0) {
    str.clear();
    return 0;
  }
  auto want = static_cast<uint32_t>(size);
  // Borrowing does not advance the transport, and it may raise `want` to all it has on hand. The
  // copy and the consume therefore go by `size`, and the copy comes first, while the borrowed
  // bytes are still valid.
  const uint8_t* bytes = trans_->borrow(nullptr, &want);
  if (!bytes) {
    throw apache::thrift::transport::TTransportException(apache::thrift::transport::TTransportException::END_OF_FILE,
                                                         "No more data to read.");
  }
  str.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  trans_->consume(static_cast<uint32_t>(size));
  return static_cast<uint32_t>(size);
}

uint32_t WireProtocol::readString_virt(std::string& str) {
  int32_t size = 0;
  uint32_t result = readI32(size);
  return result + ReadText(str, size);
}

uint32_t WireProtocol::readBinary_virt(std::string& str) { return readString_virt(str); }

// The binary form carries no field names, so the name argument is left untouched.
uint32_t WireProtocol::readFieldBegin_virt(std::string&, TType& fieldType, int16_t& fieldId) {
  int8_t code = 0;
  uint32_t result = readByte(code);
  // A stop is a single byte with no field id behind it; reading one would swallow two bytes of
  // whatever comes next.
  if (code == apache::thrift::protocol::T_STOP) {
    fieldType = apache::thrift::protocol::T_STOP;
    fieldId = 0;
    return result;
  }
  fieldType = ValueType(code);
  result += readI16(fieldId);
  return result;
}

// Reads a collection's count. The sign is checked before the conversion, since -1 would otherwise
// turn into 4294967295 elements.
uint32_t WireProtocol::ReadSize(uint32_t& size) {
  int32_t count = 0;
  uint32_t result = readI32(count);
  if (count < 0) throw TProtocolException(TProtocolException::NEGATIVE_SIZE);
  if (container_limit_ && count > container_limit_) throw TProtocolException(TProtocolException::SIZE_LIMIT);
  size = static_cast<uint32_t>(count);
  return result;
}

uint32_t WireProtocol::readMapBegin_virt(TType& keyType, TType& valType, uint32_t& size) {
  int8_t key = 0;
  int8_t value = 0;
  uint32_t result = readByte(key);
  result += readByte(value);
  keyType = ValueType(key);
  valType = ValueType(value);
  result += ReadSize(size);
  apache::thrift::protocol::TMap map(keyType, valType, size);
  // Refuses a count whose elements, even at their smallest, could not fit in what remains of the
  // message, before the caller makes room for them.
  checkReadBytesAvailable(map);
  return result;
}

// Lists and sets share one layout, a type byte and then a count; `Header` only picks the Thrift
// type that the size check is made with.
template <class Header>
uint32_t WireProtocol::ReadElements(TType& elemType, uint32_t& size) {
  int8_t element = 0;
  uint32_t result = readByte(element);
  elemType = ValueType(element);
  result += ReadSize(size);
  Header header(elemType, size);
  checkReadBytesAvailable(header);
  return result;
}

uint32_t WireProtocol::readListBegin_virt(TType& elemType, uint32_t& size) {
  return ReadElements<apache::thrift::protocol::TList>(elemType, size);
}

uint32_t WireProtocol::readSetBegin_virt(TType& elemType, uint32_t& size) {
  return ReadElements<apache::thrift::protocol::TSet>(elemType, size);
}

uint32_t WireProtocol::skip_virt(TType type) {
  // Through the base type the helper makes virtual calls, which come back to the overrides here,
  // nested values included.
  return apache::thrift::protocol::skip(static_cast<apache::thrift::protocol::TProtocol&>(*this), type);
}

}  // namespace backend::runtime
