#pragma once

#include "engine/particle_system.h"
#include "game/core/event_bus_system.h"
#include "game/core/scene_singletons.h"

namespace game {

// The judge's gavel: it turns toward the litigant who speaks and strikes at the verdict.
class HummerSystem : public SceneSingletons<HummerSystem>, public IJudgeTalk {
 public:
  // Designer settings.
  engine::Ref<engine::GameObject> hummerTransform;
  // Seconds of each of the two strike rotations, and of the turn toward a speaker.
  float verdictMoveDuration = 0.2f;
  float rotateMoveDuration = 0.3f;
  // Degrees of yaw of that turn.
  float yMovePower = 20;
  engine::Ref<engine::ParticleSystem> kickParticles;

  void OnFirstCharacterTalk() override { RotateToCharacter(true); }
  void OnSecondCharacterTalk() override { RotateToCharacter(false); }
  void OnVerdict() override { StartVerdict(); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void RotateToCharacter(bool isFirst);
  void StartVerdict();
};

}  // namespace game
