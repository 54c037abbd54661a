#pragma once

#include "engine/scene_instance.h"
#include "engine/world.h"

namespace game {

class GameC;

// What loads a level's content.
class ILevelProvider {
 public:
  virtual ~ILevelProvider() = default;
  virtual void LoadLevel(int number) = 0;
  virtual void Reload() = 0;
  virtual int LevelsCount() const = 0;
};

// Loads a level's content, through the level provider on its own object, whenever the case scene's
// controller starts a level.
class LevelsController : public engine::Component {
 public:
  // The first live one.
  static LevelsController* Instance();

  // The provider's level `levelNumber` modulo its count; nothing without a provider or levels.
  void LoadLevel(int levelNumber);
  void Reload();
  int LevelsCount() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  using Holder = engine::SceneInstance<LevelsController, engine::InstancePolicy::FirstWins>;

  ILevelProvider* levelProvider = nullptr;
  engine::Ref<GameC> subscribedTo_;
};

}  // namespace game
