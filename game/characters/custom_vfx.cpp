/*
 * Plays the light or the fire particles on request, skipping an unset one.
 */
#include "game/characters/custom_vfx.h"

namespace game {

void CustomVFX::HeavenVFX() {
  if (lightParticles) lightParticles->Play();
}

void CustomVFX::HellVFX() {
  if (fireParticles) fireParticles->Play();
}

}  // namespace game
