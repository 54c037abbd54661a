#pragma once

#include "engine/world.h"

namespace game::scene_building {

// The bonus scene (build index 2) from its designer data and the bonus level its holder walks to.
void BuildBonus(engine::World& world, const engine::Scene& scene);

}  // namespace game::scene_building
