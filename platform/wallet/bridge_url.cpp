/*
 * Splits an https or wss address into host, port and path, keeping port 443 and path "/" where the
 * text gives none.
 */
#include "platform/wallet/bridge_url.h"

#include "engine/invariant.h"

namespace standin::wallet {

engine::Result<BridgeUrl> BridgeUrl::Parse(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("wss://")) {
    rest = url.substr(6);
  } else {
    return engine::Error{"the bridge address is not an https or wss address"};
  }
  BridgeUrl parsed;
  auto slash = rest.find('/');
  auto authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) parsed.path = std::string(rest.substr(slash));
  auto colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    auto port = engine::invariant::ParseInt(authority.substr(colon + 1));
    if (!port || *port <= 0 || *port > 65535) return engine::Error{"the bridge address has a bad port"};
    parsed.port = *port;
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return engine::Error{"the bridge address has no host"};
  parsed.host = std::string(authority);
  return parsed;
}

}  // namespace standin::wallet
