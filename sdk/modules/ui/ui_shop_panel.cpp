/*
 * Drives the shop from its category tabs to a purchase or an ad reward. InitializeShopPanel sorts
 * the offers into one list per category and builds the tabs; OpenSelectedTab then builds cells and
 * page marks from the list that the tab index picks. Opening the shop, changing tab or page and
 * completing a purchase all go through that rebuild, so availability and locks are read anew each
 * time. The ad callbacks only set flags, and Update settles the ad from them.
 */
#include "sdk/modules/ui/ui_shop_panel.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "sdk/content/content_item.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"
#include "sdk/data/inventory_data.h"
#include "sdk/data/record_services.h"
#include "sdk/modules/ui/ui_shop_content.h"
#include "sdk/modules/ui/ui_shop_offer_item.h"
#include "sdk/modules/ui/ui_shop_tab.h"

namespace plix::modules::ui {
namespace {

using engine::invariant::ToString;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Toggle;
using engine::ui::ToggleGroup;

constexpr engine::Color kCurrentPage{89 / 255.0f, 89 / 255.0f, 89 / 255.0f, 1};
constexpr engine::Color kOtherPage{164 / 255.0f, 164 / 255.0f, 164 / 255.0f, 1};
constexpr int kDebugCurrencyID = 1;
constexpr int kDebugCurrencyAmount = 1000;

void ClearChildren(RectTransform* container) {
  if (container) core::PlixExtensions::DestroyAllChildren(container->transform());
}

void SetScale(engine::Component* element, float scale) {
  if (element) element->transform().localScale = {scale, scale, scale};
}

bool IsItemActive(int itemId) {
  auto dataManager = data::HubDataManager();
  auto inventory = dataManager ? dataManager->GetInventory() : nullptr;
  // Without a data manager, an inventory or its record, the item counts as not in use.
  return inventory && inventory->Data() && inventory->Data()->GetItemByID(itemId)->active;
}

core::ContentItem CategoryItem(const core::ContentItemList& categories, int categoryId) {
  auto it = std::find_if(categories.begin(), categories.end(),
                         [categoryId](const core::ContentItem& item) { return item && item->ItemID() == categoryId; });
  return it == categories.end() ? nullptr : *it;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building and opening

void UIShopPanel::InitializeShopPanel() {
  if (initialized) return;
  if (auto uiManager = HubUI(); uiManager && !subscribedToShopButton_) {
    // The callback holds a Ref and looks the panel up when the event arrives, so an event that
    // comes after the panel is gone does nothing. OnDestroy unsubscribes with the same owner and
    // the name "OpenShop", so the two places must stay in step.
    uiManager->SubscribeUIEvent(
        core::UIEventType::OnShopButtonClicked,
        core::OnEventSent(this, "OpenShop", [ref = engine::Ref<UIShopPanel>(this)](const core::EventData& eventData) {
          if (auto* panel = ref.Get()) panel->OpenShop(eventData);
        }));
    subscribedToShopButton_ = true;
  }

  auto content = HubContent();
  auto reward = content ? content->GetRewardItem(adRewardID) : nullptr;
  if (rewardItemIcon && reward) rewardItemIcon->sprite = IconOf(reward->RewardItemID());
  if (rewardItemAmount) rewardItemAmount->text = ToString(rewardAmount);

  waitingForAdDismissal = false;
  adFinished = false;
  rewardGained = false;
  tabCategories.clear();
  ClearChildren(tabHeaderContainer);
  categorizedOffers.clear();

  auto economics = HubEconomics();
  auto economicsSettings = economics ? economics->GetSettings() : nullptr;
  auto categories = economicsSettings ? economicsSettings->GetShopCategoryItems() : core::ContentItemList{};
  auto* headerGroup = tabHeaderContainer ? tabHeaderContainer->gameObject().GetComponent<ToggleGroup>() : nullptr;
  for (const auto& offer : economics ? economics->GetAllShopOffers() : core::ContentItemList{}) {
    auto category = offer ? offer->GetDetail<content::ShopCategoryDetail>() : nullptr;
    if (!category) continue;
    int categoryId = category->CategoryId();
    if (!categorizedOffers.contains(categoryId)) {
      // Indexing alone inserts an empty list, which marks the category as seen. The first offer of
      // a category creates its tab and later ones only join the list: offers in categories 5, 2, 5
      // give the tabs 5 and 2, in that order.
      categorizedOffers[categoryId];
      auto categoryItem = CategoryItem(categories, categoryId);
      auto* tabObject = tabHeaderContainer
                            ? engine::Resources::Instantiate(tabEntryTemplate, &tabHeaderContainer->gameObject())
                            : nullptr;
      if (auto* tab = tabObject ? tabObject->GetComponent<UIShopTab>() : nullptr) {
        // A category without an item in the settings still gets a tab, named by its id: category
        // 12 reads "12".
        auto name = categoryItem ? categoryItem->ItemName() : ToString(categoryId);
        tabObject->name(name);
        if (showIconsForTabs) {
          tab->SetIconSprite(categoryItem ? IconOf(*categoryItem) : std::string());
        } else {
          tab->SetTitle(name);
        }
        // Taken before the push below, so the size is the index this category is about to get in
        // tabCategories: 0 for the first, 1 for the second.
        tab->TabIndex(static_cast<int>(tabCategories.size()));
        if (auto* toggle = tabObject->GetComponent<Toggle>()) {
          toggle->group(headerGroup);
          // Marks the selected tab; its cells are opened with the shop.
          toggle->SetIsOnWithoutNotify(tab->TabIndex() == selectedTabIndex);
        }
      }
      // Pushed even when no tab object was created, so that tab indexes keep matching the order of
      // the categories.
      tabCategories.push_back(categoryId);
    }
    categorizedOffers[categoryId].push_back(offer);
  }
  initialized = true;
}

void UIShopPanel::OpenShop(const core::EventData&) {
  InitializeShopPanel();
  OpenSelectedTab(true);
  StartAnimations();
  // Activated last, so the panel appears with its cells built and its elements in their end pose.
  gameObject().SetActive(true);
}

const core::ContentItemList& UIShopPanel::SelectedTabOffers() const {
  // The static empty list lets a reference be returned when the index matches no tab, as with
  // index 0 in a shop without categories.
  static const core::ContentItemList none;
  if (selectedTabIndex < 0 || static_cast<std::size_t>(selectedTabIndex) >= tabCategories.size()) return none;
  auto it = categorizedOffers.find(tabCategories[static_cast<std::size_t>(selectedTabIndex)]);
  return it == categorizedOffers.end() ? none : it->second;
}

// Creates cells for the tab's single-item offers on other pages too, and deactivates those. The
// cell whose item is in use is selected; failing that, the first unlocked one, on whichever page
// it lies, so the selected offer need not be on the visible page.
void UIShopPanel::OpenSelectedTab(bool animateOfferEntries) {
  UpdatePageIndicators();
  ClearChildren(offerContainer);
  auto economics = HubEconomics();
  if (!economics || !offerContainer) return;
  auto* group = offerContainer->gameObject().GetComponent<ToggleGroup>();
  // A designer value of 0 or less counts as 1, which keeps the division below valid.
  int perPage = std::max(1, itemPerPage);
  int shown = 0;
  bool activeFound = false;
  Toggle* firstUnlocked = nullptr;
  core::ContentItem firstUnlockedOffer;
  for (const auto& offer : SelectedTabOffers()) {
    auto package = offer->GetDetail<content::PackageDetail>();
    // Only offers of one item get a cell; the others still count in the pages.
    if (!package || package->Items().size() != 1) continue;
    // The running number covers single-item offers only: with 3 per page, numbers 0 to 2 fall on
    // page 0 and number 3 on page 1.
    int page = shown++ / perPage;
    bool available = economics->IsOfferAvailable(offer);
    bool unlocked = economics->GetOfferUnlockDate(offer) > 0;
    auto* cellObject = engine::Resources::Instantiate(offerItemTemplate, &offerContainer->gameObject());
    auto* cell = cellObject ? cellObject->GetComponent<UIShopOfferItem>() : nullptr;
    if (!cell) continue;
    cellObject->name(offer->ItemName());
    cell->Setup(offer, available, unlocked, showPreviewForLockedItems);
    auto* toggle = cellObject->GetComponent<Toggle>();
    if (toggle) {
      // A locked cell stays visible but cannot be switched on by the player.
      toggle->interactable(unlocked);
      toggle->group(group);
    }
    // The current page's cells are set back to 1 below. Those of other pages stay at 0 while
    // inactive, which never shows because a page change rebuilds them.
    if (animateOfferEntries) SetScale(cell, 0);
    if (IsItemActive(package->Items().front().itemId)) {
      if (toggle) toggle->isOn(true);
      activeFound = true;
      // Called directly, so the details are filled in even when the cell has no toggle.
      ShowOffer(offer);
    }
    if (page == currentPageIndex) {
      SetScale(cell, 1);
    } else {
      cellObject->SetActive(false);
    }
    // A toggle is required because the fallback after the loop selects the cell by switching it
    // on.
    if (unlocked && !firstUnlocked && toggle) {
      firstUnlocked = toggle;
      firstUnlockedOffer = offer;
    }
  }
  if (!activeFound && firstUnlocked) {
    firstUnlocked->isOn(true);
    ShowOffer(firstUnlockedOffer);
  }
}

void UIShopPanel::ShowOffer(const core::ContentItem& offer) {
  // Stored before the checks, so a null offer clears the selection and the purchase button's
  // handler then does nothing.
  selectedOffer = offer;
  auto economics = HubEconomics();
  if (!offer || !economics) return;
  if (selectedItemImage) selectedItemImage->sprite = IconOf(*offer);
  if (auto price = offer->GetDetail<content::PriceDetail>()) {
    if (selectedItemCostIcon) selectedItemCostIcon->sprite = IconOf(price->PriceTypeId());
    if (selectedItemCostText) selectedItemCostText->text = ToString(price->Amount());
  }
  bool available = economics->IsOfferAvailable(offer);
  bool unlocked = economics->GetOfferUnlockDate(offer) > 0;
  bool affordable = economics->CanPurchaseOffer(offer);
  // An unavailable offer hides the button, while a locked or unaffordable one leaves it visible
  // but disabled.
  if (purchaseButton) {
    purchaseButton->gameObject().SetActive(available);
    purchaseButton->interactable(available && unlocked && affordable);
  }
  SetShown(purchasedImage, IsOwned(offer, available, unlocked));
}

// ---------------------------------------------------------------------------------------------
// Tabs and pages

void UIShopPanel::ChangeToTab(int tabIndex) {
  // Another tab may have fewer pages, so it starts at page 0. Choosing the current tab again keeps
  // the page but still rebuilds the cells.
  if (tabIndex != selectedTabIndex) currentPageIndex = 0;
  selectedTabIndex = tabIndex;
  OpenSelectedTab(true);
}

int UIShopPanel::PageCount() const {
  auto count = static_cast<int>(SelectedTabOffers().size());
  int perPage = std::max(1, itemPerPage);
  // Rounds up: 7 offers at 3 per page give (7 + 2) / 3 = 3 pages, and no offers give 0.
  return (count + perPage - 1) / perPage;
}

void UIShopPanel::OnNextPageClicked() {
  // Wraps at the end: with 3 pages, page 2 leads to page 0. With no pages, 1 >= 0 holds and the
  // index stays at 0.
  currentPageIndex = currentPageIndex + 1 >= PageCount() ? 0 : currentPageIndex + 1;
  OpenSelectedTab(true);
}

void UIShopPanel::OnPreviousPageClicked() {
  // Wraps at the start: with 3 pages, page 0 leads to page 2. The max turns the -1 of an empty tab
  // into 0.
  currentPageIndex = currentPageIndex - 1 < 0 ? std::max(0, PageCount() - 1) : currentPageIndex - 1;
  OpenSelectedTab(true);
}

void UIShopPanel::UpdatePageIndicators() {
  if (!pageIndicatorContainer) return;
  ClearChildren(pageIndicatorContainer);
  for (int page = 0; page < PageCount(); ++page) {
    auto* indicator = engine::Resources::Instantiate(pageIndicatorTemplate, &pageIndicatorContainer->gameObject());
    if (auto* image = indicator ? indicator->GetComponent<Image>() : nullptr) {
      image->color = page == currentPageIndex ? kCurrentPage : kOtherPage;
    }
    engine::Log::Info(ToString(currentPageIndex));
  }
}

void UIShopPanel::StartAnimations() {
  // The start pose, then at once the end pose: no animation runs between them.
  if (backButtonTransform) backButtonTransform->anchoredPosition = {-backButtonTransform->sizeDelta.x, -30};
  // Parks the panel below its place by its own sizeDelta.y: 600 gives a y of -600.
  if (shopContentPanel) shopContentPanel->anchoredPosition = {0, -shopContentPanel->sizeDelta.y};
  auto* podiumGroup = itemPodium ? itemPodium->gameObject().GetComponent<engine::ui::CanvasGroup>() : nullptr;
  if (itemPodium) itemPodium->anchoredPosition = {0, 0};
  if (podiumGroup) podiumGroup->alpha = 0;
  // Inactive tabs are included because OpenShop calls this before it activates the panel.
  auto tabs = gameObject().GetComponentsInChildren<UIShopTab>(true);
  auto scaleAll = [&](float scale) {
    SetScale(selectedItemImage, scale);
    for (auto* tab : tabs) SetScale(tab, scale);
    SetScale(purchaseButton, scale);
    SetScale(purchasedImage, scale);
    SetScale(rewardedAdButton, scale);
  };
  scaleAll(0);

  if (backButtonTransform) backButtonTransform->anchoredPosition = {30, -30};
  if (shopContentPanel) shopContentPanel->anchoredPosition = {0, 0};
  if (itemPodium) itemPodium->anchoredPosition = {0, 295};
  // The podium fades in to full view.
  if (podiumGroup) podiumGroup->alpha = 1;
  scaleAll(1);
}

// ---------------------------------------------------------------------------------------------
// Buying and the rewarded ad

void UIShopPanel::OnPurchaseButtonClicked() {
  auto economics = HubEconomics();
  if (!economics || !selectedOffer) return;
  // The outcome arrives through the callback, so nothing is refreshed here; the Ref turns a result
  // that comes after the panel is gone into a no-op.
  economics->PurchaseOffer(selectedOffer, false,
                           core::OnPurchaseCompletedCallback(
                               this, "OnPurchaseCompleted",
                               [ref = engine::Ref<UIShopPanel>(this)](const core::ContentItem& offer, bool success) {
                                 if (auto* panel = ref.Get()) panel->OnPurchaseCompleted(offer, success);
                               }));
}

void UIShopPanel::OnPurchaseCompleted(const core::ContentItem&, bool success) {
  if (!success) return;
  if (auto economics = HubEconomics()) economics->ActivateOfferItem(selectedOffer);
  // The purchase can change which offers are available and which item is in use, so the cells are
  // rebuilt, this time without the zero-scale start.
  OpenSelectedTab(false);
}

void UIShopPanel::OnRewardedAdButtonClicked() {
  auto ads = HubAds();
  if (!ads) {
    engine::Log::Warning("Shop Panel: there is no ad module, so no rewarded ad is shown.");
    return;
  }
  auto ref = engine::Ref<UIShopPanel>(this);
  // Both handlers are in place before the ad is shown, so an outcome reported from within
  // ShowRewardedAd is not missed.
  ads->SubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(
      this, "HandleOnRewardedAdRewarded", [ref](const std::string& context, const std::string& adUnitID) {
        if (auto* panel = ref.Get()) panel->HandleOnRewardedAdRewarded(context, adUnitID);
      }));
  ads->SubscribeRewardedAdFinished(core::OnRewardedAdFinished(
      this, "HandleOnRewardedAdFinished", [ref](const std::string& context, const std::string& adUnitID) {
        if (auto* panel = ref.Get()) panel->HandleOnRewardedAdFinished(context, adUnitID);
      }));
  ads->ShowRewardedAd(RewardedAdContext);
  // An ad that finishes inside the call above is still settled, because adFinished stays set until
  // Update sees both flags.
  waitingForAdDismissal = true;
}

void UIShopPanel::HandleOnRewardedAdRewarded(const std::string&, const std::string&) {
  engine::Log::Info("Shop Panel: reward acquired");
  // Only noted here. Update pays the reward if this flag is set by the time it handles the
  // finished ad.
  rewardGained = true;
}

void UIShopPanel::HandleOnRewardedAdFinished(const std::string&, const std::string&) {
  adFinished = true;
  engine::Log::Info("Shop Panel: reward dismissed.");
}

void UIShopPanel::UnsubscribeAdHandlers() {
  auto ads = HubAds();
  if (!ads) return;
  // These carry no function: owner and name identify the subscription, so both must equal those
  // used in OnRewardedAdButtonClicked.
  ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(this, "HandleOnRewardedAdRewarded"));
  ads->UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished(this, "HandleOnRewardedAdFinished"));
}

void UIShopPanel::Update() {
  if (waitingForAdDismissal && adFinished) {
    // Both flags drop at once, so one finished ad is settled in one frame and cannot be paid again
    // in the next.
    waitingForAdDismissal = false;
    adFinished = false;
    engine::Log::Info("Shop Panel: Ad Dismissed");
    UnsubscribeAdHandlers();
    // An ad closed before its reward was reported ends here without a payment.
    if (rewardGained) {
      auto content = HubContent();
      auto economics = HubEconomics();
      if (content && economics) economics->Collect(content->GetRewardItem(adRewardID), rewardAmount);
    }
    // Reset whether or not anything was paid, so a reward cannot carry over to the next ad.
    rewardGained = false;
  }
  if (developmentBuild && engine::Input::GetKeyDown(engine::KeyCode::B)) {
    auto dataManager = data::HubDataManager();
    data::ChangeAndSave(dataManager ? dataManager->GetCurrency() : nullptr,
                        [](data::CurrencyData& record) { record.AddCurrency(kDebugCurrencyID, kDebugCurrencyAmount); });
  }
}

void UIShopPanel::OnDestroy() {
  if (subscribedToShopButton_) {
    if (auto uiManager = HubUI())
      uiManager->UnsubscribeUIEvent(core::UIEventType::OnShopButtonClicked, core::OnEventSent(this, "OpenShop"));
    subscribedToShopButton_ = false;
  }
  // The ad may still be running when the panel goes. If the flag is off, either no ad was started
  // or Update has already removed the handlers.
  if (waitingForAdDismissal) UnsubscribeAdHandlers();
}

}  // namespace plix::modules::ui
