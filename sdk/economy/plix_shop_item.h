#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/economy/item_rarity.h"

namespace plix::economy {

// One item cell of the shop: the item's icon and name under a lock cover, and the marks shown while the
// cell is highlighted and while its item is in use. Its object is named after the item ("Common_3").
class PlixShopItem : public engine::Component {
 public:
  // Designer parts, set by the cell's template: each is shown or hidden with its object.
  engine::Ref<engine::ui::Image> _selectedImage;
  engine::Ref<engine::ui::Image> _usedImage;
  engine::Ref<engine::ui::Image> _lockedImage;
  engine::Ref<engine::ui::Image> _itemImage;
  engine::Ref<engine::ui::Text> _itemNameText;

  void Init(int id, std::string itemName, economy::ItemRarity itemRarity, std::string itemIcon);
  void SetButtonAction(std::function<void()> action);
  void RemoveButtonAction();
  void OnSelect();
  void OnDeselect();
  void OnUnlocked();
  void OnUse();
  void OnUnUse();

  int ItemId() const { return itemId_; }
  void ItemId(int value) { itemId_ = value; }
  economy::ItemRarity ItemRarity() const { return itemRarity_; }
  void ItemRarity(economy::ItemRarity value) { itemRarity_ = value; }
  const std::string& ItemName() const { return _itemName; }
  bool InUse() const { return _inUse; }
  engine::ui::Image* ItemImage() const { return _itemImage.Get(); }
  engine::ui::Button* ItemButton() const { return _itemButton.Get(); }

 private:
  engine::Ref<engine::ui::Button> _itemButton;
  bool _inUse = false;
  std::string _itemName;
  int itemId_ = 0;
  economy::ItemRarity itemRarity_ = economy::ItemRarity::Common;
};

}  // namespace plix::economy
