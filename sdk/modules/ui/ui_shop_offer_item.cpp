/*
 * Fills one shop cell from an offer and reacts when its toggle is switched on. Setup stores the
 * offer with its availability and lock state, and a later selection relies on those stored values
 * instead of asking the economics module again. Selecting a cell hands a priced offer to the panel
 * and, if the offer is owned, moves the in-use mark here.
 */
#include "sdk/modules/ui/ui_shop_offer_item.h"

#include "engine/invariant.h"
#include "engine/world.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/modules/ui/ui_shop_content.h"
#include "sdk/modules/ui/ui_shop_panel.h"

namespace plix::modules::ui {

void UIShopOfferItem::Setup(core::ContentItem offer, bool available, bool unlocked, bool preview) {
  // Runs before the null check, so a cell set up without an offer loses an earlier mark too.
  ShowInUse(false);
  offer_ = std::move(offer);
  isAvailable = available;
  isUnlocked = unlocked;
  showPreview = preview;
  if (!offer_) return;
  if (itemIcon) itemIcon->sprite = IconOf(*offer_);
  if (itemName) itemName->text = offer_->ItemName();

  auto price = offer_->GetDetail<content::PriceDetail>();
  if (price) {
    if (costItemIcon) costItemIcon->sprite = IconOf(price->PriceTypeId());
    if (costItemAmount) costItemAmount->text = engine::invariant::ToString(price->Amount());
  }
  // A locked offer shows its price only with previews on; an unavailable one shows none.
  bool showPrice = price && isAvailable && (showPreview || isUnlocked);
  SetShown(costItemIcon, showPrice);
  SetShown(costItemAmount, showPrice);

  if (background) background->sprite = isUnlocked ? unlockedSprite : lockedSprite;
  SetShown(lockIconPreview, showPreview && !isUnlocked);
  SetShown(lockTint, showPreview && !isUnlocked);
  SetShown(lockIconNoPreview, !showPreview && !isUnlocked);
}

void UIShopOfferItem::ShowInUse(bool inUse) { SetShown(itemInUseImage, inUse); }

void UIShopOfferItem::OnToggleChanged(bool isOn) {
  if (!isOn || !offer_) return;
  auto* panel = world().FindObjectOfType<UIShopPanel>(true);
  if (panel && offer_->GetDetail<content::PriceDetail>()) panel->ShowOffer(offer_);
  if (!IsOwned(offer_, isAvailable, isUnlocked)) return;
  auto economics = HubEconomics();
  if (!economics) return;
  // Puts the item in use: the one active item of its category, stored.
  for (auto* cell : world().FindObjectsOfType<UIShopOfferItem>(true)) cell->ShowInUse(false);
  economics->ActivateOfferItem(offer_);
  ShowInUse(true);
}

}  // namespace plix::modules::ui
