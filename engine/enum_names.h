#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Names of an enumeration whose values run 0, 1, 2, ...: specialise with
//   template <> struct EnumNames<GameState> { static constexpr std::array names{"Start"sv, ...}; };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

// The value's name, or its number as text when it has none.
template <NamedEnum E>
std::string EnumName(E value) {
  auto index = static_cast<std::size_t>(value);
  const auto& names = EnumNames<E>::names;
  if (index < names.size()) return std::string(names[index]);
  return std::to_string(static_cast<long long>(value));
}

template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <NamedEnum E>
constexpr bool IsDefined(E value) {
  auto raw = static_cast<long long>(value);
  return raw >= 0 && static_cast<std::size_t>(raw) < EnumNames<E>::names.size();
}

}  // namespace engine
