#pragma once

#include <vector>

#include "engine/curve.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class ParticleSystem;

enum class ParticleSystemSimulationSpace { Local, World, Custom };
enum class ParticleSystemAnimationType { WholeSheet, SingleRow };

// One live particle.
struct Particle {
  Vector3 position;
  Vector3 velocity;
  // Velocity the system's modules add on top of the particle's own.
  Vector3 animatedVelocity;
  float startLifetime = 1;
  float remainingLifetime = 1;
  // Degrees about the z axis.
  float rotation = 0;
  Color startColor;
  Vector3 startSize3D = Vector3::one();

  Vector3 totalVelocity() const { return velocity + animatedVelocity; }
  // No colour or size module changes them over a particle's life here.
  Color GetCurrentColor(const ParticleSystem&) const { return startColor; }
  Vector3 GetCurrentSize3D(const ParticleSystem&) const { return startSize3D; }
};

// A particle effect as data: its modules and its live particles. Nothing is simulated or drawn; playing
// marks the effect as running, and the live particles are what the effect's owner (or a test) puts in.
class ParticleSystem : public Component {
 public:
  struct MainModule {
    int maxParticles = 1000;
    float startLifetime = 5;
    bool playOnAwake = true;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    // The space particles live in with `Custom`; none is the system's own.
    Ref<GameObject> customSimulationSpace;
  };
  struct ShapeModule {
    bool enabled = true;
    Vector3 scale = Vector3::one();
    // Euler angles in degrees.
    Vector3 rotation;
  };
  struct TextureSheetAnimationModule {
    bool enabled = false;
    int numTilesX = 1;
    int numTilesY = 1;
    ParticleSystemAnimationType animation = ParticleSystemAnimationType::WholeSheet;
    // The row a single-row animation plays.
    int rowIndex = 0;
    // Sheet position (0 to 1) over a particle's life (0 to 1).
    AnimationCurve frameOverTime = AnimationCurve::Linear(0, 0, 1, 1);
    float cycleCount = 1;
  };

  MainModule main;
  ShapeModule shape;
  TextureSheetAnimationModule textureSheetAnimation;

  void Play();
  void Stop();
  // Removes every live particle.
  void Clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  // How many times Play was called.
  int timesPlayed() const { return timesPlayed_; }

  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Copies the live particles into `out` (as many as it holds); returns how many were copied.
  int GetParticles(std::vector<Particle>& out) const;
  // Replaces the live particles; those beyond `maxParticles` are dropped.
  void SetParticles(std::vector<Particle> particles);

 protected:
  void Awake() override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  int timesPlayed_ = 0;
};

// Draws a particle system's particles; here only its switch and material are kept.
class ParticleSystemRenderer : public Component {
 public:
  std::string material = "Default-Particle";
};

}  // namespace engine
