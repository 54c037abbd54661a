/*
 * Keeps an effect's running flag, play count and list of live particles.
 */
#include "engine/particle_system.h"

#include <algorithm>

namespace engine {

void ParticleSystem::Awake() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  ++timesPlayed_;
}

void ParticleSystem::Stop() { playing_ = false; }

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  // The limit is the size of `out`, not its capacity, so an empty vector receives nothing.
  auto count = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), count, out.begin());
  return static_cast<int>(count);
}

void ParticleSystem::SetParticles(std::vector<Particle> particles) {
  // A negative maximum counts as 0; cast directly to an unsigned size it would become a huge
  // limit.
  if (particles.size() > static_cast<std::size_t>(std::max(0, main.maxParticles)))
    particles.resize(static_cast<std::size_t>(std::max(0, main.maxParticles)));
  particles_ = std::move(particles);
}

}  // namespace engine
