#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/module_types.h"
#include "sdk/modules/ui/ui_screens.h"

namespace plix::modules::ui {

// The UI module's shop over the shop-offer module: one tab per shop category, the selected tab's offers
// as pages of selectable cells, the selected offer with its price and a buy button, an owned item put in
// use when its cell is selected, and a fixed reward for watching a rewarded ad. Opens on the UI event
// `OnShopButtonClicked` once the UI module has initialised it.
class UIShopPanel : public engine::Component, public IUIShopPanel {
 public:
  static constexpr const char* RewardedAdContext = "ShopReward";

  // Designer data. Templates are resource paths; sprites are sprite names.
  bool showPreviewForLockedItems = true;
  bool showIconsForTabs = false;
  int itemPerPage = 1;
  std::string tabEntryTemplate;
  engine::ui::RectTransform* tabHeaderContainer = nullptr;
  std::string offerItemTemplate;
  engine::ui::RectTransform* offerContainer = nullptr;
  engine::ui::Image* selectedItemImage = nullptr;
  engine::ui::Image* selectedItemCostIcon = nullptr;
  engine::ui::Text* selectedItemCostText = nullptr;
  engine::ui::Button* purchaseButton = nullptr;
  engine::ui::Button* rewardedAdButton = nullptr;
  engine::ui::Image* purchasedImage = nullptr;
  engine::ui::RectTransform* shopContentPanel = nullptr;
  engine::ui::RectTransform* backButtonTransform = nullptr;
  engine::ui::RectTransform* itemPodium = nullptr;
  int adRewardID = 0;
  int rewardAmount = 0;
  engine::ui::Image* rewardItemIcon = nullptr;
  engine::ui::Text* rewardItemAmount = nullptr;
  std::string pageIndicatorTemplate;
  engine::ui::RectTransform* pageIndicatorContainer = nullptr;
  // Development builds only: the key B adds 1000 of currency 1.
  bool developmentBuild = false;

  // Builds the tabs and the category lists once; later calls do nothing.
  void InitializeShopPanel() override;
  void OpenShop(const core::EventData& eventData);
  // Rebuilds the selected tab's cells and the page indicators and selects a cell.
  void OpenSelectedTab(bool animateOfferEntries);
  void ShowOffer(const core::ContentItem& offer);
  void ChangeToTab(int tabIndex);
  // Pages of the selected tab's offers, counting those that get no cell.
  int PageCount() const;
  void UpdatePageIndicators();
  void StartAnimations();
  void OnNextPageClicked();
  void OnPreviousPageClicked();
  void OnPurchaseButtonClicked();
  void OnRewardedAdButtonClicked();
  void HandleOnRewardedAdRewarded(const std::string& context, const std::string& adUnitID);
  void HandleOnRewardedAdFinished(const std::string& context, const std::string& adUnitID);
  void OnPurchaseCompleted(const core::ContentItem& offer, bool success);

  const std::vector<int>& TabCategories() const { return tabCategories; }
  int SelectedTabIndex() const { return selectedTabIndex; }
  int CurrentPageIndex() const { return currentPageIndex; }
  const core::ContentItem& SelectedOffer() const { return selectedOffer; }

 protected:
  // Pays a watched ad once it has been dismissed, and reads the debug key.
  void Update() override;
  void OnDestroy() override;

 private:
  const core::ContentItemList& SelectedTabOffers() const;
  void UnsubscribeAdHandlers();

  std::map<int, core::ContentItemList> categorizedOffers;
  std::vector<int> tabCategories;
  int selectedTabIndex = 0;
  int currentPageIndex = 0;
  core::ContentItem selectedOffer;
  bool initialized = false;
  bool waitingForAdDismissal = false;
  bool adFinished = false;
  bool rewardGained = false;
  bool subscribedToShopButton_ = false;
};

}  // namespace plix::modules::ui
