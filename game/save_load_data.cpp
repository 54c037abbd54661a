#include "game/save_load_data.h"

namespace game {

int GameData::GetLevelFromSequenceAt(int index) const {
  if (LevelSequence.empty()) return index;
  int size = static_cast<int>(LevelSequence.size());
  int at = index % size;
  if (at < 0) at += size;
  return LevelSequence[static_cast<std::size_t>(at)];
}

}  // namespace game

namespace engine::json {

Json Codec<game::GameData>::Write(const game::GameData& data) {
  Json object = Json::object();
  object["Level"] = ToJson(data.Level);
  object["LevelSequence"] = ToJson(data.LevelSequence);
  object["Coins"] = ToJson(data.Coins);
  object["TutorialShown"] = ToJson(data.TutorialShown);
  object["SecretaryData"] = ToJson(data.SecretaryData);
  object["LevelFromSequence"] = data.LevelFromSequence();
  return object;
}

bool Codec<game::GameData>::Read(const Json& j, game::GameData& out, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  game::GameData data = out;
  auto member = [&](const char* name, auto& value) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    if (engine::json::Read(*it, value, error)) return true;
    error = std::string("member '") + name + "': " + error;
    return false;
  };
  if (!member("Level", data.Level) || !member("LevelSequence", data.LevelSequence) || !member("Coins", data.Coins) ||
      !member("TutorialShown", data.TutorialShown) || !member("SecretaryData", data.SecretaryData)) {
    return false;
  }
  out = data;
  return true;
}

}  // namespace engine::json
