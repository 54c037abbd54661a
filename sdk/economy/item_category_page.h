#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/scroll_snap.h"
#include "sdk/economy/game_economics_screens.h"
#include "sdk/economy/item_rarity.h"
#include "sdk/economy/plix_shop_item.h"

namespace plix::economy {

// The cells of one rarity, laid out six to a grid page on a page-snapping view with one indicator per
// page, and the cell whose item is in use in that rarity. The view follows the item in use when the page
// is shown and each newly unlocked item of its rarity.
class ItemCategoryPage : public engine::Component {
 public:
  using Cells = std::vector<engine::Ref<PlixShopItem>>;

  static constexpr int ItemsPerPage = 6;

  // Designer parts, set by the shop's template; the three templates are resource paths.
  economy::ItemRarity _itemRarity = economy::ItemRarity::Common;
  engine::Ref<engine::ui::HorizontalScrollSnap> _horizontalScrollSnap;
  engine::Ref<engine::GameObject> _contentParent;
  // Holds the page indicators and the toggle group that keeps one of them on.
  engine::Ref<engine::GameObject> _pageTickToggleParent;
  std::string _itemsGridLayoutRectTransform;
  std::string _shopItem;
  std::string _pageTickToggle;

  PlixShopItem* CategoryActiveItem() const { return categoryActiveItem_.Get(); }
  void CategoryActiveItem(PlixShopItem* cell) { categoryActiveItem_ = cell; }

  // Builds the grid pages, indicators and cells for the items, in their order, into `cells`. The shop
  // screen calls it once the controller knows the screen, whose unlocks the page then follows.
  void Create(Cells& cells, const std::vector<ItemAsset>& items);
  // Scrolls to the item's page when the item is of this page's rarity.
  void SetPageIndex(int itemId, economy::ItemRarity itemRarity);
  void OnNewItemUnlocked(const ItemAsset& unlockedItem);
  // The view starts on the page of the item in use, when there is one.
  void SetStartingPage();
  static int GetItemBelongedPageIndex(int itemId) { return itemId / ItemsPerPage; }

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Ref<PlixShopItem> categoryActiveItem_;
  engine::Ref<engine::Component> shop_;
};

}  // namespace plix::economy
