#pragma once

#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class World;
class Animator;
class ParticleSystem;
}  // namespace engine

namespace app {

// What the scene shows as moving pictures, read as short lines for a front end that cannot draw them:
// an effect that starts ("Right Verdict", "Win Confetti") and a reaction an animator is told to play
// ("Baker: Win"). Each is told once, when it starts; an animator told the same thing again in a row (a
// litigant talking line after line) is not told again.
class SceneHappenings {
 public:
  // What started since the last call.
  std::vector<std::string> Since(engine::World& world);

  // The name as a person reads it: its words apart, without the "(Clone)" of a copy.
  static std::string Readable(std::string_view name);

 private:
  struct Effect {
    engine::Ref<engine::ParticleSystem> system;
    int timesPlayed;
  };
  struct Reactions {
    engine::Ref<engine::Animator> animator;
    std::size_t told;
    std::string last;
  };
  std::vector<Effect> effects_;
  std::vector<Reactions> reactions_;
};

}  // namespace app
