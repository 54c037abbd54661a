/*
 * Picks the case index for a progress number from the repeating level sequence and writes that
 * index beside the saved fields.
 */
#include "game/save_load_data.h"

namespace game {

int GameData::GetLevelFromSequenceAt(int index) const {
  if (LevelSequence.empty()) return index;
  int size = static_cast<int>(LevelSequence.size());
  int at = index % size;
  // The remainder keeps the sign of index: -1 with 3 entries gives -1, moved here to 2, the last
  // entry.
  if (at < 0) at += size;
  return LevelSequence[static_cast<std::size_t>(at)];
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
