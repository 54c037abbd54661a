#pragma once

#include <functional>
#include <memory>

#include "engine/math.h"
#include "game/core/scene_singletons.h"
#include "game/level/level_asset.h"

namespace game {

class CharacterAnimationSystem;

// Puts the current case's two litigants in place when the case scene starts, and places the final
// effects at them when the verdict falls. It owns the litigants' animation driver.
class LevelSpawnSystem : public SceneSingletons<LevelSpawnSystem> {
 public:
  LevelSpawnSystem();
  ~LevelSpawnSystem() override;

  // Designer settings.
  engine::Ref<engine::GameObject> firstCharacterSpawnPoint;
  engine::Ref<engine::GameObject> secondCharacterSpawnPoint;
  engine::Vector3 characterRotation;

  const std::shared_ptr<const LevelAsset>& levelAsset() const { return levelAsset_; }
  engine::GameObject* Character_1() const { return character_1.Get(); }
  engine::GameObject* Character_2() const { return character_2.Get(); }
  CharacterAnimationSystem* characterAnimation() const { return characterAnimationSystem.get(); }

  // The final effects: the win effect at the first litigant when `mustWinFirst`, else at the second.
  void FinalVFXSpawn(bool islevelWin, bool mustWinFirst);
  void BothLoseVFXSpawn();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Vector3 FirstPosition() const;
  engine::Vector3 SecondPosition() const;
  engine::GameObject* Spawn(const std::string& templatePath, const engine::Ref<engine::GameObject>& point);

  std::shared_ptr<const LevelAsset> levelAsset_;
  engine::Ref<engine::GameObject> character_1;
  engine::Ref<engine::GameObject> character_2;
  std::unique_ptr<CharacterAnimationSystem> characterAnimationSystem;
};

}  // namespace game
