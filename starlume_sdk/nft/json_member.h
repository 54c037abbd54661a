#pragma once

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace starlume::nft {

// The member `name` of a JSON object, matched regardless of case, as the NFT records read their
// documents; null when there is none.
inline const nlohmann::json* Member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const auto& key = it.key();
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return &*it;
    }
  }
  return nullptr;
}

// A member's value as text: a text as itself, anything else as its JSON; empty when missing or null.
inline std::string MemberText(const nlohmann::json& object, std::string_view name) {
  const auto* value = Member(object, name);
  if (!value || value->is_null()) return {};
  return value->is_string() ? value->get<std::string>() : value->dump();
}

}  // namespace starlume::nft
