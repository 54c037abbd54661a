/*
 * Builds the shop panel, its tabs, offer cells and page indicators as object trees in code. Each
 * builder makes a root under the given parent, adds the components, creates the children and
 * stores pointers to them in the component's fields, then returns the root. The panel gets the
 * paths of the other three templates rather than built objects. RegisterShopPanelTemplates ties
 * the builders to those paths, so both sides must use the same constants.
 */
#include "sdk/modules/ui/ui_shop_panel_templates.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/modules/ui/ui_currency_entry.h"
#include "sdk/modules/ui/ui_shop_offer_item.h"
#include "sdk/modules/ui/ui_shop_panel.h"
#include "sdk/modules/ui/ui_shop_tab.h"

namespace plix::modules::ui {
namespace {

using engine::GameObject;
using namespace engine::ui;

constexpr engine::Color kShade{0, 0, 0, 0.6f};

// Returns the caller's own copy: the first dereference unwraps the load result, the second the
// asset. A failed load is logged and gives a default ShopPanelData, so builders need no error
// branch; they then work with one item per page and empty captions.
ShopPanelData LoadData() {
  auto loaded = engine::Resources::Load<ShopPanelData>(ShopPanelData::AssetPath);
  if (loaded) return **loaded;
  engine::Log::Error("[UI] " + loaded.error());
  return ShopPanelData{};
}

Image* MakeImage(GameObject& parent, std::string name) {
  return MakePanel(parent, std::move(name))->GetComponent<Image>();
}

// An image with a caption, for the front ends that cannot draw the image.
Image* MakeLabelledImage(GameObject& parent, std::string name, std::string caption) {
  auto* image = MakeImage(parent, std::move(name));
  MakeText(image->gameObject(), "Text", std::move(caption));
  return image;
}

// Returns the transform and not the object, because the panel's container fields hold
// RectTransforms. Callers get back to the object through gameObject().
RectTransform* MakeContainer(GameObject& parent, std::string name) {
  auto* object = MakeRect(parent, std::move(name));
  object->AddComponent<HorizontalLayoutGroup>()->spacing = 16;
  return object->GetComponent<RectTransform>();
}

GameObject* BuildShopPanel(engine::World& world, GameObject* parent) {
  auto data = LoadData();
  auto* root = world.CreateGameObject(std::string("ShopPanel"), parent);
  auto* rect = root->AddComponent<RectTransform>();
  // Anchors on opposite corners with no extra size stretch the panel over its whole parent.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  root->AddComponent<Image>()->color = kShade;
  auto* panel = root->AddComponent<UIShopPanel>();
  panel->showPreviewForLockedItems = data.showPreviewForLockedItems;
  panel->showIconsForTabs = data.showIconsForTabs;
  panel->itemPerPage = data.itemPerPage;
  panel->adRewardID = data.adRewardID;
  panel->rewardAmount = data.rewardAmount;
  panel->developmentBuild = data.developmentBuild;
  // These must be the paths that RegisterShopPanelTemplates registers, since the panel has no
  // other link to the builders of its parts.
  panel->tabEntryTemplate = std::string(ShopTabTemplatePath);
  panel->offerItemTemplate = std::string(ShopOfferItemTemplatePath);
  panel->pageIndicatorTemplate = std::string(ShopPageIndicatorTemplatePath);

  auto* back = MakeButton(*root, "BackButton", data.backButtonText);
  panel->backButtonTransform = back->gameObject().GetComponent<RectTransform>();
  // The listener holds a Ref and asks it at each click, so a click after the root is gone does
  // nothing. Closing only deactivates the root; the built tree stays and can be activated again.
  back->onClick().AddListener([object = engine::Ref<GameObject>(root)] {
    if (auto* shop = object.Get()) shop->SetActive(false);
  });

  auto* currency = MakeRect(*root, "CurrencyEntry");
  currency->AddComponent<HorizontalLayoutGroup>();
  auto* entry = currency->AddComponent<UICurrencyEntry>();
  entry->currencyID = data.currencyID;
  entry->currencyIcon = MakeImage(*currency, "CurrencyIcon");
  entry->currencyAmount = MakeText(*currency, "CurrencyAmount", "");

  auto* content = MakeRect(*root, "ShopContent");
  content->AddComponent<VerticalLayoutGroup>()->spacing = 24;
  panel->shopContentPanel = content->GetComponent<RectTransform>();
  panel->tabHeaderContainer = MakeContainer(*content, "Tabs");
  // The group sits on the container itself. BuildShopTab does not assign its Toggle to a group,
  // and the same holds for the offer cells and the group on "Offers".
  panel->tabHeaderContainer->gameObject().AddComponent<ToggleGroup>();
  auto* offers = MakeRect(*content, "Offers");
  offers->AddComponent<GridLayoutGroup>()->cellSize = {300, 300};
  offers->AddComponent<ToggleGroup>();
  panel->offerContainer = offers->GetComponent<RectTransform>();
  // Creation order is layout order here: previous button, indicators, next button. The indicators
  // get a nested container, so adding or removing them leaves the two buttons in place.
  auto* pages = MakeContainer(*content, "Pages");
  OnClick(MakeButton(pages->gameObject(), "PreviousPageButton", data.previousPageButtonText), panel,
          &UIShopPanel::OnPreviousPageClicked);
  panel->pageIndicatorContainer = MakeContainer(pages->gameObject(), "PageIndicators");
  OnClick(MakeButton(pages->gameObject(), "NextPageButton", data.nextPageButtonText), panel,
          &UIShopPanel::OnNextPageClicked);

  auto* podium = MakeRect(*root, "ItemPodium");
  podium->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  podium->AddComponent<CanvasGroup>();
  panel->itemPodium = podium->GetComponent<RectTransform>();
  panel->selectedItemImage = MakeImage(*podium, "SelectedItemImage");
  panel->selectedItemCostIcon = MakeImage(*podium, "SelectedItemCostIcon");
  panel->selectedItemCostText = MakeText(*podium, "SelectedItemCostText", "");
  panel->purchaseButton = MakeButton(*podium, "PurchaseButton", data.purchaseButtonText);
  OnClick(panel->purchaseButton, panel, &UIShopPanel::OnPurchaseButtonClicked);
  panel->purchasedImage = MakeLabelledImage(*podium, "PurchasedImage", data.purchasedText);
  // The podium starts in the state of an item not yet bought: purchase button shown, purchased
  // mark hidden.
  panel->purchasedImage->gameObject().SetActive(false);

  panel->rewardedAdButton = MakeButton(*root, "RewardedAdButton", data.rewardedAdButtonText);
  OnClick(panel->rewardedAdButton, panel, &UIShopPanel::OnRewardedAdButtonClicked);
  // The reward icon and amount are children of the ad button, so they show and hide together with
  // it.
  panel->rewardItemIcon = MakeImage(panel->rewardedAdButton->gameObject(), "RewardItemIcon");
  panel->rewardItemAmount = MakeText(panel->rewardedAdButton->gameObject(), "RewardItemAmount", "");
  return root;
}

// Makes both an icon and a title, although a tab shows one of them: SetIconSprite or SetTitle
// later hides the other. The tab index stays 0 until it is set from outside, so each new tab needs
// its index before its toggle can select the right page.
GameObject* BuildShopTab(engine::World& world, GameObject* parent) {
  auto* root = world.CreateGameObject(std::string("Tab"), parent);
  root->AddComponent<RectTransform>();
  auto* toggle = root->AddComponent<Toggle>();
  auto* tab = root->AddComponent<UIShopTab>();
  tab->tabIcon = MakeImage(*root, "TabIcon");
  tab->tabTitle = MakeText(*root, "TabTitle", "");
  OnToggled(toggle, tab, &UIShopTab::OnShopTabSelectionChanged);
  return root;
}

// Loads the designer data for itself, as it shares nothing with BuildShopPanel but the asset. Only
// sprites and captions are filled in here; name, cost and icon stay blank for the code that shows
// an offer.
GameObject* BuildShopOfferItem(engine::World& world, GameObject* parent) {
  auto data = LoadData();
  auto* root = world.CreateGameObject(std::string("OfferItem"), parent);
  root->AddComponent<RectTransform>();
  auto* cell = root->AddComponent<UIShopOfferItem>();
  // The background is an Image on the root, so the children made below are drawn over it.
  cell->background = root->AddComponent<Image>();
  auto* toggle = root->AddComponent<Toggle>();
  cell->lockedSprite = data.lockedSprite;
  cell->unlockedSprite = data.unlockedSprite;
  cell->adWatchIcon = data.adWatchIcon;
  cell->itemName = MakeText(*root, "ItemName", "");
  cell->itemIcon = MakeImage(*root, "ItemIcon");
  cell->costItemIcon = MakeImage(*root, "CostItemIcon");
  cell->costItemAmount = MakeText(*root, "CostItemAmount", "");
  cell->itemInUseImage = MakeLabelledImage(*root, "ItemInUseImage", data.inUseText);
  // Child order matters: the tint comes after the icon and cost so that it covers them, and the
  // lock images come after the tint so that they stay clear of it.
  cell->lockTint = MakeImage(*root, "LockTint");
  cell->lockIconPreview = MakeLabelledImage(*root, "LockIconPreview", data.lockedText);
  cell->lockIconNoPreview = MakeLabelledImage(*root, "LockIconNoPreview", data.lockedText);
  OnToggled(toggle, cell, &UIShopOfferItem::OnToggleChanged);
  return root;
}

// A bare 24 by 24 image with no component of its own; any highlighting is up to the code that
// creates the indicators.
GameObject* BuildPageIndicator(engine::World& world, GameObject* parent) {
  auto* root = world.CreateGameObject(std::string("PageIndicator"), parent);
  root->AddComponent<RectTransform>()->sizeDelta = {24, 24};
  root->AddComponent<Image>();
  return root;
}

}  // namespace

void RegisterShopPanelTemplates() {
  engine::Resources::RegisterTemplate(std::string(ShopPanelTemplatePath), BuildShopPanel);
  engine::Resources::RegisterTemplate(std::string(ShopTabTemplatePath), BuildShopTab);
  engine::Resources::RegisterTemplate(std::string(ShopOfferItemTemplatePath), BuildShopOfferItem);
  engine::Resources::RegisterTemplate(std::string(ShopPageIndicatorTemplatePath), BuildPageIndicator);
}

}  // namespace plix::modules::ui
