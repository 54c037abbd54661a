#pragma once

#include <memory>
#include <string>

#include "sdk/core/i_ad_manager.h"
#include "sdk/core/i_game_economics_manager.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/i_ui_manager.h"

namespace engine {
class Component;
}

// What the shop panel and its cells read of offers and content items, through the hub's modules.
namespace plix::modules::ui {

std::shared_ptr<core::IGameEconomicsManager> HubEconomics();
std::shared_ptr<core::IGameModManager> HubContent();
std::shared_ptr<core::IUIManager> HubUI();
std::shared_ptr<core::IAdManager> HubAds();
// The item's icon sprite; empty without an icon detail.
std::string IconOf(const content::PlixContentItem& item);
// The icon of the content item with this id; empty when there is none.
std::string IconOf(int itemId);
// The first package item of the offer, or -1.
int PackageItemId(const content::PlixContentItem& offer);
// An unlocked offer that is no longer available is owned only while the player holds its item; an
// offer that ran out (a limit of 0, an expired window) is not.
bool IsOwned(const core::ContentItem& offer, bool isAvailable, bool isUnlocked);

// Shows or hides the element's object; nothing without an element.
void SetShown(engine::Component* element, bool shown);

}  // namespace plix::modules::ui
