/*
 * Loads a case and prepares it for use: reads it, rejects it without an answer stage, renumbers
 * the stages and records its path.
 */
#include "game/level/level_asset.h"

namespace game {

void LevelAsset::RestoreStageNumbers() {
  for (std::size_t i = 0; i < DialogsTextSetting.size(); ++i) DialogsTextSetting[i].StageIndex = static_cast<int>(i);
  for (std::size_t i = 0; i < DialogButtonSetting.size(); ++i) DialogButtonSetting[i].ButtonStage = static_cast<int>(i);
}

engine::Result<std::shared_ptr<const LevelAsset>> LevelAsset::Load(std::string_view path) {
  auto asset = ReadGameAsset<LevelAsset>("case", path);
  if (!asset) return engine::Error{asset.error()};
  if ((*asset)->DialogButtonSetting.empty())
    return engine::Error{"case " + std::string(path) + ": it has no answer stage"};
  (*asset)->RestoreStageNumbers();
  (*asset)->name = std::string(path);
  // The pointer turns const here, so numbering and naming have to come first.
  return std::shared_ptr<const LevelAsset>(std::move(*asset));
}

}  // namespace game
