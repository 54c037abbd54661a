#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"

namespace game {

// What a figure does in answer to the court dialog (one of the interactions, the stage-bound figures
// and the bonus figure of game/characters/interactions.h, by class name) with its designer values.
struct TemplateInteraction {
  std::string type;
  bool mustWin = false;
  int stageIndexForInteraction = 0;
  std::string magicVFX;
  engine::Vector3 spawnPoint;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using T = TemplateInteraction;
    return std::make_tuple(Field("type", &T::type), Field("mustWin", &T::mustWin),
                           Field("stageIndexForInteraction", &T::stageIndexForInteraction),
                           Field("magicVFX", &T::magicVFX), Field("spawnPoint", &T::spawnPoint));
  }
};

// One of the game's object templates, as designer data: what kind of object it builds and its name.
//   Litigant  a character of a case
//   Effect    a particle effect that plays when made
//   Diamond   a diamond picture for the UI
//   Scenery   a piece of the courtroom's scenery
//   Secretary the judge room's secretary: a body animator, a face animator and her alternative looks
struct GameTemplate {
  std::string kind;
  std::string name;
  // How a speech bubble names this figure ("Baker"); empty for figures that do not speak.
  std::string label;
  // The picture of a diamond.
  std::string sprite;
  // The secretary's alternative looks (animator override names).
  std::vector<std::string> overrides;
  // A litigant's or bonus figure's interaction, when it has one.
  std::optional<TemplateInteraction> interaction;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using T = GameTemplate;
    return std::make_tuple(Field("kind", &T::kind), Field("name", &T::name), Field("label", &T::label),
                           Field("sprite", &T::sprite), Field("overrides", &T::overrides),
                           Field("interaction", &T::interaction));
  }
};

// The game's templates by resource path.
struct GameTemplates {
  static constexpr std::string_view AssetPath = "Game/Templates";
  std::map<std::string, GameTemplate> templates;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("templates", &GameTemplates::templates));
  }
};

// The template kinds and interaction types a template may name.
bool IsKnownTemplateKind(std::string_view kind);
bool IsKnownInteraction(std::string_view type);

// Registers every template the asset lists; one of an unknown kind or interaction is left out with an
// error line.
void RegisterGameTemplates();

// How a speech bubble names the figure of a template path: its label, or empty when the template is
// unknown or has none.
std::string SpeakerLabelOf(std::string_view templatePath);

}  // namespace game
