/*
 * Maps progress to a case index, wrapping around the level sequence, and adds the mapped index to
 * the saved JSON.
 */
#include "game/save/save_load_data.h"

#include "engine/saturating.h"

namespace game {

int GameData::OneBasedCase() const { return engine::SaturatingAdd(LevelFromSequence(), 1); }

int GameData::GetLevelFromSequenceAt(int index) const {
  if (LevelSequence.empty()) return index;
  // With the sequence {4, 2, 7}, index 3 wraps to position 0 and gives 4.
  return LevelSequence[static_cast<std::size_t>(engine::Modulo(index, static_cast<int>(LevelSequence.size())))];
}

}  // namespace game

namespace engine::json {

Json Codec<game::GameData>::Write(const game::GameData& data) {
  Json object = WriteRecord(data);
  object["LevelFromSequence"] = data.LevelFromSequence();
  return object;
}

bool Codec<game::GameData>::Read(const Json& j, game::GameData& out, std::string& error) {
  return ReadRecord(j, out, error);
}

}  // namespace engine::json
