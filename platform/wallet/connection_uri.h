#pragma once

#include <string>
#include <string_view>

#include "engine/result.h"

// The WalletConnect v1 connection URI (EIP-1328): "wc:" topic "@" version "?bridge=" URL-encoded
// bridge URL "&key=" session key in hexadecimal. It carries the session's symmetric key: it is handed
// to the wallet app and never written anywhere.
namespace standin::wallet {

struct ConnectionUri {
  std::string topic;
  int version = 1;
  std::string bridge;
  std::string keyHex;

  std::string Format() const;
  // The link that brings the wallet app forward without the session's details: "wc:" and the topic.
  std::string WithoutParameters() const { return "wc:" + topic; }
  // A "wc:" URI with a topic, a version, a bridge and a key; anything else is an error value that
  // does not repeat the text.
  static engine::Result<ConnectionUri> Parse(std::string_view text);
};

// Percent-encoding of everything but the unreserved characters (RFC 3986).
std::string UrlEncode(std::string_view text);
engine::Result<std::string> UrlDecode(std::string_view text);

}  // namespace standin::wallet
