#include "backend/runtime/service_client.h"

#include <thrift/protocol/TBinaryProtocol.h>

namespace backend::runtime {

std::shared_ptr<TProtocol> MakeBinaryProtocol(std::shared_ptr<TTransport> transport) {
  return std::make_shared<apache::thrift::protocol::TBinaryProtocol>(std::move(transport), kMaxTextBytes,
                                                                      kMaxContainerEntries, /*strict_read=*/false,
                                                                      /*strict_write=*/true);
}

}  // namespace backend::runtime
