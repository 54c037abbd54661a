#pragma once

#include <string>
#include <string_view>

#include "engine/result.h"

namespace standin::wallet {

// A bridge address: "https://host[:port][/path]" or "wss://host[:port][/path]".
struct BridgeUrl {
  std::string host;
  int port = 443;
  std::string path = "/";

  static engine::Result<BridgeUrl> Parse(std::string_view url);
};

}  // namespace standin::wallet
