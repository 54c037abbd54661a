#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <thrift/protocol/TBinaryProtocol.h>

namespace backend::runtime {

// The binary protocol with the type bytes of every header checked before they are taken as Thrift
// types: a malformed answer that carries a type byte no type has fails as invalid data, where the
// plain protocol would hold a value its enum cannot. A message type other than Call, Exception and
// Oneway reads as Reply, which is how a reply is read whatever its type byte says. Texts are taken from
// the bytes the transport holds: it is meant for transports that hold the whole message (the HTTP
// transport, memory buffers), where a length beyond the bytes left is a short message, found before
// any room is made for it.
class WireProtocol : public apache::thrift::protocol::TBinaryProtocol {
 public:
  WireProtocol(std::shared_ptr<apache::thrift::transport::TTransport> transport, int32_t stringLimit,
               int32_t containerLimit, bool strictRead, bool strictWrite)
      : apache::thrift::protocol::TBinaryProtocol(std::move(transport), stringLimit, containerLimit, strictRead,
                                                  strictWrite) {}

  uint32_t readMessageBegin_virt(std::string& name, apache::thrift::protocol::TMessageType& messageType,
                                 int32_t& seqid) override;
  uint32_t readFieldBegin_virt(std::string& name, apache::thrift::protocol::TType& fieldType,
                               int16_t& fieldId) override;
  uint32_t readMapBegin_virt(apache::thrift::protocol::TType& keyType, apache::thrift::protocol::TType& valType,
                             uint32_t& size) override;
  uint32_t readListBegin_virt(apache::thrift::protocol::TType& elemType, uint32_t& size) override;
  uint32_t readSetBegin_virt(apache::thrift::protocol::TType& elemType, uint32_t& size) override;
  uint32_t readString_virt(std::string& str) override;
  uint32_t readBinary_virt(std::string& str) override;
  // Skips through the checked readers above (the base skips through its own).
  uint32_t skip_virt(apache::thrift::protocol::TType type) override;

 private:
  uint32_t ReadSize(uint32_t& size);
  template <class Header>
  uint32_t ReadElements(apache::thrift::protocol::TType& elemType, uint32_t& size);
  uint32_t ReadText(std::string& str, int32_t size);
};

}  // namespace backend::runtime
