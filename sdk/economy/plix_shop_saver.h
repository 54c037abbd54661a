#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/result.h"
#include "sdk/economy/item_rarity.h"
#include "sdk/economy/shop_save.h"

namespace plix::economy {

// Reads and rewrites the shop save file in the persistent data folder. Every change is a read-modify-
// write of the whole file, written to a temporary file beside it and moved over it, so a failed write
// leaves the previous file as it was. A file that cannot be read is moved aside under a name that says
// so and the shop starts again from a new record.
class PlixShopSaver {
 public:
  static constexpr std::string_view UnlockedItemsStorageKey = "plix-game-economics-module-shop-unlocked-items.save";
  // Larger files are not read.
  static constexpr std::uintmax_t MaxFileSize = 1 << 20;

  static std::filesystem::path FilePath();

  // None when there is no file (with a warning) or it cannot be read (with an error).
  static std::optional<ShopSave> LoadUnlockedShopItems();
  // Appends the id to the rarity's unlocked list when it is new, puts it in use and makes the rarity active.
  static engine::Status SaveNewShopItem(std::int32_t itemId, ItemRarity itemRarity, bool isNewItem);
  // Takes the rarity's item out of use.
  static engine::Status RemoveShopItem(ItemRarity itemRarity);
};

}  // namespace plix::economy
