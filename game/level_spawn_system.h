#pragma once

#include <functional>
#include <memory>

#include "engine/math.h"
#include "game/level_asset.h"
#include "game/scene_singletons.h"

namespace game {

class LevelSpawnSystem;

// The litigants' animation driver: a plain object the spawn system makes for itself. It registers on the
// event bus when initialised and leaves it when told to.
class ICharacterAnimationSystem {
 public:
  virtual ~ICharacterAnimationSystem() = default;
  virtual void Init() = 0;
  virtual void DeInit() = 0;
};

// Puts the current case's two litigants in place when the case scene starts, and places the final
// effects at them when the verdict falls.
class LevelSpawnSystem : public SceneSingletons<LevelSpawnSystem> {
 public:
  // Makes the animation driver for a spawn system; none is made while it is empty.
  using AnimationSystemFactory = std::function<std::unique_ptr<ICharacterAnimationSystem>(LevelSpawnSystem&)>;
  static inline AnimationSystemFactory MakeCharacterAnimationSystem;

  // Designer settings.
  engine::Ref<engine::GameObject> firstCharacterSpawnPoint;
  engine::Ref<engine::GameObject> secondCharacterSpawnPoint;
  engine::Vector3 characterRotation;

  const std::shared_ptr<const LevelAsset>& levelAsset() const { return levelAsset_; }
  engine::GameObject* Character_1() const { return character_1.Get(); }
  engine::GameObject* Character_2() const { return character_2.Get(); }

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
  std::unique_ptr<ICharacterAnimationSystem> characterAnimationSystem;
};

}  // namespace game
