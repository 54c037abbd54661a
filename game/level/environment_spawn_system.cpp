/*
 * Picks one scenery template by saved progress and places it at the spawn point, or at the origin
 * without one.
 */
#include "game/level/environment_spawn_system.h"

#include "engine/resources.h"
#include "game/save/save_load_system.h"

namespace game {

void EnvironmentSpawnSystem::Start() {
  if (spawnDatas.empty()) return;
  // Level 7 with 3 entries gives entry 1, so the choices repeat.
  int at = engine::Modulo(SLS::Data().Game.Level.Value(), static_cast<int>(spawnDatas.size()));
  const auto& data = spawnDatas[static_cast<std::size_t>(at)];
  if (data.SpawnObject.empty()) return;
  if (auto* scenery = engine::Resources::Instantiate(data.SpawnObject))
    scenery->transform().position(spawnPoint ? spawnPoint->transform().position() : engine::Vector3::zero());
}

}  // namespace game
