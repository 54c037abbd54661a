#pragma once

#include <vector>

#include "engine/world.h"
#include "game/core/scene_singletons.h"

namespace game {

// A scene component that receives one shared per-frame call from `UpdateSystem`. It registers on its
// first frame; subclasses that override Start call this one.
class IUpdatable : public engine::Component {
 public:
  virtual void OnUpdate(float /*deltaTime*/) {}

 protected:
  void Start() override;
};

// Calls OnUpdate(deltaTime) on every registered object each frame, in registration order. An object that
// is destroyed without leaving the list is dropped rather than called after its death.
class UpdateSystem : public SceneSingletons<UpdateSystem> {
 public:
  void SubscribeToUpdate(IUpdatable* updatable);
  void DeSubscribeToUpdate(IUpdatable* updatable);

 protected:
  void Update() override;

 private:
  std::vector<engine::Ref<IUpdatable>> _objectsToUpdate;
};

}  // namespace game
