#pragma once

#include "engine/world.h"

namespace game {

// Registers the game's templates and its scenes (game/level/game_scenes.h): the judge room (which loads
// the remote values and opens the case scene), the case scene and the bonus scene, each built from its
// assets under Game/.
void RegisterGameScenes(engine::World& world);

}  // namespace game
