/*
 * Switches to the case scene through the world's scene loader.
 */
#include "game/level/level_load_system.h"

namespace game {

void LevelLoadSystem::LoadBonusScene() { world().LoadScene(CaseSceneBuildIndex); }

}  // namespace game
