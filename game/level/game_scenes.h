#pragma once

#include "engine/world.h"

namespace game {

// The game's scenes by build index.
struct GameScenes {
  static constexpr int JudgeRoom = 0;
  static constexpr int Case = 1;
  static constexpr int Bonus = 2;
};

// Registers the game's templates and its scenes: the judge room (which, until it is built, loads the
// remote values and opens the case scene) and the case scene, both built from their assets under Game/.
void RegisterGameScenes(engine::World& world);

}  // namespace game
