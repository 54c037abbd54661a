#pragma once

#include <optional>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/invariant.h"

namespace plix::core {

// The twelve module keys.
namespace module_keys {
inline constexpr std::string_view MachineLearning = "ml-module";
inline constexpr std::string_view GameEvent = "game-event-module";
inline constexpr std::string_view Data = "data-module";
inline constexpr std::string_view GameMod = "game-mod-module";
inline constexpr std::string_view ABTesting = "ab-testing-module";
inline constexpr std::string_view GameState = "game-state-module";
inline constexpr std::string_view Advertisement = "advertisement-module";
inline constexpr std::string_view Analytics = "analytics-module";
inline constexpr std::string_view Attribution = "attribution-module";
inline constexpr std::string_view UI = "ui-module";
inline constexpr std::string_view GameEconomics = "game-economics-module";
inline constexpr std::string_view Consent = "consent-module";
}  // namespace module_keys

// Which contexts each module was made for, and which of them fits the running device. A manager's own
// static `IsValidContext` and `IsCurrentContext` answer through these.
class ModuleFactory {
 public:
  // False for an empty or unknown module key; otherwise whether the module has that context.
  static bool IsValidContext(std::string_view moduleKey, std::string_view contextKey);
  // Valid, and the module's context for the running device and platform.
  static bool IsCurrentContext(std::string_view moduleKey, std::string_view contextKey);
};

// A manager's static `ModuleKey` and its two context tests, answered by `ModuleFactory`.
template <const std::string_view& Key>
class ModuleContext {
 public:
  static constexpr std::string_view ModuleKey = Key;
  static bool IsValidContext(std::string_view contextKey) { return ModuleFactory::IsValidContext(Key, contextKey); }
  static bool IsCurrentContext(std::string_view contextKey) { return ModuleFactory::IsCurrentContext(Key, contextKey); }
};

// A manager's own context enumeration read from a context key, by a value's name or its number.
template <engine::NamedEnum Key>
std::optional<Key> ParseContextKey(std::string_view contextKey) {
  if (auto named = engine::ParseEnum<Key>(contextKey)) return named;
  auto number = engine::invariant::ParseInt(contextKey);
  if (number && engine::IsDefined(static_cast<Key>(*number))) return static_cast<Key>(*number);
  return std::nullopt;
}

}  // namespace plix::core
