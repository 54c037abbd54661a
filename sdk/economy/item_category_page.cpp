/*
 * Builds one rarity's pages of shop cells and keeps the scroll view on the page that matters.
 * Create lays out grids, indicators and cells, then subscribes to the shop's unlock event and
 * picks the starting page. Later unlocks and each enabling of the page scroll the view through
 * SetPageIndex, which ignores items of other rarities.
 */
#include "sdk/economy/item_category_page.h"

#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {
namespace {

constexpr std::string_view kUnlockHandler = "OnNewItemUnlocked";

}  // namespace

void ItemCategoryPage::Create(Cells& cells, const std::vector<ItemAsset>& items) {
  cells.clear();
  auto* snap = _horizontalScrollSnap.Get();
  auto* content = _contentParent.Get();
  auto* ticks = _pageTickToggleParent.Get();
  engine::GameObject* grid = nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A new grid starts at every sixth item: indexes 0 to 5 share page 0, and index 6 opens page
    // 1. The cells that follow go into the latest grid.
    if (i % ItemsPerPage == 0) {
      grid = engine::Resources::Instantiate(_itemsGridLayoutRectTransform, content);
      if (!grid) return;
      if (snap) snap->AddChild(*grid);
      if (auto* tick = engine::Resources::Instantiate(_pageTickToggle, ticks)) {
        if (auto* toggle = tick->GetComponent<engine::ui::Toggle>()) {
          toggle->group(ticks ? ticks->GetComponent<engine::ui::ToggleGroup>() : nullptr);
          int page = static_cast<int>(i) / ItemsPerPage;
          // Switching pages turns one indicator off and another on, and both changes arrive here;
          // only the one turned on may scroll the view.
          toggle->onValueChanged().AddListener([view = engine::Ref(snap), page](bool isOn) {
            if (auto* at = view.Get(); at && isOn) at->GoToScreen(page);
          });
        }
      }
    }
    auto* object = engine::Resources::Instantiate(_shopItem, grid);
    auto* cell = object ? object->GetComponent<PlixShopItem>() : nullptr;
    // An item whose cell cannot be made is skipped, so `cells` can be shorter than `items` and its
    // indexes need not match.
    if (!cell) continue;
    const auto& item = *items[i];
    cell->Init(item.ItemId, item.ItemName, item.ItemRarity, item.ItemSprite);
    cells.emplace_back(cell);
  }
  // The view places its pages itself.
  if (auto* layout = content ? content->GetComponent<engine::ui::HorizontalLayoutGroup>() : nullptr) {
    world().Destroy(layout);
  }

  auto* controller = GameEconomicsController::Instance();
  auto* shop = controller ? controller->PlixShopScreen() : nullptr;
  if (shop) {
    shop->NewItemUnlocked().Subscribe(this, std::string(kUnlockHandler),
                                      [page = engine::Ref(this)](const ItemAsset& unlockedItem) {
                                        if (auto* at = page.Get()) at->OnNewItemUnlocked(unlockedItem);
                                      });
    // Kept as a component reference, which reads as null once the shop is gone, so OnDestroy can
    // unsubscribe without touching a dead screen.
    shop_ = dynamic_cast<engine::Component*>(shop);
  }
  SetStartingPage();
}

void ItemCategoryPage::SetPageIndex(int itemId, economy::ItemRarity itemRarity) {
  if (itemRarity != _itemRarity) return;
  // The page comes from the id, not from the list position: id 8 gives 8 / 6 = 1, the second page.
  // This agrees with Create's layout when ids count up from 0 in list order.
  if (auto* snap = _horizontalScrollSnap.Get()) snap->GoToScreen(GetItemBelongedPageIndex(itemId));
}

void ItemCategoryPage::OnNewItemUnlocked(const ItemAsset& unlockedItem) {
  if (unlockedItem) SetPageIndex(unlockedItem->ItemId, unlockedItem->ItemRarity);
}

// The page holds the item in use of its rarity, which is what the controller reports for it.
void ItemCategoryPage::SetStartingPage() {
  auto* active = CategoryActiveItem();
  auto* snap = _horizontalScrollSnap.Get();
  if (!active || !snap || active->ItemRarity() != _itemRarity) return;
  // Sets where the view begins instead of scrolling it, unlike SetPageIndex.
  snap->StartingScreen = GetItemBelongedPageIndex(active->ItemId());
}

void ItemCategoryPage::OnEnable() {
  if (auto* active = CategoryActiveItem()) SetPageIndex(active->ItemId(), active->ItemRarity());
}

void ItemCategoryPage::OnDestroy() {
  if (auto* shop = dynamic_cast<IPlixShopScreen*>(shop_.Get()))
    shop->NewItemUnlocked().Unsubscribe(this, kUnlockHandler);
}

}  // namespace plix::economy
