/*
 * Holds the loaded cases and turns a progress value into one, using the save's level sequence and
 * then wrapping by the number of cases.
 */
#include "game/level/level_asset_holder.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "game/save/save_load_system.h"

namespace game {

void LevelAssetHolder::Awake() {
  SceneSingletons::Awake();
  if (levelAsset.empty()) engine::Log::Error("LevelAssetHolder: there is no case to play");
}

void LevelAssetHolder::LoadLevelAssets(std::string_view path, CaseLoader load) {
  // A left-out case shifts later ones: if the second of three fails, the third gets index 1.
  LoadAssetList("LevelAssetHolder", "case", path, load, levelAsset);
}

std::shared_ptr<const LevelAsset> LevelAssetHolder::AtCaseIndex(int caseIndex) const {
  if (levelAsset.empty()) return nullptr;
  // With 5 cases, index 7 gives case 2.
  return levelAsset[static_cast<std::size_t>(engine::Modulo(caseIndex, LevelAssetsCount()))];
}

std::shared_ptr<const LevelAsset> LevelAssetHolder::ReturnCurrentAsset() const {
  return AtCaseIndex(SLS::Data().Game.LevelFromSequence());
}

std::shared_ptr<const LevelAsset> LevelAssetHolder::GetLevelAsset(int index) const {
  return AtCaseIndex(SLS::Data().Game.GetLevelFromSequenceAt(index));
}

}  // namespace game
