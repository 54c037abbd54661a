#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/enum_names.h"

namespace plix::economy {

// The rarity of a shop item; an item is known by its id together with its rarity.
enum class ItemRarity : std::int32_t { Common = 0, Rare = 1, Epic = 2 };

}  // namespace plix::economy

template <>
struct engine::EnumNames<plix::economy::ItemRarity> {
  static constexpr std::array names{std::string_view("Common"), std::string_view("Rare"), std::string_view("Epic")};
};
