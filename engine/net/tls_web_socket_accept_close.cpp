/*
 * Starts the opening and closing handshakes of a web socket, which must stay alive until `done`
 * runs.
 */
#include "engine/net/tls_streams.h"

namespace engine::net {

void AsyncAccept(TlsWebSocket& socket, const HttpRequest& upgrade, OnDone done) {
  socket.async_accept(upgrade, std::move(done));
}

void AsyncClose(TlsWebSocket& socket, const boost::beast::websocket::close_reason& reason, OnDone done) {
  socket.async_close(reason, std::move(done));
}

}  // namespace engine::net
