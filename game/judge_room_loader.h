#pragma once

#include "engine/event.h"
#include "engine/world.h"

namespace game {

// The judge room's start until the room itself is built: once the A/B module has started (at once
// without one) it loads the remote values and opens the case scene.
class JudgeRoomLoader : public engine::Component {
 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Continue();

  std::weak_ptr<void> abModule_;
  engine::Event<>* initCompleted_ = nullptr;
  engine::EventToken token_;
};

}  // namespace game
