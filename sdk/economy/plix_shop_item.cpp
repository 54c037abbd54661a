/*
 * Fills one shop cell and switches its images as its state changes. Init comes first, because it
 * finds the button that the action methods need; the other methods then show or hide parts, and
 * OnUse and OnUnUse also keep _inUse.
 */
#include "sdk/economy/plix_shop_item.h"

#include "engine/invariant.h"
#include "engine/log.h"

namespace plix::economy {
namespace {

void Show(const engine::Ref<engine::ui::Image>& image, bool shown) {
  if (auto* at = image.Get()) at->gameObject().SetActive(shown);
}

}  // namespace

void PlixShopItem::Init(int id, std::string itemName, economy::ItemRarity itemRarity, std::string itemIcon) {
  _itemButton = gameObject().GetComponent<engine::ui::Button>();
  // The parameter is moved from here, so the label below reads the member.
  _itemName = std::move(itemName);
  itemId_ = id;
  itemRarity_ = itemRarity;
  gameObject().name(engine::EnumName(itemRarity) + "_" + engine::invariant::ToString(id));
  if (auto* label = _itemNameText.Get()) label->text = _itemName;
  if (auto* icon = _itemImage.Get()) icon->sprite = std::move(itemIcon);
}

// Adds to the listeners already there, so a second call without RemoveButtonAction makes one tap
// run both actions. Before Init it does nothing.
void PlixShopItem::SetButtonAction(std::function<void()> action) {
  if (auto* button = _itemButton.Get()) button->onClick().AddListener(std::move(action));
}

void PlixShopItem::RemoveButtonAction() {
  if (auto* button = _itemButton.Get()) button->onClick().RemoveAllListeners();
}

void PlixShopItem::OnSelect() { Show(_selectedImage, true); }

// Hides the highlight even for an item in use, whose used mark and _inUse stay as they are.
void PlixShopItem::OnDeselect() { Show(_selectedImage, false); }

void PlixShopItem::OnUnlocked() {
  Show(_lockedImage, false);
  Show(_itemImage, true);
}

void PlixShopItem::OnUse() {
  Show(_selectedImage, true);
  Show(_usedImage, true);
  _inUse = true;
  engine::Log::Info("Plix Shop Item ID:" + engine::invariant::ToString(itemId_) + " is being used");
}

void PlixShopItem::OnUnUse() {
  Show(_selectedImage, false);
  Show(_usedImage, false);
  _inUse = false;
}

}  // namespace plix::economy
