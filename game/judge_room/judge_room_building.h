#pragma once

#include "engine/world.h"

namespace game::scene_building {

// The judge room (build index 0) from its designer data, with the game's long-lived objects (each kept
// once across visits).
void BuildJudgeRoom(engine::World& world, const engine::Scene& scene);

}  // namespace game::scene_building
