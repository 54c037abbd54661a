#pragma once

#include "game/core/scene_singletons.h"

namespace game {

// A scene switch for a button.
class LevelLoadSystem : public SceneSingletons<LevelLoadSystem> {
 public:
  static constexpr int CaseSceneBuildIndex = 1;

  // Replaces the open scenes by the case scene (build index 1, whatever the name says).
  void LoadBonusScene();
};

}  // namespace game
