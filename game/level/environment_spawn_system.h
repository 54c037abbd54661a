#pragma once

#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

// One scenery choice: a template by resource path, or empty for none.
struct EnvironmentSpawnData {
  std::string SpawnObject;
};

// Puts the scenery of the current progress in place when the case scene starts: the entry at the raw
// progress value (not the level sequence) modulo the number of entries.
class EnvironmentSpawnSystem : public engine::Component {
 public:
  std::vector<EnvironmentSpawnData> spawnDatas;
  engine::Ref<engine::GameObject> spawnPoint;

 protected:
  void Start() override;
};

}  // namespace game
