// Boost.Asio with its TLS part and Boost.Beast, compiled once for the whole program. Their users link
// engine_net, whose public definitions make the library headers declare what is compiled here instead
// of compiling it again in every translation unit that includes them.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
