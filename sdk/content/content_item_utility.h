#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "sdk/content/content_item_detail.h"
#include "sdk/content/content_item_type.h"
#include "sdk/content/plix_content_item.h"

namespace plix::content {

using ContentItemPtr = std::shared_ptr<PlixContentItem>;
using ContentItemPtrList = std::vector<ContentItemPtr>;

// Makes content items of each kind with their tag and their kind's details, adds and clones details,
// and filters item lists. None of the operations adds an item to any list.
class ContentItemUtility {
 public:
  // The validation errors that designers' checks of an item of each kind ignore.
  static const std::map<ContentItemType, std::set<DetailErrorCode>>& IgnoredErrors();

  // An item with that id and name, no tags and no details.
  static ContentItemPtr CreateContentItem(int id, std::string name);

  // Each kind's item: its tag, then its details, new and untagged, in the kind's order. The name is
  // empty except for a shop category's, which is set before the details are named after it.
  static ContentItemPtr CreateShopCategoryItem(int id, std::string categoryName);
  static ContentItemPtr CreateInventoryItem(int id);
  static ContentItemPtr CreateCurrencyItem(int id);
  static ContentItemPtr CreateUITemplateItem(int id);
  static ContentItemPtr CreateUIPanelItem(int id);
  static ContentItemPtr CreateUIPopupItem(int id);
  static ContentItemPtr CreateShopOfferItem(int id);

  // A new detail of type T, named after the item as it is now, appended to the item's details.
  template <class T>
  static std::shared_ptr<T> AddDetail(PlixContentItem& item) {
    auto detail = std::make_shared<T>();
    detail->Rename(item);
    item.ItemDetails().push_back(detail);
    return detail;
  }

  // A new detail of the same type with the same asset name and a copy of every stored field.
  static std::shared_ptr<ContentItemDetail> Clone(const ContentItemDetail& detail);

  // The items, in list order, with a detail of exactly each type; every item when no type is given.
  static ContentItemPtrList GetItemsWithDetails(const ContentItemPtrList& items,
                                                const std::vector<std::type_index>& requiredTypes);
  // The items, in list order, that carry every tag; none when no tag is given.
  static ContentItemPtrList GetItemsWithTags(const ContentItemPtrList& items,
                                             const std::vector<std::string>& requiredTags);

  // Removes, in list order, every item with the id (into `removed` when given); the place the last of
  // them had at the moment it went, none when no item has the id.
  static std::optional<std::size_t> RemoveItemsWithId(ContentItemPtrList& items, int id,
                                                      ContentItemPtrList* removed = nullptr);

  static ContentItemPtrList GetInventoryItems(const ContentItemPtrList& items);
  static ContentItemPtrList GetShopCategoryItems(const ContentItemPtrList& items);
  static ContentItemPtrList GetCurrencyItems(const ContentItemPtrList& items);
  static ContentItemPtrList GetUIPanelItems(const ContentItemPtrList& items);
  static ContentItemPtrList GetUIPopupItems(const ContentItemPtrList& items);
  static ContentItemPtrList GetUITemplateItems(const ContentItemPtrList& items);
  static ContentItemPtrList GetShopOfferItems(const ContentItemPtrList& items);
};

}  // namespace plix::content
