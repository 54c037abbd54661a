#pragma once

#include "app/script.h"
#include "engine/world.h"

namespace app {

// Starts the publisher SDK in a world that has not run a frame yet: the context selector, the
// container with the SDK's installers, and the hub's scene object "Plix", which starts the modules and
// the start-up steps on its first frame.
void StartPlix(engine::World& world);

// Reports a scripted level step through the SDK's game-facing level calls, as the game's level flow
// does: the level and the player's coins (0 while the game keeps none of its own in `court`), and for a
// failure the progress ratio. Logged and dropped before the SDK is there.
void ReportLevelStep(const ScriptStep& step);

}  // namespace app
