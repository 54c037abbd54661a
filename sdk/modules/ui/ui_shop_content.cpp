/*
 * Gives the shop panel and its cells access to the hub's modules and the few facts about offers
 * that they share: icons, the packaged item and ownership. A missing hub, item or detail comes
 * back as null, an empty string, -1 or false, so callers test one result instead of each step on
 * the way.
 */
#include "sdk/modules/ui/ui_shop_content.h"

#include "engine/object.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::modules::ui {

std::shared_ptr<core::IGameEconomicsManager> HubEconomics() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->GameEconomicsManager() : nullptr;
}

std::shared_ptr<core::IGameModManager> HubContent() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->GameModManager() : nullptr;
}

std::shared_ptr<core::IUIManager> HubUI() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->UIManager() : nullptr;
}

std::shared_ptr<core::IAdManager> HubAds() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->AdManager() : nullptr;
}

std::string IconOf(const content::PlixContentItem& item) {
  auto icon = item.GetDetail<content::IconDetail>();
  return icon ? icon->ItemIcon() : std::string();
}

std::string IconOf(int itemId) {
  auto content = HubContent();
  auto item = content ? content->GetContentItemById(itemId) : nullptr;
  return item ? IconOf(*item) : std::string();
}

int PackageItemId(const content::PlixContentItem& offer) {
  // Only the first entry counts: a package of items 7 and 9 yields 7. A missing package and an
  // empty one both yield -1.
  auto package = offer.GetDetail<content::PackageDetail>();
  return package && !package->Items().empty() ? package->Items().front().itemId : -1;
}

bool IsOwned(const core::ContentItem& offer, bool isAvailable, bool isUnlocked) {
  if (!offer || !isUnlocked || isAvailable) return false;
  auto economics = HubEconomics();
  int itemId = PackageItemId(*offer);
  // The itemId test keeps the -1 of an offer without package items out of the amount lookup.
  return economics && itemId >= 0 && economics->GetAmountInPlayer(itemId) > 0;
}

void SetShown(engine::Component* element, bool shown) {
  if (element) element->gameObject().SetActive(shown);
}

}  // namespace plix::modules::ui
