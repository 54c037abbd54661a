/*
 * Builds the shop's screen and its repeated parts as object trees in code, instead of loading
 * finished layouts. BuildShopScreen loads a design, creates a tab and a page for each entry of
 * kTabPages, and stores the widgets in the fields of PlixShopScreen. Pages receive the resource
 * paths of the item cell, grid and page tick, and RegisterShopTemplates ties those paths, and the
 * two screen paths, to their builders. The Make functions at the end assemble smaller widgets, two
 * of which the screen uses itself.
 */
#include "sdk/economy/shop_templates.h"

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/ui/scroll_snap.h"
#include "engine/world.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/plix_shop_screen.h"

namespace plix::economy {
namespace {

using engine::GameObject;
using namespace engine::ui;

constexpr engine::Color kBackground{0.1f, 0.1f, 0.15f, 1};
constexpr int kGridColumns = 3;

// The caption is a pointer to a member of the design, which lets the table be a compile-time
// constant although the texts are loaded at run time.
struct TabPage {
  ItemRarity rarity;
  const char* tabName;
  const char* pageName;
  std::string ShopScreenDesign::*caption;
};

// The order here is the order in which tabs and pages are created. A new entry also needs a case
// in SetTab and a slot in the screen's _itemCategories.
constexpr TabPage kTabPages[] = {
    {ItemRarity::Common, "CommonTab", "CommonPage", &ShopScreenDesign::commonTab},
    {ItemRarity::Rare, "RareTab", "RarePage", &ShopScreenDesign::rareTab},
    {ItemRarity::Epic, "EpicTab", "EpicPage", &ShopScreenDesign::epicTab},
};

// `shown` switches the whole object and not just the image component, so code that reveals the
// image later has to activate its object.
Image* MakeImage(GameObject& parent, std::string name, std::string sprite, bool shown) {
  auto* object = MakeRect(parent, std::move(name));
  auto* image = object->AddComponent<Image>();
  image->sprite = std::move(sprite);
  object->SetActive(shown);
  return image;
}

// A new cell looks locked: the lock is visible, the icon and the selected and used marks are
// hidden, and the name is empty.
GameObject* BuildShopItem(engine::World& world, GameObject* parent) {
  auto* object = world.CreateGameObject("PlixShopItem", parent);
  object->AddComponent<RectTransform>()->sizeDelta = {300, 300};
  object->AddComponent<Image>()->sprite = "ShopItemFrame";
  object->AddComponent<Button>();
  auto* cell = object->AddComponent<PlixShopItem>();
  cell->_itemNameText = MakeText(*object, "Name", "");
  cell->_itemImage = MakeImage(*object, "Icon", "", false);
  cell->_lockedImage = MakeImage(*object, "Locked", "ShopItemLock", true);
  cell->_selectedImage = MakeImage(*object, "Selected", "ShopItemSelected", false);
  cell->_usedImage = MakeImage(*object, "Used", "ShopItemUsed", false);
  return object;
}

GameObject* BuildItemsGrid(engine::World& world, GameObject* parent) {
  auto* object = world.CreateGameObject("ItemsGrid", parent);
  // Three columns of 300 take 900 of the 1000 width, and two rows take 600 of the 700 height, so a
  // page has room for six cells.
  object->AddComponent<RectTransform>()->sizeDelta = {1000, 700};
  auto* grid = object->AddComponent<GridLayoutGroup>();
  grid->cellSize = {300, 300};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = kGridColumns;
  return object;
}

// The toggle joins no group here; the ToggleGroup sits on the PageTicks object that
// MakeCategoryPage creates.
GameObject* BuildPageTick(engine::World& world, GameObject* parent) {
  auto* object = world.CreateGameObject("PageTick", parent);
  object->AddComponent<RectTransform>()->sizeDelta = {40, 40};
  object->AddComponent<Toggle>();
  return object;
}

// One rarity's page: the snapping view with its content and the page indicators under it.
ItemCategoryPage* MakeCategoryPage(GameObject& parent, const TabPage& entry) {
  auto* object = MakeRect(parent, entry.pageName);
  auto* page = object->AddComponent<ItemCategoryPage>();
  page->_itemRarity = entry.rarity;
  auto* view = MakeRect(*object, "ScrollView");
  auto* snap = view->AddComponent<HorizontalScrollSnap>();
  auto* content = MakeRect(*view, "Content");
  content->AddComponent<HorizontalLayoutGroup>();
  auto* ticks = MakeRect(*object, "PageTicks");
  ticks->AddComponent<ToggleGroup>();
  // The snapping view and the page are given the same object for the ticks, so ticks placed under
  // it are the ones the view works with.
  snap->Pagination = ticks;
  page->_horizontalScrollSnap = snap;
  page->_contentParent = content;
  page->_pageTickToggleParent = ticks;
  // The page keeps paths and not objects, so these must be the same constants that
  // RegisterShopTemplates registers.
  page->_itemsGridLayoutRectTransform = std::string(ItemsGridTemplatePath);
  page->_shopItem = std::string(ShopItemTemplatePath);
  page->_pageTickToggle = std::string(PageTickTemplatePath);
  return page;
}

// The screen keeps each toggle twice, as the component and as its object, and both have to be set
// together.
void SetTab(PlixShopScreen& shop, ItemRarity rarity, Toggle* toggle) {
  switch (rarity) {
    case ItemRarity::Common:
      shop._commonToggle = toggle;
      shop._commonToggleObject = &toggle->gameObject();
      break;
    case ItemRarity::Rare:
      shop._rareToggle = toggle;
      shop._rareToggleObject = &toggle->gameObject();
      break;
    case ItemRarity::Epic:
      shop._epicToggle = toggle;
      shop._epicToggleObject = &toggle->gameObject();
      break;
  }
}

}  // namespace

// The path selects the design alone; the tree built is the same for each path.
GameObject* BuildShopScreen(std::string_view designPath, engine::World& world, GameObject* parent) {
  auto design = LoadDesign<ShopScreenDesign>(designPath);
  auto* root = world.CreateGameObject("PlixShopScreen", parent);
  auto* rect = root->AddComponent<RectTransform>();
  // Anchors at opposite corners with a zero size delta make the screen fill its parent.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  root->AddComponent<Image>()->color = kBackground;
  auto* shop = root->AddComponent<PlixShopScreen>();
  shop->_waitingTime = design.waitingTime;
  shop->_itemCountToTravel = design.itemCountToTravel;
  shop->_itemPreviewImageCommon = design.previewCommon;
  shop->_itemPreviewImageRare = design.previewRare;
  shop->_itemPreviewImageEpic = design.previewEpic;

  MakeText(*root, "Title", design.title);
  MakePlixCurrencyUI(*root, "ShopCoins");

  auto* tabs = MakeRect(*root, "Tabs");
  tabs->AddComponent<HorizontalLayoutGroup>();
  auto* group = tabs->AddComponent<ToggleGroup>();
  auto* pages = MakeRect(*root, "Pages");
  for (const auto& entry : kTabPages) {
    // One tab starts switched on, and its page is the one that starts visible.
    bool first = entry.rarity == ItemRarity::Common;
    auto* tab = MakeToggle(*tabs, entry.tabName, design.*entry.caption, first);
    tab->group(group);
    SetTab(*shop, entry.rarity, tab);
    auto* page = MakeCategoryPage(*pages, entry);
    // Set directly, because the listener that follows is added after the toggle has received its
    // starting state and reacts to later changes.
    page->gameObject().SetActive(first);
    // The tab shows its page.
    tab->onValueChanged().AddListener([object = engine::Ref<GameObject>(&page->gameObject())](bool isOn) {
      if (auto* at = object.Get()) at->SetActive(isOn);
    });
    // The rarity's number is the index, so the slots follow the enum and not the order of the
    // table.
    shop->_itemCategories[static_cast<std::size_t>(entry.rarity)] = page;
  }

  auto* preview = MakeRect(*root, "Preview");
  // Starts with the Common picture, in step with the tab that is on at the start.
  shop->_itemPreviewImage = MakeImage(*preview, "PreviewImage", design.previewCommon, true);
  auto* rendered = MakeRect(*preview, "Preview3D");
  auto* raw = rendered->AddComponent<RawImage>();
  raw->texture = design.previewTexture;
  // The flat picture and the rendered view share the preview area, so the rendered one starts
  // hidden.
  rendered->SetActive(false);
  shop->_itemPreview3DRawImage = raw;
  // The preview camera renders the 3D models into the raw image's texture; it is no part of the UI.
  auto* camera = world.CreateGameObject("PreviewCamera", root);
  camera->AddComponent<engine::Camera>();
  shop->_previewCamera = camera;

  auto* buy = MakeButton(*root, "BuyButton", design.buyButton);
  shop->_buyButtonPriceText = MakeText(buy->gameObject(), "Price", "");
  auto* rewarded = MakePlixRewardedButton(*root, "RewardedButton", design.rewardedButton);
  // The helper returns the rewarded component; the Button sits on the same object and is fetched
  // for the list of buttons below.
  auto* rewardedButton = rewarded->gameObject().GetComponent<Button>();
  shop->_rewardedButtonPriceText = MakeText(rewarded->gameObject(), "Price", "");
  auto* close = MakeButton(*root, "CloseButton", design.closeButton);
  shop->_buyButton = buy;
  shop->_closeButton = close;
  shop->_buttons = {buy, rewardedButton, close};
  return root;
}

// The two screen paths share one builder. Each path serves both as the template's key and as the
// design's path, and is captured by value because the loop variable is gone when the builder runs.
void RegisterShopTemplates() {
  for (auto path :
       {GameEconomicsController::HyperCasualUIShopTemplatePath, GameEconomicsController::RealisticUIShopTemplatePath}) {
    engine::Resources::RegisterTemplate(std::string(path), [path](engine::World& world, GameObject* parent) {
      return BuildShopScreen(path, world, parent);
    });
  }
  engine::Resources::RegisterTemplate(std::string(ShopItemTemplatePath), BuildShopItem);
  engine::Resources::RegisterTemplate(std::string(ItemsGridTemplatePath), BuildItemsGrid);
  engine::Resources::RegisterTemplate(std::string(PageTickTemplatePath), BuildPageTick);
}

// The label and the component that refers to it sit on one object. The "0" is the text shown until
// something else is set.
PlixCurrencyUI* MakePlixCurrencyUI(GameObject& parent, std::string name) {
  auto* label = MakeText(parent, std::move(name), "0");
  auto* currency = label->gameObject().AddComponent<PlixCurrencyUI>();
  currency->CoinAmountText = label;
  return currency;
}

PlixShopButton* MakePlixShopButton(GameObject& parent, std::string name, std::string caption) {
  auto* button = MakeButton(parent, std::move(name), std::move(caption));
  auto* badge = MakeRect(button->gameObject(), "Badge");
  auto* shopButton = button->gameObject().AddComponent<PlixShopButton>();
  shopButton->_shopButton = button;
  // The animator sits on a child object, so it can animate the badge apart from the button.
  shopButton->_badgeAnimator = badge->AddComponent<engine::Animator>();
  return shopButton;
}

PlixRewardedButton* MakePlixRewardedButton(GameObject& parent, std::string name, std::string caption) {
  auto* button = MakeButton(parent, std::move(name), std::move(caption));
  auto* rewarded = button->gameObject().AddComponent<PlixRewardedButton>();
  // Created switched on, as a child of the button and without a caption.
  rewarded->_loadingToggle = MakeToggle(button->gameObject(), "Loading", "", true);
  return rewarded;
}

}  // namespace plix::economy
