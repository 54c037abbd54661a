#pragma once

#include "engine/world.h"

namespace game {

// Keeps its object across scene loads.
class DontDestroy : public engine::Component {
 protected:
  void Awake() override;
};

// Each time it is enabled, schedules the destruction of its object `sec` seconds of game time later.
class AutoDestroy : public engine::Component {
 public:
  float sec = 1;

 protected:
  void OnEnable() override;
};

}  // namespace game
