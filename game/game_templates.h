#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace game {

// One of the game's object templates, as designer data: what kind of object it builds and its name.
//   Litigant  a character of a case
//   Effect    a particle effect that plays when made
//   Diamond   a diamond picture for the UI
//   Scenery   a piece of the courtroom's scenery
//   Secretary the judge room's secretary: a body animator, a face animator and her alternative looks
struct GameTemplate {
  std::string kind;
  std::string name;
  // The picture of a diamond.
  std::string sprite;
  // The secretary's alternative looks (animator override names).
  std::vector<std::string> overrides;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("kind", &GameTemplate::kind), Field("name", &GameTemplate::name),
                           Field("sprite", &GameTemplate::sprite), Field("overrides", &GameTemplate::overrides));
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

// Registers every template the asset lists; one of an unknown kind is left out with an error line.
void RegisterGameTemplates();

}  // namespace game
