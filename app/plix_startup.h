#pragma once

#include "engine/world.h"

namespace app {

// Starts the publisher SDK in a world that has not run a frame yet: the context selector, the
// container with the SDK's installers, and the hub's scene object "Plix", which starts the modules and
// the start-up steps on its first frame.
void StartPlix(engine::World& world);

}  // namespace app
