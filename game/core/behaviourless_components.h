#pragma once

#include "engine/container.h"
#include "engine/world.h"

namespace game {

// Components that scenes hold with no behaviour of their own.
class LevelBuilder : public engine::Component {};

class CodeTesting : public engine::Component {};

// The game's installer on a scene: it binds nothing.
class CoreInstaller : public engine::Component, public engine::Installer {
 public:
  void InstallBindings(engine::Container& /*container*/) override {}
};

}  // namespace game
