/*
 * Turns the designer's template list into factories that make game objects by resource path. Each
 * entry's kind selects one of the build functions, and RegisterGameTemplates binds that function
 * to the entry's data and registers the pair under its path. Nothing is created at registration;
 * an object is built each time a registered factory is called. A new kind needs a build function
 * and a line in Kinds.
 */
#include "game/game_templates.h"

#include <functional>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/judge_room.h"

namespace game {
namespace {

using Build = std::function<engine::GameObject*(engine::World&, engine::GameObject*, const GameTemplate&)>;

engine::GameObject* Plain(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  return world.CreateGameObject(t.name, parent);
}

// A litigant: its animations are driven through its animator.
engine::GameObject* Litigant(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  auto* object = world.CreateGameObject(t.name, parent);
  object->AddComponent<engine::Animator>();
  return object;
}

engine::GameObject* Effect(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  auto* object = world.CreateGameObject(t.name, parent);
  object->AddComponent<engine::ParticleSystem>();
  object->AddComponent<engine::ParticleSystemRenderer>();
  return object;
}

engine::GameObject* Diamond(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  auto* object = world.CreateGameObject(t.name, parent);
  object->AddComponent<engine::ui::RectTransform>();
  object->AddComponent<engine::ui::Image>()->sprite = t.sprite;
  // Starts at scale zero and so is invisible until something scales it up, which keeps a new
  // diamond from flashing at its creation point.
  object->transform().localScale = engine::Vector3::zero();
  return object;
}

engine::GameObject* Secretary(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  auto* object = world.CreateGameObject(t.name, parent);
  auto* body = object->AddComponent<engine::Animator>();
  // The face gets its own animator on a child object, so expressions can play independently of the
  // body's animation.
  auto* face = world.CreateGameObject("Face", object)->AddComponent<engine::Animator>();
  auto* mimics = object->AddComponent<SecretaryMimics>();
  mimics->_animator = body;
  mimics->_mimicAnimator = face;
  for (const auto& name : t.overrides) {
    auto look = std::make_shared<engine::AnimatorOverrideController>(name);
    mimics->_override.push_back(std::move(look));
  }
  return object;
}

// Built on the first call and kept from then on. The keys are the exact, case-sensitive kind names
// used in the asset.
const std::map<std::string, Build, std::less<>>& Kinds() {
  static const std::map<std::string, Build, std::less<>> kinds{
      {"Litigant", Litigant}, {"Effect", Effect}, {"Diamond", Diamond}, {"Scenery", Plain}, {"Secretary", Secretary}};
  return kinds;
}

}  // namespace

void RegisterGameTemplates() {
  auto asset = engine::Resources::Load<GameTemplates>(GameTemplates::AssetPath);
  if (!asset) {
    engine::Log::Error("The game's templates cannot be read: " + asset.error());
    // Without the asset no template is registered at all, and the caller is not told except
    // through the log.
    return;
  }
  for (const auto& [path, entry] : (*asset)->templates) {
    auto kind = Kinds().find(entry.kind);
    if (kind == Kinds().end()) {
      engine::Log::Error("Template " + path + " has the unknown kind '" + entry.kind + "'");
      continue;
    }
    engine::Resources::RegisterTemplate(
        path, [build = kind->second, entry](engine::World& world, engine::GameObject* parent) {
          return build(world, parent, entry);
        });
  }
}

}  // namespace game
