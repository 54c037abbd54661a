/*
 * Converts between bytes and text by moving 24 bits at a time through one integer: three bytes on
 * one side, four characters of six bits on the other. Only the last group may be short, and '='
 * fills its missing places.
 */
#include "engine/base64.h"

namespace engine::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Encode(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The first byte takes the top of the 24 bits and missing bytes stay zero. The single byte
    // 0x4D splits into 19, 16, 0, 0 and becomes "TQ==".
    std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
    std::size_t left = bytes.size() - i;
    if (left > 1) chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (left > 2) chunk |= bytes[i + 2];
    text.push_back(kAlphabet[(chunk >> 18) & 63]);
    text.push_back(kAlphabet[(chunk >> 12) & 63]);
    text.push_back(left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=');
    text.push_back(left > 2 ? kAlphabet[chunk & 63] : '=');
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
  // Empty text passes this check and decodes to no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int padding = 0;
    std::uint32_t chunk = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      char c = text[i + j];
      int value = 0;
      if (c == '=' && last && j >= 2) {
        ++padding;
      } else {
        // Once padding starts, nothing else may follow in the group: "AB=C" is refused.
        if (padding > 0) return std::nullopt;
        value = ValueOf(c);
        if (value < 0) return std::nullopt;
      }
      chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
    // Each '=' stands for one byte less, so "TQ==" yields only the byte pushed above.
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(chunk));
  }
  return bytes;
}

}  // namespace engine::base64
