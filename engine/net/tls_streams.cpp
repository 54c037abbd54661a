/*
 * Forwards TLS and HTTP operations to Boost with type-erased handlers. The calls return without
 * waiting, so the stream, buffer and message passed by reference must stay alive until `done`
 * runs.
 */
#include "engine/net/tls_streams.h"

namespace engine::net {

void AsyncHandshake(TlsStream& stream, boost::asio::ssl::stream_base::handshake_type side, OnDone done) {
  stream.async_handshake(side, std::move(done));
}

void AsyncShutdown(TlsStream& stream, OnDone done) { stream.async_shutdown(std::move(done)); }

void AsyncReadRequest(TlsStream& stream, boost::beast::flat_buffer& buffer, HttpRequest& request, OnTransferred done) {
  boost::beast::http::async_read(stream, buffer, request, std::move(done));
}

void AsyncWriteResponse(TlsStream& stream, HttpResponse& response, OnTransferred done) {
  boost::beast::http::async_write(stream, response, std::move(done));
}

}  // namespace engine::net
