/*
 * Finds and changes inventory entries by item id and filters them by shop category. Both changing
 * operations go through GetItemByID, so an unknown id adds an entry to the list.
 */
#include "sdk/data/inventory_data.h"

#include "engine/invariant.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/record_entries.h"

namespace plix::data {

void InventoryData::StoreDefaultData() { StoreRecord(storageKey, InventoryData()); }

std::shared_ptr<InventoryEntry> InventoryData::GetItemByID(int itemID) {
  // List and cache share each entry, so a change through the returned pointer shows in both.
  return FindOrAddEntry(inventory, inventoryCache, &InventoryEntry::itemID, itemID,
                        [](int id) { return InventoryEntry(id, 0, "", false); });
}

// Adds without a limit: 3 on an unknown id gives 0 + 3, and a negative amount subtracts.
void InventoryData::AddItem(int itemID, int amount) { GetItemByID(itemID)->amount += amount; }

void InventoryData::SetItemActive(int itemID, bool isActive) { GetItemByID(itemID)->active = isActive; }

std::vector<std::shared_ptr<InventoryEntry>> InventoryData::GetCategoryItems(const std::string& category) const {
  std::vector<std::shared_ptr<InventoryEntry>> found;
  auto* hub = core::PlixGameManager::Instance();
  auto content = hub ? hub->GameModManager() : nullptr;
  if (!content) return found;
  for (const auto& entry : inventory) {
    if (!entry) continue;
    auto item = content->GetContentItemById(entry->itemID);
    // Entries whose item is unknown or has no such detail are left out.
    auto shopCategory = item ? item->GetDetail<content::ShopCategoryDetail>() : nullptr;
    if (shopCategory && engine::invariant::ToString(shopCategory->CategoryId()) == category) found.push_back(entry);
  }
  return found;
}

}  // namespace plix::data
