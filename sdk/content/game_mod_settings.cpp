/*
 * Filters the item list by kind, numbers new items and changes the list. The create methods take
 * an id from GetNextItemID but leave the item out of the list, so it takes a call to
 * AddContentItem to put it there. Replacing and deleting match items by id, not by pointer, and
 * events are raised after the list has changed, so a listener that reads the list sees its new
 * state.
 */
#include "sdk/content/game_mod_settings.h"

#include <algorithm>
#include <optional>

namespace plix::content {

ContentItemPtrList GameModSettings::GetCurrencyItems() { return ContentItemUtility::GetCurrencyItems(contentItems); }
ContentItemPtrList GameModSettings::GetInventoryItems() { return ContentItemUtility::GetInventoryItems(contentItems); }
ContentItemPtrList GameModSettings::GetShopCategoryItems() {
  return ContentItemUtility::GetShopCategoryItems(contentItems);
}
ContentItemPtrList GameModSettings::GetUIPanelItems() { return ContentItemUtility::GetUIPanelItems(contentItems); }
ContentItemPtrList GameModSettings::GetUIPopupItems() { return ContentItemUtility::GetUIPopupItems(contentItems); }
ContentItemPtrList GameModSettings::GetUITemplateItems() {
  return ContentItemUtility::GetUITemplateItems(contentItems);
}
ContentItemPtrList GameModSettings::GetShopOfferItems() { return ContentItemUtility::GetShopOfferItems(contentItems); }

int GameModSettings::GetNextItemID() {
  // A negative counter means that counting has not begun. With ids 3 and 8 the scan gives 8 and
  // the calls return 9, then 10; with an empty list the first id is 0. An id is used up even if
  // its item is never added.
  if (lastItemId < 0) {
    lastItemId = -1;
    for (const auto& item : contentItems) {
      if (item) lastItemId = std::max(lastItemId, item->ItemID());
    }
  }
  return ++lastItemId;
}

ContentItemPtr GameModSettings::CreateShopCategoryItem() {
  return ContentItemUtility::CreateShopCategoryItem(GetNextItemID(), "");
}
ContentItemPtr GameModSettings::CreateShopOfferItem() {
  return ContentItemUtility::CreateShopOfferItem(GetNextItemID());
}
ContentItemPtr GameModSettings::CreateInventoryItem() {
  return ContentItemUtility::CreateInventoryItem(GetNextItemID());
}
ContentItemPtr GameModSettings::CreateCurrencyItem() { return ContentItemUtility::CreateCurrencyItem(GetNextItemID()); }
ContentItemPtr GameModSettings::CreateUIPanelItem() { return ContentItemUtility::CreateUIPanelItem(GetNextItemID()); }
ContentItemPtr GameModSettings::CreateUITemplateItem() {
  return ContentItemUtility::CreateUITemplateItem(GetNextItemID());
}
ContentItemPtr GameModSettings::CreateUIPopupItem() { return ContentItemUtility::CreateUIPopupItem(GetNextItemID()); }

void GameModSettings::AddContentItem(ContentItemPtr newItem, ContentItemPtr originalItem) {
  // With ids 4, 7, 4, 9 and an original of id 4, the removal leaves 7, 9 and gives position 1, so
  // the new item lands between them.
  auto position =
      originalItem ? ContentItemUtility::RemoveItemsWithId(contentItems, originalItem->ItemID()) : std::nullopt;
  if (!position) {
    contentItems.push_back(newItem);
    listeners_.added.Invoke(newItem);
    return;
  }
  contentItems.insert(contentItems.begin() + static_cast<std::ptrdiff_t>(*position), newItem);
  listeners_.replaced.Invoke(newItem, originalItem);
}

void GameModSettings::DeleteContentItem(ContentItemPtr item) {
  if (!item) return;
  ContentItemPtrList removed;
  // Collecting the removed items keeps them alive until the listeners have run.
  ContentItemUtility::RemoveItemsWithId(contentItems, item->ItemID(), &removed);
  if (!removed.empty()) listeners_.deleted.Invoke(removed);
}

}  // namespace plix::content
