#include "sdk/data/inventory_data.h"

#include "sdk/data/record_entries.h"

namespace plix::data {

void InventoryData::StoreDefaultData() { StoreRecord(storageKey, InventoryData()); }

std::shared_ptr<InventoryEntry> InventoryData::GetItemByID(int itemID) {
  return FindOrAddEntry(inventory, inventoryCache, &InventoryEntry::itemID, itemID,
                        [](int id) { return InventoryEntry(id, 0, "", false); });
}

void InventoryData::AddItem(int itemID, int amount) { GetItemByID(itemID)->amount += amount; }

void InventoryData::SetItemActive(int itemID, bool isActive) { GetItemByID(itemID)->active = isActive; }

}  // namespace plix::data
