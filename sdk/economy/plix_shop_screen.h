#pragma once

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/result.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"
#include "sdk/economy/game_economics_screens.h"
#include "sdk/economy/item_category_page.h"
#include "sdk/economy/item_rarity.h"
#include "sdk/economy/plix_shop_item.h"

namespace plix::economy {

// The item shop: one tab and one paged grid of cells per rarity, a preview of the item in use, a button
// that buys a random box of the active rarity for coins, a rewarded-ad button that gives coins and a
// close button. It owns the unlocked lists and the items in use, writes every change to the shop save
// file and reports it to the game through its two events and to analytics through the game event bus.
// The controller creates it hidden, forwards every item question and change to it and opens it.
class PlixShopScreen : public engine::Component, public IPlixShopScreen {
 public:
  using ItemRarity = economy::ItemRarity;
  // Who asked: the player in the shop, or the game through the controller.
  enum class AnalyticsSource { Shop = 0, External = 1 };
  // Unlocked item ids per rarity, in unlock order.
  using UnlockedItems = std::map<ItemRarity, std::vector<int>>;
  using Cells = ItemCategoryPage::Cells;

  static constexpr int CommonItemPrice = 750;
  static constexpr int RareItemPrice = 2000;
  static constexpr int EpicItemPrice = 9000;
  // The context of the shop's rewarded ads, and the one an interstitial shown in a rewarded ad's place
  // reports its reward with.
  static constexpr std::string_view ShopRewardedContext = "ShopRewarded";
  static constexpr std::string_view InsteadOfRewardedContext = "InsteadOfRewarded";

  static int GetItemPrice(ItemRarity itemRarity);
  // The coins one rewarded ad gives.
  static int GetRewardAmount() { return 500; }

  // Designer parts, set by the shop's template.
  float _waitingTime = 0.2f;
  int _itemCountToTravel = 6;
  engine::Ref<engine::GameObject> _previewCamera;
  engine::Ref<engine::ui::Toggle> _commonToggle;
  engine::Ref<engine::ui::Toggle> _rareToggle;
  engine::Ref<engine::ui::Toggle> _epicToggle;
  engine::Ref<engine::GameObject> _commonToggleObject;
  engine::Ref<engine::GameObject> _rareToggleObject;
  engine::Ref<engine::GameObject> _epicToggleObject;
  // Every control locked while a box opens.
  std::vector<engine::Ref<engine::ui::Selectable>> _buttons;
  engine::Ref<engine::ui::Button> _buyButton;
  engine::Ref<engine::ui::Text> _buyButtonPriceText;
  engine::Ref<engine::ui::Text> _rewardedButtonPriceText;
  engine::Ref<engine::ui::Button> _closeButton;
  // Common, Rare and Epic: index = rarity number.
  std::array<engine::Ref<ItemCategoryPage>, 3> _itemCategories;
  engine::Ref<engine::ui::Image> _itemPreviewImage;
  // Placeholder sprites of the preview while a rarity has no item in use.
  std::string _itemPreviewImageCommon;
  std::string _itemPreviewImageRare;
  std::string _itemPreviewImageEpic;
  engine::Ref<engine::ui::RawImage> _itemPreview3DRawImage;

  ScreenOpened::Event& OnScreenOpened() override { return screenOpened_; }
  ScreenClosed::Event& OnScreenClosed() override { return screenClosed_; }
  economy::NewItemUnlocked::Event& NewItemUnlocked() override { return newItemUnlocked_; }
  economy::SelectedItemChanged::Event& SelectedItemChanged() override { return selectedItemChanged_; }
  void OnRewardedButtonClicked() override;
  void CloseScreen() override;
  void Init() override;
  void Setup() override;

  // The item operations the controller forwards; a test shop may stand in for them.
  // The unlocked lists themselves.
  virtual const UnlockedItems& UnLockedItemCount() const { return _unlockedShopItems; }
  // The item in use of the first rarity that has one, or none (with a warning).
  virtual ItemAsset GetSelectedItem();
  virtual ItemAsset GetSelectedItem(ItemRarity itemRarity);
  virtual void UseItemById(int itemId, ItemRarity itemRarity);
  virtual engine::Result<ItemAsset> UnlockItemById(int itemId, ItemRarity itemRarity);
  virtual engine::Result<ItemAsset> UnlockItemByName(const std::string& itemName, ItemRarity itemRarity);
  // None (with a warning) when the drawn rarity has no locked item.
  virtual engine::Result<ItemAsset> UnlockRandomItem();
  virtual int MinMoneyRequiredToBuyItem();
  // The object of the camera that renders the shop's 3D previews, or null.
  virtual engine::GameObject* PreviewCamera() const { return _previewCamera.Get(); }

  engine::Result<ItemAsset> GetItemById(int itemId, ItemRarity itemRarity) const;
  engine::Result<ItemAsset> GetItemByName(const std::string& itemName, ItemRarity itemRarity) const;
  // The controller's locked items of the rarity, and its unlocked items of the active tab's rarity.
  int LockedItemCount(ItemRarity itemRarity) const;
  int UnlockedItemCount() const;
  int GetTotalCoin() const;
  // The cells of the rarity; null (with an error) for a value that is no rarity.
  Cells* ItemArrayDecider(ItemRarity itemRarity);

  // The buy button's price and state for the rarity, and the rewarded button's label.
  void SetBuyButtonInteractability(int lockedItemCount, ItemRarity itemRarity);
  // The buy button's action: pays the active rarity's price and opens a box of it.
  void BuyRandomBox();
  // Highlights a random locked cell of the rarity (not the one highlighted last while another is locked)
  // and unlocks it when `pick` is set; none (with a warning) when the rarity has no locked cell.
  std::optional<int> SelectRandomItem(ItemRarity itemRarity, bool pick, AnalyticsSource source);
  void SelectItem(int itemId, ItemRarity itemRarity);
  void DeselectItem(int itemId, ItemRarity itemRarity);
  // Shows the cell's item as its icon or as a 3D model under the preview camera; returns its asset.
  ItemAsset EnablePreview(PlixShopItem& cell);
  void Destroy3DPreviewObject();

  ItemCategoryPage* ActiveItemCategory() const { return _activeItemCategory.Get(); }
  PlixShopItem* InUseItem() const { return _inUseItem.Get(); }
  bool BuyInProgress() const { return _buyInProgress; }
  bool Initialized() const { return _initialized; }
  engine::GameObject* PreviewObject() const { return _3dPreviewObject.Get(); }
  PlixShopItem* FindCell(int itemId, ItemRarity itemRarity);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::ui::Toggle* Tab(ItemRarity itemRarity) const;
  ItemCategoryPage* Page(ItemRarity itemRarity) const;
  ItemRarity ActiveRarity() const;
  ItemCategoryPage* FirstPage() const;
  ItemAsset AssetOf(const PlixShopItem& cell) const;
  void BuildCategoryPages();
  void LoadUnlockedShopItems();
  void MakeActive(ItemRarity itemRarity);
  void AttachTabListeners();
  void OnTabSwitchedOn(ItemRarity itemRarity);
  void ShowPreviewImage(std::string sprite);
  void RefreshBuyButton();
  engine::Status PickItem(int itemId, ItemRarity itemRarity, AnalyticsSource source);
  engine::Status UseItem(int itemId, ItemRarity itemRarity, AnalyticsSource source);
  void UnUseItem(ItemRarity itemRarity);
  void RemoveOtherCategoryItems(ItemRarity itemRarity);
  void RemoveOtherCategoryItem(ItemRarity itemRarity);
  void DeselectAllItems(const Cells& cells);
  void SetShopItemSelectable(PlixShopItem& cell);
  void SetShopItemUnSelectable(PlixShopItem& cell);
  void SendItemEvent(std::string_view eventName, const ItemAsset& item, AnalyticsSource source, bool withCost);
  engine::Routine OpenRandomBox(ItemRarity itemRarity, float waitingTime, int itemCountToTravel);
  void OpenBox(ItemRarity itemRarity);
  void LockButtons();
  void UnlockButtons();
  void SubscribeRewardedHandlers();
  void UnsubscribeRewardedHandlers();
  void OnShopRewarded(const std::string& context);
  void OnShopRewardedClosed(const std::string& context);
  void GrantReward();

  ScreenOpened::Event screenOpened_;
  ScreenClosed::Event screenClosed_;
  economy::NewItemUnlocked::Event newItemUnlocked_;
  economy::SelectedItemChanged::Event selectedItemChanged_;

  UnlockedItems _unlockedShopItems{{ItemRarity::Common, {}}, {ItemRarity::Rare, {}}, {ItemRarity::Epic, {}}};
  Cells _plixCommonShopItems;
  Cells _plixRareShopItems;
  Cells _plixEpicShopItems;
  engine::Ref<PlixShopItem> _inUseItem;
  int _previouslySelectedItemId = std::numeric_limits<int>::min();
  ItemRarity _previouslySelectedItemRarity = ItemRarity::Common;
  engine::Ref<ItemCategoryPage> _activeItemCategory;
  bool _buyInProgress = false;
  bool _initialized = false;
  engine::Ref<engine::GameObject> _3dPreviewObject;
  engine::Coroutine box_;
  ItemRarity boxRarity_ = ItemRarity::Common;
  // The controls a box locked, with whether each took taps before.
  std::vector<std::pair<engine::Ref<engine::ui::Selectable>, bool>> locked_;
};

}  // namespace plix::economy

template <>
struct engine::EnumNames<plix::economy::PlixShopScreen::AnalyticsSource> {
  static constexpr std::array names{std::string_view("Shop"), std::string_view("External")};
};
