/*
 * Looks up a remote value by key, treating a missing hub, a missing module and a missing key
 * alike. The output is written on both paths, so callers may ignore the result unless they need
 * the source.
 */
#include "game/level/ab_test_helper.h"

#include "sdk/core/plix_game_manager.h"

namespace game {
namespace {

std::shared_ptr<plix::core::IABTestingManager> ABModule() {
  auto* hub = plix::core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

}  // namespace

bool ABTestHelper::TryGetBool(const std::string& key, bool& value, bool defaultValue) {
  if (auto ab = ABModule(); ab && ab->HasBool(key)) {
    value = ab->GetBool(key);
    return true;
  }
  value = defaultValue;
  return false;
}

bool ABTestHelper::TryGetString(const std::string& key, std::string& value, const std::string& defaultValue) {
  if (auto ab = ABModule(); ab && ab->HasString(key)) {
    value = ab->GetString(key);
    return true;
  }
  value = defaultValue;
  return false;
}

}  // namespace game
