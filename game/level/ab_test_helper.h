#pragma once

#include <string>

namespace game {

// The game's typed reader of remote values: the A/B module's value when it has one of that type for the
// key, else the given default.
class ABTestHelper {
 public:
  // True when the value came from the A/B module.
  static bool TryGetBool(const std::string& key, bool& value, bool defaultValue);
  static bool TryGetString(const std::string& key, std::string& value, const std::string& defaultValue);
};

}  // namespace game
