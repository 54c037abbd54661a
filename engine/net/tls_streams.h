#pragma once

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <cstddef>
#include <functional>

// TLS over TCP, HTTP and web sockets over it, with the asynchronous operations the program starts on
// them compiled once for type-erased completion handlers. Started with a handler of its own type, each
// operation would instantiate its whole chain of composed templates again in every file that starts it.
// Their bodies are spread over three files (tls_streams.cpp, tls_web_socket_messages.cpp,
// tls_web_socket_accept_close.cpp) of about the same weight, which compile side by side.
namespace engine::net {

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
using TlsWebSocket = boost::beast::websocket::stream<TlsStream>;
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

using OnDone = std::function<void(boost::system::error_code error)>;
using OnTransferred = std::function<void(boost::system::error_code error, std::size_t bytes)>;

void AsyncHandshake(TlsStream& stream, boost::asio::ssl::stream_base::handshake_type side, OnDone done);
void AsyncShutdown(TlsStream& stream, OnDone done);
void AsyncReadRequest(TlsStream& stream, boost::beast::flat_buffer& buffer, HttpRequest& request, OnTransferred done);
void AsyncWriteResponse(TlsStream& stream, HttpResponse& response, OnTransferred done);

// Answers the upgrade request read from the socket's stream.
void AsyncAccept(TlsWebSocket& socket, const HttpRequest& upgrade, OnDone done);
void AsyncRead(TlsWebSocket& socket, boost::beast::flat_buffer& buffer, OnTransferred done);
void AsyncWrite(TlsWebSocket& socket, boost::asio::const_buffer data, OnTransferred done);
void AsyncClose(TlsWebSocket& socket, const boost::beast::websocket::close_reason& reason, OnDone done);

}  // namespace engine::net
