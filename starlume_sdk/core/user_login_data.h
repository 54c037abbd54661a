#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace starlume::core {

// The web3 SDK's login record in the preferences store: the tokens and the platform user id that the SL
// login answers with. Every read goes to the store. The tokens are secrets: only the login request
// carries them.
class UserLoginData {
 public:
  static constexpr std::string_view AuthTokenKey = "save-key-auth-token";
  static constexpr std::string_view DeviceTokenKey = "save-key-device-token";
  static constexpr std::string_view SlUserIdKey = "save-key-sl-user-id";

  // The stored text; none when the key is absent.
  static std::optional<std::string> AuthToken();
  static void AuthToken(std::string_view value);
  static std::optional<std::string> DeviceToken();
  static void DeviceToken(std::string_view value);
  static std::optional<std::string> SlUserId();
  static void SlUserId(std::string_view value);
};

}  // namespace starlume::core
