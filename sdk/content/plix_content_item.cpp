/*
 * Implements an item's copying, its tag and detail checks, and its conversion to and from JSON. A
 * copy gets its own clones of the details but shares the tag list with the original until ItemTags
 * gives one of them a new list. The codec goes through StoredItem, a plain struct of the saved
 * members, and moves the values in and out by the item's accessors.
 */
#include "sdk/content/plix_content_item.h"

#include <algorithm>

#include <fmt/format.h>

#include "sdk/content/content_item_utility.h"

namespace plix::content {

// HasTags follows this pointer without a check, so an item starts with an empty list and not with
// null.
PlixContentItem::PlixContentItem() : itemTags(std::make_shared<std::vector<std::string>>()) {}

PlixContentItem::PlixContentItem(const PlixContentItem& other)
    : itemName(other.itemName), itemID(other.itemID), itemTags(other.itemTags) {
  itemDetails.reserve(other.itemDetails.size());
  for (const auto& detail : other.itemDetails) {
    // A null detail is carried over as null, which keeps the others at their index.
    itemDetails.push_back(detail ? ContentItemUtility::Clone(*detail) : nullptr);
  }
}

void PlixContentItem::ItemTags(std::vector<std::string> tags) {
  // Makes a new list and does not change the old one in place, so copies that share the old one
  // keep their tags.
  itemTags = std::make_shared<std::vector<std::string>>(std::move(tags));
}

bool PlixContentItem::HasTags(const std::vector<std::string>& tags) const {
  if (tags.empty()) return false;
  return std::all_of(tags.begin(), tags.end(), [this](const std::string& tag) {
    return std::find(itemTags->begin(), itemTags->end(), tag) != itemTags->end();
  });
}

bool PlixContentItem::HasDetails(const std::vector<std::type_index>& types) const {
  return std::all_of(types.begin(), types.end(), [this](std::type_index type) {
    // typeid gives the exact runtime type, so a detail of a class derived from the wanted one does
    // not count.
    return std::any_of(itemDetails.begin(), itemDetails.end(),
                       [type](const auto& detail) { return detail && std::type_index(typeid(*detail)) == type; });
  });
}

std::string PlixContentItem::ToString() const { return fmt::format("({}) {}", itemID, itemName); }

}  // namespace plix::content

namespace {

// The item's members as designer data holds them.
struct StoredItem {
  std::string itemName;
  int itemID = 0;
  std::vector<std::string> itemTags;
  std::vector<std::shared_ptr<plix::content::ContentItemDetail>> itemDetails;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("itemName", &StoredItem::itemName), Field("itemID", &StoredItem::itemID),
                           Field("itemTags", &StoredItem::itemTags), Field("itemDetails", &StoredItem::itemDetails));
  }
};

}  // namespace

using ItemPtr = std::shared_ptr<plix::content::PlixContentItem>;

engine::json::Json engine::json::Codec<ItemPtr>::Write(const ItemPtr& item) {
  if (!item) return Json();
  return engine::json::Write(StoredItem{item->ItemName(), item->ItemID(), item->ItemTags(), item->ItemDetails()});
}

bool engine::json::Codec<ItemPtr>::Read(const Json& j, ItemPtr& out, std::string& error) {
  auto item = std::make_shared<plix::content::PlixContentItem>();
  // The values are matched to members by position, so the member order of StoredItem matters here
  // and in Write.
  StoredItem stored{item->ItemName(), item->ItemID(), {}, {}};
  if (!engine::json::Read(j, stored, error)) return false;
  item->ItemName(std::move(stored.itemName));
  item->ItemID(stored.itemID);
  item->ItemTags(std::move(stored.itemTags));
  item->ItemDetails(std::move(stored.itemDetails));
  // The output is set only at this point, so a failed read leaves it untouched.
  out = std::move(item);
  return true;
}
