#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace game {

// The diamonds that fly to the coin counter after a win, as the case and bonus scenes' effects play
// them: five diamonds, each popping up near its spawn marker and then flying to the target marker.
struct DiamondFlight {
  std::string diamondTemplate;
  engine::Ref<engine::GameObject> diamondUiParent;
  engine::Ref<engine::GameObject> diamondSpawnPosition;
  engine::Ref<engine::GameObject> targetDiamondPosition;

  static constexpr int DiamondCount = 5;

  // Makes the diamonds' parent and the spawn and target markers under `canvas`, the markers at the given
  // places.
  void MakeMarkers(engine::GameObject& canvas, engine::Vector3 spawnAt, engine::Vector3 targetAt);
  void Generate() const;
};

}  // namespace game
