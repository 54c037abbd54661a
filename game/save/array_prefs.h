#pragma once

#include <string_view>
#include <vector>

namespace game {

// Int arrays in the preferences store, as text: Base64 of one type byte 1 followed by each element as
// 4 bytes, least significant first.
class ArrayPrefs {
 public:
  static void SetIntArray(std::string_view key, const std::vector<int>& values);
  // Empty when the key is missing; also empty, with an error in the log, when its text is not such an
  // array.
  static std::vector<int> GetIntArray(std::string_view key);
};

}  // namespace game
