/*
 * Keeps three login texts as separate entries in the engine's preferences, with a reader and a
 * writer over each key and no copy held here.
 */
#include "starlume_sdk/core/user_login_data.h"

#include "engine/prefs.h"

namespace starlume::core {
namespace {

// Asking HasKey first keeps an absent key apart from a stored empty text.
std::optional<std::string> Read(std::string_view key) {
  if (!engine::Prefs::HasKey(key)) return std::nullopt;
  return engine::Prefs::GetString(key);
}

}  // namespace

std::optional<std::string> UserLoginData::AuthToken() { return Read(AuthTokenKey); }
void UserLoginData::AuthToken(std::string_view value) { engine::Prefs::SetString(AuthTokenKey, value); }
std::optional<std::string> UserLoginData::DeviceToken() { return Read(DeviceTokenKey); }
void UserLoginData::DeviceToken(std::string_view value) { engine::Prefs::SetString(DeviceTokenKey, value); }
std::optional<std::string> UserLoginData::SlUserId() { return Read(SlUserIdKey); }
void UserLoginData::SlUserId(std::string_view value) { engine::Prefs::SetString(SlUserIdKey, value); }

}  // namespace starlume::core
