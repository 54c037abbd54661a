#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "sdk/data/game_data.h"

namespace plix::data {

struct InventoryEntry {
  InventoryEntry() = default;
  InventoryEntry(int itemID, int amount, std::string category, bool active)
      : itemID(itemID), amount(amount), category(std::move(category)), active(active) {}

  // The content item id of the item.
  int itemID = 0;
  int amount = 0;
  std::string category;
  // The item is the one in use within its shop category.
  bool active = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("itemID", &InventoryEntry::itemID), Field("amount", &InventoryEntry::amount),
                           Field("category", &InventoryEntry::category), Field("active", &InventoryEntry::active));
  }
};

// The items the player owns. Operations change the record in memory only; the caller saves.
class InventoryData {
 public:
  static constexpr std::string_view storageKey = "inventory_data";

  InventoryData() = default;
  explicit InventoryData(std::vector<std::shared_ptr<InventoryEntry>> inventory) : inventory(std::move(inventory)) {}

  // Writes the default record (no items) under the key.
  static void StoreDefaultData();

  // The entry of the item; a missing one is created with amount 0, no category and not active.
  std::shared_ptr<InventoryEntry> GetItemByID(int itemID);
  void AddItem(int itemID, int amount);
  void SetItemActive(int itemID, bool isActive);
  // A new list of the entries, in list order, whose content item (from the hub's content module) has a
  // shop-category detail with the category id `category` in decimal text ("3", never "03").
  std::vector<std::shared_ptr<InventoryEntry>> GetCategoryItems(const std::string& category) const;

  std::vector<std::shared_ptr<InventoryEntry>> inventory;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("inventory", &InventoryData::inventory));
  }

 private:
  std::optional<std::map<int, std::shared_ptr<InventoryEntry>>> inventoryCache;
};

}  // namespace plix::data
