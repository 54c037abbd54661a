#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/result.h"
#include "sdk/economy/game_economics_screens.h"
#include "sdk/economy/item_rarity.h"

namespace plix::economy {

// The item shop as the controller sees it: the screen that owns the unlocked lists and the items in use,
// and to which the controller forwards every item question and change. The shop's template carries one.
class PlixShopScreen : public engine::Component, public IPlixShopScreen {
 public:
  using ItemRarity = economy::ItemRarity;
  // Unlocked item ids per rarity, in unlock order.
  using UnlockedItems = std::map<ItemRarity, std::vector<int>>;

  // The unlocked lists themselves.
  virtual const UnlockedItems& UnLockedItemCount() const = 0;
  // The item in use of the first rarity that has one, or none (with a warning).
  virtual ItemAsset GetSelectedItem() = 0;
  virtual ItemAsset GetSelectedItem(ItemRarity itemRarity) = 0;
  virtual void UseItemById(int itemId, ItemRarity itemRarity) = 0;
  virtual engine::Result<ItemAsset> UnlockItemById(int itemId, ItemRarity itemRarity) = 0;
  virtual engine::Result<ItemAsset> UnlockItemByName(const std::string& itemName, ItemRarity itemRarity) = 0;
  virtual engine::Result<ItemAsset> UnlockRandomItem() = 0;
  virtual int MinMoneyRequiredToBuyItem() = 0;
  // The object of the camera that renders the shop's 3D previews, or null.
  virtual engine::GameObject* PreviewCamera() const = 0;
};

}  // namespace plix::economy
