#pragma once

#include <array>
#include <string_view>
#include <tuple>

#include "engine/enum_names.h"
#include "engine/json.h"

namespace plix::economy {

// Which set of screen templates the economy creates.
enum class Style { HyperCasual = 0, Realistic = 1 };
// Single: one item in use across all rarities; Multiple: one item in use per rarity.
enum class ItemSelection { Single = 0, Multiple = 1 };

// The economy's settings asset (designer data, never written at run time).
struct GameEconomicsData {
  static constexpr std::string_view AssetPath = "PlixGameEconomics/EconomicsData/GameEconomicsData";

  bool EnableGameEconomics = false;
  Style SelectedStyle = Style::HyperCasual;
  ItemSelection SelectedItemSelection = ItemSelection::Single;
  // Rewarded-ad buttons grant their reward at once.
  bool DevelopmentMode = false;
  int GameEconomicsCanvasOrder = 30000;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("EnableGameEconomics", &GameEconomicsData::EnableGameEconomics),
                           Field("SelectedStyle", &GameEconomicsData::SelectedStyle),
                           Field("SelectedItemSelection", &GameEconomicsData::SelectedItemSelection),
                           Field("DevelopmentMode", &GameEconomicsData::DevelopmentMode),
                           Field("GameEconomicsCanvasOrder", &GameEconomicsData::GameEconomicsCanvasOrder));
  }
};

}  // namespace plix::economy

template <>
struct engine::EnumNames<plix::economy::Style> {
  static constexpr std::array names{std::string_view("HyperCasual"), std::string_view("Realistic")};
};

template <>
struct engine::EnumNames<plix::economy::ItemSelection> {
  static constexpr std::array names{std::string_view("Single"), std::string_view("Multiple")};
};
