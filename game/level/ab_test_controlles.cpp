/*
 * Fetches the remote values, or the designer defaults, and converts one-based lists to zero-based
 * indexes. LoadAB fills the save and both switches before it raises InitCompleted, so listeners
 * and the callback find everything loaded.
 */
#include "game/level/ab_test_controlles.h"

#include <cstdint>

#include "engine/invariant.h"
#include "game/level/ab_test_helper.h"
#include "game/save/save_load_system.h"

namespace game {

std::vector<int> ABTestControlles::StringToList(std::string_view text) {
  std::vector<int> list;
  while (true) {
    auto comma = text.find(',');
    // With no comma left, the length is npos and the piece is the whole rest, so the last number
    // is read before the loop ends. For example, "3,x,0,8" gives 2 and 7: x does not parse, and 0
    // becomes -1.
    auto piece = text.substr(0, comma);
    if (auto number = engine::invariant::ParseInt(piece)) {
      // In 64 bits: the smallest 32-bit number less one must not wrap around.
      std::int64_t index = static_cast<std::int64_t>(*number) - 1;
      if (index >= 0) list.push_back(static_cast<int>(index));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return list;
}

std::vector<int> ABTestControlles::GetSequenceByKey(const std::string& key, const std::string& defaultValue) const {
  std::string text;
  ABTestHelper::TryGetString(key, text, defaultValue);
  return StringToList(text);
}

void ABTestControlles::LoadAB(std::function<void()> callback) {
  auto& game = SLS::Data().Game;
  game.LevelSequence = GetSequenceByKey(std::string(LEVEL_SEQUENCE), defaultSequence);
  game.SecretaryData.LevelToShowOffer =
      GetSequenceByKey(std::string(SECRETARY_OFFER_SEQUENCE), defaultSecretaryOfferSequence);
  bool noLose = defaultNoLose;
  ABTestHelper::TryGetBool(std::string(NO_LOSE), noLose, defaultNoLose);
  isInited_ = true;
  noLose_ = noLose;
  initCompleted_.Invoke();
  if (callback) callback();
}

}  // namespace game
