#pragma once

#include <memory>

#include "engine/math.h"
#include "game/core/scene_singletons.h"
#include "game/level/diamond_flight.h"
#include "game/level/level_asset.h"

namespace game {

// The case scene's verdict effects: the win and lose effects at the litigants and the diamonds that fly
// to the coin counter.
class VFXSystem : public SceneSingletons<VFXSystem> {
 public:
  // Designer settings.
  DiamondFlight diamonds;

  // The current case, taken from the level asset holder on the first frame.
  std::shared_ptr<const LevelAsset> levelAsset;

  // The win effect goes to `winVfxPos` and the lose effect to `loseVfxPos`: those of the first litigant's
  // win and the second's loss when the outcome matches the rightful winner, the others when it does not.
  void GenerateFinalVFX(bool isLevelWin, engine::Vector3 winVfxPos, engine::Vector3 loseVfxPos);
  // Both litigants' lose effects; a missing template gives no effect.
  void GenerateBothLoseVFX(engine::Vector3 loseVfxPos1, engine::Vector3 loseVfxPos2);
  void GenerateDiamondUI() { diamonds.Generate(); }

 protected:
  void Start() override;
};

}  // namespace game
