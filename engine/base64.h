#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::base64 {

// Standard Base64 (RFC 4648 alphabet, '=' padding).
std::string Encode(const std::vector<std::uint8_t>& bytes);
// No value when the text is not padded standard Base64.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace engine::base64
