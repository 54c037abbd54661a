/*
 * Checks when a particle system starts by itself, how plays are counted and how particles are
 * stored and copied out. Each test builds its own world and adds the component to a new object.
 */
#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

using engine::Particle;
using engine::ParticleSystem;

TEST(ParticleSystem, PlaysOnAwakeUnlessTheDesignerSaysNot) {
  testing_support::TestWorld t;
  auto* playing = t.world().CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
  EXPECT_TRUE(playing->isPlaying());
  EXPECT_EQ(playing->timesPlayed(), 1);

  t.world().BeginBatch();
  auto* held = t.world().CreateGameObject("Kick")->AddComponent<ParticleSystem>();
  // Inside the batch the setting can still be changed before the component wakes; outside it, the
  // system would already be playing.
  held->main.playOnAwake = false;
  t.world().EndBatch();
  EXPECT_FALSE(held->isPlaying());
  held->Play();
  held->Play();
  held->Stop();
  EXPECT_FALSE(held->isPlaying());
  // A second Play while playing counts too, and Stop takes nothing off.
  EXPECT_EQ(held->timesPlayed(), 2);
}

TEST(ParticleSystem, LiveParticlesAreCappedAtTheMaximumAndCopiedOut) {
  testing_support::TestWorld t;
  auto* system = t.world().CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
  system->main.maxParticles = 2;
  std::vector<Particle> made(3);
  for (int i = 0; i < 3; ++i) made[static_cast<std::size_t>(i)].rotation = static_cast<float>(i);
  system->SetParticles(made);
  EXPECT_EQ(system->particleCount(), 2);

  std::vector<Particle> one(1);
  EXPECT_EQ(system->GetParticles(one), 1);
  std::vector<Particle> room(5);
  ASSERT_EQ(system->GetParticles(room), 2);
  // Rotations 0, 1 and 2 mark the particles, so this shows that the third was dropped.
  EXPECT_EQ(room[1].rotation, 1);
  system->Clear();
  EXPECT_EQ(system->GetParticles(room), 0);
}

}  // namespace
