/*
 * Turns int arrays into tagged, Base64 encoded byte strings for the preferences store and back, so
 * both directions must agree on one byte layout.
 */
#include "game/save/array_prefs.h"

#include <cstdint>
#include <string>

#include "engine/base64.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace game {
namespace {

constexpr std::uint8_t kIntArray = 1;

}  // namespace

void ArrayPrefs::SetIntArray(std::string_view key, const std::vector<int>& values) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(1 + values.size() * 4);
  bytes.push_back(kIntArray);
  for (int value : values) {
    // Shifting an unsigned copy keeps negative numbers well defined: 258 becomes the bytes 2, 1,
    // 0, 0, and -1 becomes four bytes of 255.
    auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  engine::Prefs::SetString(key, engine::base64::Encode(bytes));
}

std::vector<int> ArrayPrefs::GetIntArray(std::string_view key) {
  if (!engine::Prefs::HasKey(key)) return {};
  auto bytes = engine::base64::Decode(engine::Prefs::GetString(key));
  // An empty array is the type byte alone, so a length of 1 passes. Failed decoding is tested
  // first, since the later tests read through the result.
  if (!bytes || bytes->empty() || (*bytes)[0] != kIntArray || (bytes->size() - 1) % 4 != 0) {
    engine::Log::Error("ArrayPrefs: \"" + std::string(key) + "\" does not hold an int array; reading it as empty");
    return {};
  }
  std::vector<int> values;
  values.reserve((bytes->size() - 1) / 4);
  for (std::size_t i = 1; i < bytes->size(); i += 4) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>((*bytes)[i + b]) << (8 * b);
    values.push_back(static_cast<int>(bits));
  }
  return values;
}

}  // namespace game
