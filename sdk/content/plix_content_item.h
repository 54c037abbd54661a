#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/json.h"
#include "sdk/content/content_item_detail.h"

namespace plix::content {

// A thing the game hands out, sells or shows: a name, an id, tags that say what kind of item it is
// and an ordered list of typed details. Designer data, held by the content module's settings.
class PlixContentItem {
 public:
  PlixContentItem();
  // Takes the name and id, shares the other item's tag list (the same list object) and clones each of
  // its details, in order.
  PlixContentItem(const PlixContentItem& other);
  PlixContentItem(PlixContentItem&&) = default;
  PlixContentItem& operator=(PlixContentItem&&) = default;
  PlixContentItem& operator=(const PlixContentItem&) = delete;

  const std::string& ItemName() const { return itemName; }
  void ItemName(std::string value) { itemName = std::move(value); }
  int ItemID() const { return itemID; }
  void ItemID(int value) { itemID = value; }
  // The tag list, which a copy shares.
  std::vector<std::string>& ItemTags() { return *itemTags; }
  const std::vector<std::string>& ItemTags() const { return *itemTags; }
  // Gives the item a list of its own.
  void ItemTags(std::vector<std::string> tags);
  std::vector<std::shared_ptr<ContentItemDetail>>& ItemDetails() { return itemDetails; }
  const std::vector<std::shared_ptr<ContentItemDetail>>& ItemDetails() const { return itemDetails; }
  void ItemDetails(std::vector<std::shared_ptr<ContentItemDetail>> details) { itemDetails = std::move(details); }

  // Every given tag is among the item's (exact, case-sensitive); false when none is given.
  bool HasTags(const std::vector<std::string>& tags) const;
  // For every given type the item has a detail of exactly that type; true when none is given.
  bool HasDetails(const std::vector<std::type_index>& types) const;

  // The first detail of exactly type T (a type derived from T does not match) and, unless
  // `itemDetailTag` is empty, with that tag; none when no detail matches.
  template <class T>
  std::shared_ptr<T> GetDetail(std::string_view itemDetailTag = {}) const {
    for (const auto& detail : itemDetails) {
      if (Matches<T>(detail, itemDetailTag)) return std::static_pointer_cast<T>(detail);
    }
    return nullptr;
  }

  // Every detail that `GetDetail` would consider, in list order.
  template <class T>
  std::vector<std::shared_ptr<T>> GetDetails(std::string_view itemDetailTag = {}) const {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& detail : itemDetails) {
      if (Matches<T>(detail, itemDetailTag)) found.push_back(std::static_pointer_cast<T>(detail));
    }
    return found;
  }

  // Some detail is a T or of a type derived from T.
  template <class T>
  bool HasDetail() const {
    for (const auto& detail : itemDetails) {
      if (dynamic_cast<const T*>(detail.get())) return true;
    }
    return false;
  }

  // "(12) Gold" for item 12 named Gold.
  std::string ToString() const;

 private:
  template <class T>
  static bool Matches(const std::shared_ptr<ContentItemDetail>& detail, std::string_view itemDetailTag) {
    return detail && typeid(*detail) == typeid(T) &&
           (itemDetailTag.empty() || detail->ItemDetailTag() == itemDetailTag);
  }

  std::string itemName = "Test";
  int itemID = -1;
  std::shared_ptr<std::vector<std::string>> itemTags;
  std::vector<std::shared_ptr<ContentItemDetail>> itemDetails;
};

}  // namespace plix::content

// {"itemName": ..., "itemID": ..., "itemTags": [...], "itemDetails": [details]}; members missing from
// the document keep the new-item values.
template <>
struct engine::json::Codec<std::shared_ptr<plix::content::PlixContentItem>> {
  static Json Write(const std::shared_ptr<plix::content::PlixContentItem>& item);
  static bool Read(const Json& j, std::shared_ptr<plix::content::PlixContentItem>& out, std::string& error);
};
