#pragma once

#include <string_view>

namespace starlume::core {

class StarlumeVersion {
 public:
  // The SDK's version: the login sends it and the analytics report it.
  static constexpr std::string_view STARLUME_VERSION = "0.1.2";
};

}  // namespace starlume::core
