#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "game/core/scene_singletons.h"
#include "game/level/level_asset.h"

namespace game {

// The designer-ordered list of case assets by resource path.
struct LevelAssetList {
  std::vector<std::string> levelAsset;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("levelAsset", &LevelAssetList::levelAsset));
  }
};

// Loads the assets a list at `path` names, in order, into `out` through `load`; a list that cannot be read,
// and each asset that cannot be used, is an error line starting with `owner`.
template <class Asset, class Load>
void LoadAssetList(std::string_view owner, std::string_view what, std::string_view path, Load load,
                   std::vector<Asset>& out) {
  auto list = engine::Resources::Load<LevelAssetList>(path);
  if (!list) {
    engine::Log::Error(std::string(owner) + ": the " + std::string(what) + " list cannot be read: " + list.error());
    return;
  }
  for (const auto& assetPath : (*list)->levelAsset) {
    auto asset = load(assetPath);
    if (!asset) {
      engine::Log::Error(std::string(owner) + ": left out " + asset.error());
      continue;
    }
    out.push_back(*asset);
  }
}

// The case assets (position = case index) and the case of a progress value.
class LevelAssetHolder : public SceneSingletons<LevelAssetHolder> {
 public:
  std::vector<std::shared_ptr<const LevelAsset>> levelAsset;

  using CaseLoader = engine::Result<std::shared_ptr<const LevelAsset>> (*)(std::string_view path);

  // Loads the cases the list asset at `path` names, in order, each through `load`. A case that cannot be
  // used is left out with an error line naming it.
  void LoadLevelAssets(std::string_view path, CaseLoader load = &LevelAsset::Load);

  // The case of the current progress; none while the holder is empty.
  std::shared_ptr<const LevelAsset> ReturnCurrentAsset() const;
  // The case of progress value `index`; none while the holder is empty.
  std::shared_ptr<const LevelAsset> GetLevelAsset(int index) const;
  int LevelAssetsCount() const { return static_cast<int>(levelAsset.size()); }

 protected:
  void Awake() override;

 private:
  std::shared_ptr<const LevelAsset> AtCaseIndex(int caseIndex) const;
};

}  // namespace game
