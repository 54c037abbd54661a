/*
 * Answers look-ups over the designer's lists through maps that are filled on the first call, and
 * edits the list of content items. Each getter first passes its list, key and value functions to
 * `BuildOnce`, then reads the map with `Find`. Adding or deleting a content item empties the id
 * map, so the next look-up rebuilds it from the changed list.
 */
#include "sdk/modules/ui/global_ui_configurations.h"

#include <algorithm>
#include <climits>

#include "engine/log.h"
#include "engine/random.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/plix_content_item.h"

namespace plix::modules::ui {
namespace {

template <class Key>
std::string KeyText(const Key& key) {
  // The branch must be decided at compile time, since `std::to_string` has no overload for a
  // scoped enum.
  if constexpr (std::is_enum_v<Key>) {
    return engine::EnumName(key);
  } else {
    return std::to_string(key);
  }
}

// Builds the cache from the list once; an entry whose key is already in it is reported and skipped.
template <class Key, class Value, class List, class KeyOf, class ValueOf>
void BuildOnce(std::map<Key, Value>& cache, const List& list, const char* what, KeyOf keyOf, ValueOf valueOf) {
  // An empty cache doubles as the mark for "not built yet". An empty list is therefore tried again
  // on each call, and entries put in it later are still picked up.
  if (!cache.empty()) return;
  for (const auto& entry : list) {
    auto key = keyOf(entry);
    // `emplace` leaves an existing key's value alone, so with ids 7, 7 the first item stays and
    // the second is logged.
    if (!cache.emplace(key, valueOf(entry)).second) {
      engine::Log::Error(std::string("[UI] GlobalUIConfigurations lists ") + what + " " + KeyText(key) +
                         " twice; the first entry is used.");
    }
  }
}

template <class Key, class Value>
Value Find(const std::map<Key, Value>& cache, const Key& key) {
  auto it = cache.find(key);
  // A missing key gives the value type's default: a null pointer, an empty string or false. An
  // unlisted panel thus reads as not horizontal.
  return it == cache.end() ? Value{} : it->second;
}

}  // namespace

std::shared_ptr<MobileDeviceSpecs> GlobalUIConfigurations::GetSpecForDevice(core::MobileDeviceType deviceType) {
  // The cache holds copies, so changing a returned spec leaves `deviceSpecs` as it was, but later
  // callers asking for that device share the changed copy.
  BuildOnce(
      deviceSpecsCache, deviceSpecs, "the device", [](const MobileDeviceSpecs& s) { return s.mobileDeviceType; },
      [](const MobileDeviceSpecs& s) { return std::make_shared<MobileDeviceSpecs>(s); });
  return Find(deviceSpecsCache, deviceType);
}

std::string GlobalUIConfigurations::GetTemplateForPanel(UIPanelType panelType) {
  BuildOnce(
      templateLinksCache, templateLinks, "a template for the panel position",
      [](const UIPanelTemplateLink& l) { return l.panelType; },
      [](const UIPanelTemplateLink& l) { return l.panelTemplate; });
  return Find(templateLinksCache, panelType);
}

bool GlobalUIConfigurations::IsPanelHorizontal(UIPanelType panelType) {
  BuildOnce(
      layoutingLinksCache, layoutingLinks, "a layout for the panel position",
      [](const UIPanelLayoutLink& l) { return l.panelType; },
      [](const UIPanelLayoutLink& l) { return l.isHorizontal; });
  return Find(layoutingLinksCache, panelType);
}

core::ContentItem GlobalUIConfigurations::GetContentItemById(int itemId) {
  BuildOnce(
      contentItemCacheById, contentItems, "the content item", [](const core::ContentItem& i) { return i->ItemID(); },
      [](const core::ContentItem& i) { return i; });
  return Find(contentItemCacheById, itemId);
}

core::ContentItemList GlobalUIConfigurations::GetContentItemsById(const std::vector<int>& itemIds) {
  core::ContentItemList found;
  for (int id : itemIds) {
    // Unknown ids are dropped, so the result can be shorter than `itemIds` and its indexes need
    // not match. An id given twice is returned twice.
    if (auto item = GetContentItemById(id)) found.push_back(std::move(item));
  }
  return found;
}

void GlobalUIConfigurations::AddContentItem(core::ContentItem newItem, core::ContentItem originalItem) {
  // Edits drop the id cache, so that look-ups see them.
  contentItemCacheById.clear();
  if (!originalItem) {
    contentItems.push_back(std::move(newItem));
    return;
  }
  auto position = content::ContentItemUtility::RemoveItemsWithId(contentItems, originalItem->ItemID());
  // The insertion follows the removal, so the position is applied to the already shortened list.
  contentItems.insert(position ? contentItems.begin() + static_cast<std::ptrdiff_t>(*position) : contentItems.end(),
                      std::move(newItem));
}

void GlobalUIConfigurations::DeleteContentItem(const core::ContentItem& item) {
  if (!item) return;
  contentItemCacheById.clear();
  // Matching goes by id, not by object, so a different item with the same id is removed too.
  content::ContentItemUtility::RemoveItemsWithId(contentItems, item->ItemID());
}

core::ContentItem GlobalUIConfigurations::CreateUIPopupItem() {
  // The item is returned without being put in `contentItems`; that takes a separate
  // `AddContentItem` call.
  return content::ContentItemUtility::CreateUIPopupItem(engine::Random::Range(0, INT_MAX));
}

}  // namespace plix::modules::ui
