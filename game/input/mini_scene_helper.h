#pragma once

#include <functional>
#include <vector>

#include "engine/world.h"

namespace game {

// A small cut-scene: its object is shown and hidden by bindings, and it parks the main camera on
// designer-placed camera positions.
class MiniSceneHelper : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> CameraPositions;

  void StartScene() { gameObject().SetActive(true); }
  void StopScene() { gameObject().SetActive(false); }
  // Parents the main camera to position `position` and moves it to that position's origin, with no
  // rotation, over `time` seconds (at once for 0 or less); then calls `callback` when given.
  void SetCamera(int position, float time, std::function<void()> callback = {});

 protected:
  void Start() override { StopScene(); }

 private:
  engine::Routine MoveCamera(engine::Ref<engine::GameObject> camera, float time, std::function<void()> callback);
};

}  // namespace game
