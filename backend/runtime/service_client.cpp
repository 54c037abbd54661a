/*
 * Builds a WireProtocol with the header's limits over the given transport; ServiceClient's
 * one-protocol constructor can use it for both reading and writing.
 */
#include "backend/runtime/service_client.h"

#include "backend/runtime/wire_protocol.h"

namespace backend::runtime {

std::shared_ptr<TProtocol> MakeBinaryProtocol(std::shared_ptr<TTransport> transport) {
  return std::make_shared<WireProtocol>(std::move(transport), kMaxTextBytes, kMaxContainerEntries,
                                        /*strict_read=*/false,
                                        /*strict_write=*/true);
}

}  // namespace backend::runtime
