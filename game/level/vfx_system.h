#pragma once

#include <memory>

#include "engine/math.h"
#include "game/core/event_bus_system.h"
#include "game/core/scene_singletons.h"
#include "game/level/diamond_flight.h"
#include "game/level/level_asset.h"

namespace game {

// The case scene's verdict effects: the win and lose effects at the litigants, the effect that shows
// whether the player judged right, and the diamonds that fly to the coin counter.
class VFXSystem : public SceneSingletons<VFXSystem>, public ILevelResult {
 public:
  // Designer settings.
  DiamondFlight diamonds;
  // The effects of a right and of a wrong verdict (none when empty), placed at `verdictVfxPos`.
  std::string rightVerdictVFX;
  std::string wrongVerdictVFX;
  engine::Vector3 verdictVfxPos;

  // The current case, taken from the level asset holder on the first frame.
  std::shared_ptr<const LevelAsset> levelAsset;

  // The win effect goes to `winVfxPos` and the lose effect to `loseVfxPos`: those of the first litigant's
  // win and the second's loss when the outcome matches the rightful winner, the others when it does not.
  void GenerateFinalVFX(bool isLevelWin, engine::Vector3 winVfxPos, engine::Vector3 loseVfxPos);
  // Both litigants' lose effects; a missing template gives no effect.
  void GenerateBothLoseVFX(engine::Vector3 loseVfxPos1, engine::Vector3 loseVfxPos2);
  void GenerateDiamondUI() { diamonds.Generate(); }

  // The court dialog's result notice: the player judged right or wrong.
  void OnWin() override;
  void OnLose() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace game
