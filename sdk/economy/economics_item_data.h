#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"
#include "sdk/economy/item_rarity.h"

namespace plix::economy {

// One shop item (designer data): its id within its rarity, its name, icon and looks.
struct EconomicsItemData {
  // Every item asset of the shop lives in this resource folder.
  static constexpr std::string_view Folder = "PlixGameEconomics/ItemData";

  int ItemId = 0;
  std::string ItemName;
  // Sprite name of the shop icon.
  std::string ItemSprite;
  economy::ItemRarity ItemRarity = economy::ItemRarity::Common;
  // Template path of the item's in-game look.
  std::string InGameTemplate;
  bool Enable3DPreview = false;
  // Template path of the 3D preview model.
  std::string PreviewTemplate;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("ItemId", &EconomicsItemData::ItemId), Field("ItemName", &EconomicsItemData::ItemName),
                           Field("ItemSprite", &EconomicsItemData::ItemSprite),
                           Field("ItemRarity", &EconomicsItemData::ItemRarity),
                           Field("InGameTemplate", &EconomicsItemData::InGameTemplate),
                           Field("Enable3DPreview", &EconomicsItemData::Enable3DPreview),
                           Field("PreviewTemplate", &EconomicsItemData::PreviewTemplate));
  }
};

}  // namespace plix::economy
