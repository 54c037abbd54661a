#pragma once

#include "engine/world.h"

namespace game {
class WinUI;
}

namespace game::scene_building {

// The case scene's coins (their counter in `coinsPanel`), skin progression, gavel looks, skin panel and
// progression map.
void BuildCaseMeta(engine::World& world, engine::GameObject& dialogCanvas, engine::GameObject& menuCanvas,
                   engine::GameObject& coinsPanel, WinUI& win, engine::GameObject* gavel);

}  // namespace game::scene_building
