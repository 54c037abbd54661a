/*
 * Loads a case from its JSON resource and hands it out as a shared read-only asset, or returns an
 * error with the path and reason. Stage numbers are restored only once parsing and the
 * answer-stage check have passed.
 */
#include "game/level_asset.h"

#include "engine/resources.h"

namespace game {

// Position is the stage number: whatever the JSON gave, the third entry of either list gets 2.
void LevelAsset::RestoreStageNumbers() {
  for (std::size_t i = 0; i < DialogsTextSetting.size(); ++i) DialogsTextSetting[i].StageIndex = static_cast<int>(i);
  for (std::size_t i = 0; i < DialogButtonSetting.size(); ++i) DialogButtonSetting[i].ButtonStage = static_cast<int>(i);
}

engine::Result<std::shared_ptr<const LevelAsset>> LevelAsset::Load(std::string_view path) {
  auto fail = [path](const std::string& reason) { return engine::Error{"case " + std::string(path) + ": " + reason}; };
  if (!engine::Resources::Exists(path)) return fail("no such asset");
  auto json = engine::Resources::LoadJson(path);
  if (!json) {
    // The reader's message names the path already.
    auto reason = json.error();
    auto named = "resource " + std::string(path) + ": ";
    // Drops the reader's own prefix so the path appears once: "resource A: bad" ends up as "case
    // A: bad".
    return fail(reason.rfind(named, 0) == 0 ? reason.substr(named.size()) : reason);
  }
  auto asset = std::make_shared<LevelAsset>();
  if (auto status = engine::json::FromJson(*json, *asset); !status) return fail(status.error());
  if (asset->DialogButtonSetting.empty()) return fail("it has no answer stage");
  asset->RestoreStageNumbers();
  asset->name = std::string(path);
  return std::shared_ptr<const LevelAsset>(std::move(asset));
}

}  // namespace game
