/*
 * Builds content items kind by kind and picks them out of lists again by their tags. The factories
 * share one template that makes a bare item, tags it and appends its kind's details; the kind
 * filters later go by that same tag and nothing else. Ids come from the caller, and filtered lists
 * share ownership of the items with the lists they were taken from, so a change to an item shows
 * in both.
 */
#include "sdk/content/content_item_utility.h"

#include "sdk/content/content_item_details.h"

namespace plix::content {
namespace {

// An item of one kind: its tag, then a new detail of each type, in order.
template <class... Details>
ContentItemPtr CreateOfKind(int id, std::string name, const char* tag) {
  auto item = ContentItemUtility::CreateContentItem(id, std::move(name));
  // The comma fold below runs left to right, so the template arguments fix the order of the
  // details: a currency item gets AmountDetail at index 0 and IconDetail at index 1.
  item->ItemTags().emplace_back(tag);
  (ContentItemUtility::AddDetail<Details>(*item), ...);
  return item;
}

}  // namespace

const std::map<ContentItemType, std::set<DetailErrorCode>>& ContentItemUtility::IgnoredErrors() {
  // Each kind has a row, even if an empty one, so a new ContentItemType needs a row too. The map
  // is built on the first call and kept, so the returned reference stays good afterwards.
  static const std::map<ContentItemType, std::set<DetailErrorCode>> ignored{
      {ContentItemType::None, {}},       {ContentItemType::ShopCategory, {DetailErrorCode::MissingIcon}},
      {ContentItemType::Inventory, {}},  {ContentItemType::Currency, {}},
      {ContentItemType::UITemplate, {}}, {ContentItemType::UIPanel, {}},
      {ContentItemType::UIPopup, {}},    {ContentItemType::ShopOffer, {}},
  };
  return ignored;
}

ContentItemPtr ContentItemUtility::CreateContentItem(int id, std::string name) {
  auto item = std::make_shared<PlixContentItem>();
  item->ItemID(id);
  item->ItemName(std::move(name));
  return item;
}

ContentItemPtr ContentItemUtility::CreateShopCategoryItem(int id, std::string categoryName) {
  return CreateOfKind<IconDetail>(id, std::move(categoryName), content_tags::ShopCategory);
}

ContentItemPtr ContentItemUtility::CreateInventoryItem(int id) {
  return CreateOfKind<ShopCategoryDetail, DefaultItemDetail, IconDetail, TemplateDetail, PriceDetail, UnlockDetail>(
      id, "", content_tags::Inventory);
}

ContentItemPtr ContentItemUtility::CreateCurrencyItem(int id) {
  return CreateOfKind<AmountDetail, IconDetail>(id, "", content_tags::Currency);
}

ContentItemPtr ContentItemUtility::CreateUITemplateItem(int id) {
  return CreateOfKind<TemplateDetail>(id, "", content_tags::UITemplate);
}

ContentItemPtr ContentItemUtility::CreateUIPanelItem(int id) {
  return CreateOfKind<UIPanelDetail>(id, "", content_tags::UIPanel);
}

ContentItemPtr ContentItemUtility::CreateUIPopupItem(int id) {
  return CreateOfKind<TemplateDetail, IconDetail, UIPopupDetail>(id, "", content_tags::UIPopup);
}

ContentItemPtr ContentItemUtility::CreateShopOfferItem(int id) {
  return CreateOfKind<UIInfoDetail, ShopCategoryDetail, IconDetail, RibbonDetail, PriceDetail, AvailabilityDetail,
                      UnlockDetail, PackageDetail>(id, "", content_tags::ShopOffer);
}

// The copy constructor of PlixContentItem calls this for each detail that is not null.
std::shared_ptr<ContentItemDetail> ContentItemUtility::Clone(const ContentItemDetail& detail) {
  return CloneDetail(detail);
}

ContentItemPtrList ContentItemUtility::GetItemsWithDetails(const ContentItemPtrList& items,
                                                           const std::vector<std::type_index>& requiredTypes) {
  ContentItemPtrList found;
  for (const auto& item : items) {
    if (item && item->HasDetails(requiredTypes)) found.push_back(item);
  }
  return found;
}

ContentItemPtrList ContentItemUtility::GetItemsWithTags(const ContentItemPtrList& items,
                                                        const std::vector<std::string>& requiredTags) {
  ContentItemPtrList found;
  for (const auto& item : items) {
    if (item && item->HasTags(requiredTags)) found.push_back(item);
  }
  return found;
}

std::optional<std::size_t> ContentItemUtility::RemoveItemsWithId(ContentItemPtrList& items, int id,
                                                                 ContentItemPtrList* removed) {
  std::optional<std::size_t> lastPosition;
  // The index moves on only when nothing was removed, because erase shifts the next item into slot
  // i. With ids 4, 7, 4, 9 and id 4, the first removal is at 0, leaving 7, 4, 9, and the second at
  // 1, leaving 7, 9, so the result is 1.
  for (std::size_t i = 0; i < items.size();) {
    if (items[i] && items[i]->ItemID() == id) {
      if (removed) removed->push_back(items[i]);
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      // This is a place in the already shortened list, null entries counted, so a caller can
      // insert at it directly; it equals the new size when the last match stood at the end.
      lastPosition = i;
    } else {
      ++i;
    }
  }
  return lastPosition;
}

// An item whose kind tag was taken off is not found even if its details are intact, and one with
// two kind tags shows up in both lists. The same goes for the filters below.
ContentItemPtrList ContentItemUtility::GetInventoryItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::Inventory});
}

ContentItemPtrList ContentItemUtility::GetShopCategoryItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::ShopCategory});
}

ContentItemPtrList ContentItemUtility::GetCurrencyItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::Currency});
}

ContentItemPtrList ContentItemUtility::GetUIPanelItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::UIPanel});
}

ContentItemPtrList ContentItemUtility::GetUIPopupItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::UIPopup});
}

ContentItemPtrList ContentItemUtility::GetUITemplateItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::UITemplate});
}

ContentItemPtrList ContentItemUtility::GetShopOfferItems(const ContentItemPtrList& items) {
  return GetItemsWithTags(items, {content_tags::ShopOffer});
}

}  // namespace plix::content
