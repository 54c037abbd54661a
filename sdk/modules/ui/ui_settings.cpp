/*
 * Loads the UI settings together with the global configuration they name, and edits the panel and
 * popup id lists. Load works on copies, so edits stay out of the loaded assets. Adding moves an id
 * to the end, deleting drops its first occurrence, and setting replaces the whole list.
 */
#include "sdk/modules/ui/ui_settings.h"

#include <algorithm>

#include "engine/resources.h"
#include "sdk/content/plix_content_item.h"

namespace plix::modules::ui {
namespace {

// An id that is not in the list changes nothing. Of duplicates just the first goes: removing 3
// from 3, 5, 3 leaves 5, 3.
void EraseFirst(std::vector<int>& ids, int id) {
  if (auto it = std::find(ids.begin(), ids.end(), id); it != ids.end()) ids.erase(it);
}

// Moves the id to the end of the list.
void MoveToEnd(std::vector<int>& ids, int id) {
  // Erasing first avoids a second entry for a known id: adding 1 to 1, 2, 3 gives 2, 3, 1.
  EraseFirst(ids, id);
  ids.push_back(id);
}

std::vector<int> IdsOf(const core::ContentItemList& items) {
  std::vector<int> ids;
  for (const auto& item : items) {
    // Null items are skipped, so the result can be shorter than the input; order and duplicates
    // are kept.
    if (item) ids.push_back(item->ItemID());
  }
  return ids;
}

}  // namespace

engine::Result<std::shared_ptr<UISettings>> UISettings::Load(std::string_view path) {
  auto loaded = engine::Resources::Load<UISettings>(path);
  if (!loaded) return engine::Error{loaded.error()};
  auto settings = std::make_shared<UISettings>(**loaded);
  // The path comes from the settings just loaded, so this load has to be second. If it fails, the
  // caller gets the error and no half-filled settings.
  auto global = engine::Resources::Load<GlobalUIConfigurations>(settings->globalConfigPath);
  if (!global) return engine::Error{global.error()};
  // A copy of its own: the look-ups fill caches and the designer's operations edit it.
  settings->globalConfig = std::make_shared<GlobalUIConfigurations>(**global);
  return settings;
}

std::shared_ptr<MobileDeviceSpecs> UISettings::GetMobileDevice() {
  return globalConfig ? globalConfig->GetSpecForDevice(mobileDeviceType) : nullptr;
}

void UISettings::AddUIPanelItem(int newItemId) { MoveToEnd(uiPanelItemsIds, newItemId); }
void UISettings::DeleteUIPanelItem(int itemId) { EraseFirst(uiPanelItemsIds, itemId); }
void UISettings::SetUIPanelItems(const core::ContentItemList& panelItems) { uiPanelItemsIds = IdsOf(panelItems); }
void UISettings::AddUIPopupItem(int newItemId) { MoveToEnd(uiPopupItemIds, newItemId); }
void UISettings::DeleteUIPopupItem(int itemId) { EraseFirst(uiPopupItemIds, itemId); }
void UISettings::SetUIPopupItems(const core::ContentItemList& popupItems) { uiPopupItemIds = IdsOf(popupItems); }

}  // namespace plix::modules::ui
