/*
 * Starts web socket reads and writes. The socket, buffer and written bytes must stay valid until
 * `done` runs.
 */
#include "engine/net/tls_streams.h"

namespace engine::net {

void AsyncRead(TlsWebSocket& socket, boost::beast::flat_buffer& buffer, OnTransferred done) {
  socket.async_read(buffer, std::move(done));
}

void AsyncWrite(TlsWebSocket& socket, boost::asio::const_buffer data, OnTransferred done) {
  socket.async_write(data, std::move(done));
}

}  // namespace engine::net
