#pragma once

#include "engine/particle_system.h"
#include "game/core/scene_singletons.h"
#include "game/level/diamond_flight.h"

namespace game {

// The bonus scene's effects: heaven's light, hell's fire and the diamond flight.
class CustomVFX : public SceneSingletons<CustomVFX> {
 public:
  engine::Ref<engine::ParticleSystem> lightParticles;
  engine::Ref<engine::ParticleSystem> fireParticles;
  DiamondFlight diamonds;

  void HeavenVFX();
  void HellVFX();
  void GenerateDiamondUI() { diamonds.Generate(); }
};

}  // namespace game
