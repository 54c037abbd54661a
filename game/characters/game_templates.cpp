/*
 * Turns designer data into object builders registered under resource paths. RegisterGameTemplates
 * loads the asset, finds each entry's kind in the Kinds table and registers a closure that runs
 * the matching builder when the template is made. The Litigant builder consults a second table,
 * Interactions, which maps a type name to a function that adds the component and copies its
 * values. The same tables answer the IsKnown checks, so a name added to a table is accepted there
 * at once.
 */
#include "game/characters/game_templates.h"

#include <functional>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/characters/interactions.h"
#include "game/characters/secretary_mimics.h"

namespace game {
namespace {

using Build = std::function<engine::GameObject*(engine::World&, engine::GameObject*, const GameTemplate&)>;

// Scenery gets a name and a parent but no components here.
engine::GameObject* Plain(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  return world.CreateGameObject(t.name, parent);
}

// Particles of a figure's own, played by its interaction.
engine::ParticleSystem* FigureParticles(engine::World& world, engine::GameObject& figure, std::string name) {
  // The particles sit on a child object, so they follow the figure.
  auto* particles = world.CreateGameObject(std::move(name), &figure)->AddComponent<engine::ParticleSystem>();
  // Without this the effect could start as soon as the figure is made instead of waiting for its
  // interaction to play it.
  particles->main.playOnAwake = false;
  return particles;
}

// Fits interactions whose only values are mustWin and particleSystem; one with other fields needs
// its own function in the table.
template <class I>
void WithParticles(engine::World& world, engine::GameObject& figure, const TemplateInteraction& values) {
  auto* interaction = figure.AddComponent<I>();
  interaction->mustWin = values.mustWin;
  interaction->particleSystem = FigureParticles(world, figure, "Particles");
}

using AddInteraction = void (*)(engine::World&, engine::GameObject&, const TemplateInteraction&);

// The table is built on first use, so it does not depend on the order in which globals are
// initialized. The transparent comparison lets a string_view be looked up without making a string.
const std::map<std::string, AddInteraction, std::less<>>& Interactions() {
  static const std::map<std::string, AddInteraction, std::less<>> interactions{
      {"CharacterInteractions", [](engine::World&, engine::GameObject& figure,
                                   const TemplateInteraction&) { figure.AddComponent<CharacterInteractions>(); }},
      {"Paint_Interaction",
       [](engine::World& world, engine::GameObject& figure, const TemplateInteraction& values) {
         // The painting's second material reads the burn level.
         auto* renderer = figure.AddComponent<engine::MeshRenderer>();
         // The order matters: Paint_Interaction::Burn writes to materials[1], so the canvas has to
         // stay second.
         renderer->materials = {std::make_shared<engine::Material>("Frame"),
                                std::make_shared<engine::Material>("Canvas")};
         auto* paint = figure.AddComponent<Paint_Interaction>();
         paint->mustWin = values.mustWin;
         paint->meshRenderer = renderer;
         paint->particleSystem = FigureParticles(world, figure, "Particles");
       }},
      {"TigricsInteractions", WithParticles<TigricsInteractions>},
      {"ClownInteraction", WithParticles<ClownInteraction>},
      {"CryInteraction", WithParticles<CryInteraction>},
      {"EmployeeInteraction",
       [](engine::World&, engine::GameObject& figure, const TemplateInteraction& values) {
         figure.AddComponent<EmployeeInteraction>()->mustWin = values.mustWin;
       }},
      {"Zorvik_Interaction",
       [](engine::World&, engine::GameObject& figure, const TemplateInteraction& values) {
         figure.AddComponent<Zorvik_Interaction>()->mustWin = values.mustWin;
       }},
      {"PriestInteraction",
       [](engine::World&, engine::GameObject& figure, const TemplateInteraction& values) {
         // This figure acts at a stage of the talk rather than on a verdict, so mustWin is not
         // passed on.
         figure.AddComponent<PriestInteraction>()->stageIndexForInteraction = values.stageIndexForInteraction;
       }},
      {"OrvaneInteraction",
       [](engine::World&, engine::GameObject& figure, const TemplateInteraction& values) {
         auto* orvane = figure.AddComponent<OrvaneInteraction>();
         orvane->stageIndexForInteraction = values.stageIndexForInteraction;
         // This is a resource path, not an object: the effect is instantiated from it only when
         // the figure acts.
         orvane->magicVFX = values.magicVFX;
         orvane->spawnPoint = values.spawnPoint;
       }},
      {"SpecialCharacterAnimations",
       [](engine::World& world, engine::GameObject& figure, const TemplateInteraction&) {
         // Blend shape 1 is the heaven look, 2 the hell look.
         auto* body = figure.AddComponent<engine::SkinnedMeshRenderer>();
         // Three shapes make indexes 0 to 2 valid, which covers the 1 and 2 that IToHeaven and
         // IToHell set.
         body->blendShapeCount(3);
         auto* special = figure.AddComponent<SpecialCharacterAnimations>();
         special->skinnedMeshRenderer = body;
         special->wingsParticles = FigureParticles(world, figure, "Wings");
       }},
  };
  return interactions;
}

// A litigant: its animations are driven through its animator; it may carry an interaction.
engine::GameObject* Litigant(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  auto* object = world.CreateGameObject(t.name, parent);
  // Added before the interaction, because several interactions look for an animator on this same
  // object in their Start.
  object->AddComponent<engine::Animator>();
  if (t.interaction) {
    // An unknown type would just leave the figure without an interaction; RegisterGameTemplates
    // already leaves such entries out.
    if (auto add = Interactions().find(t.interaction->type); add != Interactions().end())
      add->second(world, *object, *t.interaction);
  }
  return object;
}

// Unlike FigureParticles, this leaves playOnAwake at its default, since the effect has no
// interaction to start it.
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
  // At zero scale the diamond cannot be seen until something scales it up.
  object->transform().localScale = engine::Vector3::zero();
  return object;
}

engine::GameObject* Secretary(engine::World& world, engine::GameObject* parent, const GameTemplate& t) {
  auto* object = world.CreateGameObject(t.name, parent);
  auto* body = object->AddComponent<engine::Animator>();
  // The face has its own child object, so its animator runs apart from the one on the body.
  auto* face = world.CreateGameObject("Face", object)->AddComponent<engine::Animator>();
  auto* mimics = object->AddComponent<SecretaryMimics>();
  mimics->_animator = body;
  mimics->_mimicAnimator = face;
  // One controller is added per name in data order, so an index into _override matches the index
  // into overrides.
  for (const auto& name : t.overrides) {
    auto look = std::make_shared<engine::AnimatorOverrideController>(name);
    mimics->_override.push_back(std::move(look));
  }
  return object;
}

const std::map<std::string, Build, std::less<>>& Kinds() {
  static const std::map<std::string, Build, std::less<>> kinds{
      {"Litigant", Litigant}, {"Effect", Effect}, {"Diamond", Diamond}, {"Scenery", Plain}, {"Secretary", Secretary}};
  return kinds;
}

}  // namespace

bool IsKnownTemplateKind(std::string_view kind) { return Kinds().contains(kind); }

bool IsKnownInteraction(std::string_view type) { return Interactions().contains(type); }

void RegisterGameTemplates() {
  // When the asset cannot be read nothing is registered, and the error line is the only sign of
  // it.
  auto asset = engine::Resources::Load<GameTemplates>(GameTemplates::AssetPath);
  if (!asset) {
    engine::Log::Error("The game's templates cannot be read: " + asset.error());
    return;
  }
  for (const auto& [path, entry] : (*asset)->templates) {
    auto kind = Kinds().find(entry.kind);
    // A bad entry is skipped on its own and the loop goes on, so one mistake in the data does not
    // cost the other templates.
    if (kind == Kinds().end()) {
      engine::Log::Error("Template " + path + " has the unknown kind '" + entry.kind + "'");
      continue;
    }
    if (entry.interaction && !IsKnownInteraction(entry.interaction->type)) {
      engine::Log::Error("Template " + path + " has the unknown interaction '" + entry.interaction->type + "'");
      continue;
    }
    engine::Resources::RegisterTemplate(
        path, [build = kind->second, entry](engine::World& world, engine::GameObject* parent) {
          // The builder and the entry are captured by value, so the closure does not rely on the
          // loaded asset staying alive.
          return build(world, parent, entry);
        });
  }
}

// An unreadable asset gives an empty label, just as an unknown path does, and logs nothing here.
std::string SpeakerLabelOf(std::string_view templatePath) {
  auto asset = engine::Resources::Load<GameTemplates>(GameTemplates::AssetPath);
  if (!asset) return {};
  auto entry = (*asset)->templates.find(std::string(templatePath));
  return entry == (*asset)->templates.end() ? std::string() : entry->second.label;
}

}  // namespace game
