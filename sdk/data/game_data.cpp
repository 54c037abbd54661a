/*
 * Parses a stored text and lets the caller's reader fill the record, turning either failure into
 * one logged line and false.
 */
#include "sdk/data/game_data.h"

#include <fmt/format.h>

#include "engine/log.h"

namespace plix::data {

bool ReadStoredRecord(std::string_view key, const std::string& text,
                      const std::function<engine::Status(const engine::json::Json&)>& read) {
  auto parsed = engine::json::Parse(text);
  std::string reason;
  if (!parsed) {
    reason = "it is not JSON";
  } else if (auto status = read(*parsed); !status) {
    // The reader runs only on text that parsed, and its own error becomes the reason.
    reason = status.error();
  } else {
    return true;
  }
  engine::Log::Error(
      fmt::format("[DATA] The stored record \"{}\" cannot be read ({}); it is treated as missing.", key, reason));
  return false;
}

}  // namespace plix::data
