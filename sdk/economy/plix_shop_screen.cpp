/*
 * Runs the item shop: it draws and unlocks items for coins, tracks what is in use, shows a preview
 * and pays out rewarded ads. Init builds the pages, loads the save and puts the saved items in
 * use; Setup and CloseScreen then show and hide the screen. A purchase runs from BuyRandomBox
 * through the OpenRandomBox routine to OpenBox, SelectRandomItem, PickItem and UseItem. The pages'
 * active items, _inUseItem, _unlockedShopItems and the save file overlap, so a change to one
 * usually has to reach the others. Locked counts come from the controller, while the draw itself
 * reads _unlockedShopItems.
 */
#include "sdk/economy/plix_shop_screen.h"

#include <algorithm>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "sdk/economy/economy_modules.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/plix_shop_saver.h"

namespace plix::economy {
namespace {

using engine::invariant::ToString;

// The order matters: loops that stop at the first match prefer Common, then Rare, then Epic.
constexpr ItemRarity kRarities[] = {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic};
constexpr engine::Vector3 kPreviewPosition{0, 0, 50};
constexpr std::string_view kCoinsHandler = "OnTotalCoinsChanged";
constexpr std::string_view kTabHandler = "OnTabSwitchedOn";
constexpr std::string_view kRewardedHandler = "OnShopRewarded";
constexpr std::string_view kRewardedClosedHandler = "OnShopRewardedClosed";

GameEconomicsController* Controller() { return GameEconomicsController::Instance(); }

// Whether one item is in use across all rarities (else one per rarity).
bool SingleSelection() {
  auto* controller = Controller();
  // Without a controller the shop behaves as if a single item may be in use.
  return !controller || controller->GameEconomicsData()->SelectedItemSelection == ItemSelection::Single;
}

// Guards the array access in Page: a value outside Common to Epic must not reach Index.
bool IsRarity(ItemRarity itemRarity) { return itemRarity >= ItemRarity::Common && itemRarity <= ItemRarity::Epic; }

std::size_t Index(ItemRarity itemRarity) { return static_cast<std::size_t>(itemRarity); }

std::string ItemText(int itemId, ItemRarity itemRarity) {
  return ToString(itemId) + " (" + engine::EnumName(itemRarity) + ")";
}

int CountOf(const std::vector<ItemAsset>& items, ItemRarity itemRarity) {
  return static_cast<int>(std::count_if(
      items.begin(), items.end(), [itemRarity](const ItemAsset& item) { return item->ItemRarity == itemRarity; }));
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// A value that is neither Epic nor Rare gets the Common price, so the caller has to check the
// range if that matters.
int PlixShopScreen::GetItemPrice(ItemRarity itemRarity) {
  switch (itemRarity) {
    case ItemRarity::Epic: return EpicItemPrice;
    case ItemRarity::Rare: return RareItemPrice;
    default: return CommonItemPrice;
  }
}

// ---------------------------------------------------------------------------------------------
// Look-ups

engine::ui::Toggle* PlixShopScreen::Tab(ItemRarity itemRarity) const {
  // Null for a value that is no rarity, and also for a rarity whose tab BuildCategoryPages
  // destroyed, so callers test the result.
  switch (itemRarity) {
    case ItemRarity::Common: return _commonToggle.Get();
    case ItemRarity::Rare: return _rareToggle.Get();
    case ItemRarity::Epic: return _epicToggle.Get();
  }
  return nullptr;
}

ItemCategoryPage* PlixShopScreen::Page(ItemRarity itemRarity) const {
  return IsRarity(itemRarity) ? _itemCategories[Index(itemRarity)].Get() : nullptr;
}

ItemCategoryPage* PlixShopScreen::FirstPage() const {
  for (auto rarity : kRarities) {
    if (auto* page = Page(rarity)) return page;
  }
  return nullptr;
}

// Falls back to Common when there is no active page, which happens before Init and when no rarity
// has a page.
ItemRarity PlixShopScreen::ActiveRarity() const {
  auto* page = ActiveItemCategory();
  return page ? page->_itemRarity : ItemRarity::Common;
}

PlixShopScreen::Cells* PlixShopScreen::ItemArrayDecider(ItemRarity itemRarity) {
  switch (itemRarity) {
    case ItemRarity::Common: return &_plixCommonShopItems;
    case ItemRarity::Rare: return &_plixRareShopItems;
    case ItemRarity::Epic: return &_plixEpicShopItems;
  }
  engine::Log::Error("[Plix Game Economics] itemRarity is out of range: " + ToString(static_cast<int>(itemRarity)));
  return nullptr;
}

PlixShopItem* PlixShopScreen::FindCell(int itemId, ItemRarity itemRarity) {
  auto* cells = ItemArrayDecider(itemRarity);
  if (!cells) return nullptr;
  // Compares ids within one rarity's cells only, and skips references whose cell is gone.
  for (const auto& ref : *cells) {
    auto* cell = ref.Get();
    if (cell && cell->ItemId() == itemId) return cell;
  }
  return nullptr;
}

engine::Result<ItemAsset> PlixShopScreen::GetItemById(int itemId, ItemRarity itemRarity) const {
  auto* controller = Controller();
  if (!controller) return engine::Error{"[Plix Game Economics] There is no economy controller"};
  return controller->GetItemById(itemId, itemRarity);
}

engine::Result<ItemAsset> PlixShopScreen::GetItemByName(const std::string& itemName, ItemRarity itemRarity) const {
  auto* controller = Controller();
  if (!controller) return engine::Error{"[Plix Game Economics] There is no economy controller"};
  return controller->GetItemByName(itemName, itemRarity);
}

// Turns a failed look-up into a logged error and a null asset, so callers have one null check
// instead of a result to unpack.
ItemAsset PlixShopScreen::AssetOf(const PlixShopItem& cell) const {
  auto item = GetItemById(cell.ItemId(), cell.ItemRarity());
  if (item) return *item;
  engine::Log::Error(item.error());
  return nullptr;
}

int PlixShopScreen::LockedItemCount(ItemRarity itemRarity) const {
  auto* controller = Controller();
  return controller ? CountOf(controller->GetLockedItems(), itemRarity) : 0;
}

int PlixShopScreen::UnlockedItemCount() const {
  auto* controller = Controller();
  return controller ? CountOf(controller->GetUnlockedItems(), ActiveRarity()) : 0;
}

int PlixShopScreen::GetTotalCoin() const {
  auto* controller = Controller();
  return controller ? controller->GetTotalCoins() : 0;
}

ItemAsset PlixShopScreen::GetSelectedItem() {
  for (auto rarity : kRarities) {
    auto* page = Page(rarity);
    if (auto* active = page ? page->CategoryActiveItem() : nullptr) return AssetOf(*active);
  }
  engine::Log::Warning("[Plix Game Economics] There is no item in used");
  return nullptr;
}

ItemAsset PlixShopScreen::GetSelectedItem(ItemRarity itemRarity) {
  auto* page = Page(itemRarity);
  if (auto* active = page ? page->CategoryActiveItem() : nullptr) return AssetOf(*active);
  engine::Log::Warning("[Plix Game Economics] There is no item in used");
  return nullptr;
}

// Prices rise from Common to Epic, so the first rarity with a locked item is the cheapest. With no
// box opening, 0 locked Common and 3 locked Rare items give 2000. When nothing is left to buy the
// result is the largest int, which no smaller coin total reaches.
int PlixShopScreen::MinMoneyRequiredToBuyItem() {
  int opening = _buyInProgress ? 1 : 0;
  for (auto rarity : kRarities) {
    if (LockedItemCount(rarity) - opening > 0) return GetItemPrice(rarity);
  }
  return std::numeric_limits<int>::max();
}

// ---------------------------------------------------------------------------------------------
// State and lifecycle

void PlixShopScreen::Init() {
  auto* controller = Controller();
  if (!controller) {
    engine::Log::Error("[Plix Game Economics] The shop screen needs the economy controller.");
    return;
  }
  controller->TotalCoinsChanged().Subscribe(
      this, std::string(kCoinsHandler),
      WhileAlive(this, [](PlixShopScreen& shop, int, int) { shop.RefreshBuyButton(); }));
  // The pages come first because loading looks up cells that Create fills in. The tab listeners
  // come after loading, so the tab changes made by this first load do not run OnTabSwitchedOn.
  BuildCategoryPages();
  LoadUnlockedShopItems();
  AttachTabListeners();
  for (const auto& [rarity, ids] : _unlockedShopItems) {
    for (int id : ids) {
      if (auto* cell = FindCell(id, rarity)) {
        cell->OnUnlocked();
      } else {
        engine::Log::Warning("[Plix Game Economics] The saved item " + ItemText(id, rarity) +
                             " has no shop item; it stays saved but is not shown.");
      }
    }
  }
  RefreshBuyButton();
  // The active item is read again on each pass because UseItem can clear it. With single selection
  // and both a Common and a Rare item saved as in use, the Common pass empties the Rare page and
  // its save entry, and the Rare pass then finds nothing.
  for (auto rarity : kRarities) {
    auto* page = Page(rarity);
    auto* active = page ? page->CategoryActiveItem() : nullptr;
    if (!active) continue;
    SelectItem(active->ItemId(), rarity);
    (void)UseItem(active->ItemId(), rarity, AnalyticsSource::Shop);
  }
  gameObject().SetActive(false);
  // Set last, so Setup reloads the save only after the pages and listeners exist.
  _initialized = true;
}

// A rarity without items loses its tab and its page.
void PlixShopScreen::BuildCategoryPages() {
  // Uses the controller without a check; Init, the caller, has already returned if there is none.
  const auto& items = Controller()->GetAllItems();
  for (auto rarity : kRarities) {
    std::vector<ItemAsset> ofRarity;
    std::copy_if(items.begin(), items.end(), std::back_inserter(ofRarity),
                 [rarity](const ItemAsset& item) { return item->ItemRarity == rarity; });
    auto& page = _itemCategories[Index(rarity)];
    if (!ofRarity.empty()) {
      if (auto* at = page.Get()) {
        at->Create(*ItemArrayDecider(rarity), ofRarity);
      } else {
        engine::Log::Error("[Plix Game Economics] The shop has no page for its " + engine::EnumName(rarity) +
                           " items.");
      }
      continue;
    }
    auto& tab = rarity == ItemRarity::Common ? _commonToggleObject
                : rarity == ItemRarity::Rare ? _rareToggleObject
                                             : _epicToggleObject;
    if (auto* object = tab.Get()) world().Destroy(object);
    if (auto* at = page.Get()) world().Destroy(&at->gameObject());
    // The references are dropped together with the objects, so Tab and Page give null for this
    // rarity and the later loops pass over it.
    tab.Reset();
    page.Reset();
    (rarity == ItemRarity::Common ? _commonToggle : rarity == ItemRarity::Rare ? _rareToggle : _epicToggle).Reset();
  }
}

// Runs in Init and again at each Setup once initialized, so the file's contents replace the lists
// held in memory. Without a readable save the lists stay as they are and Common, or the first page
// there is, becomes active.
void PlixShopScreen::LoadUnlockedShopItems() {
  auto save = PlixShopSaver::LoadUnlockedShopItems();
  if (!save) {
    MakeActive(ItemRarity::Common);
    if (auto* tab = Tab(ActiveRarity())) {
      // Off and then on makes the switch a real change even when the tab was already on, so
      // listeners attached by then can refresh the preview.
      tab->isOn(false);
      tab->isOn(true);
    }
    return;
  }
  _unlockedShopItems.clear();
  // Indexing creates an empty list for each rarity, so one that the save does not mention still
  // has an entry.
  for (auto rarity : kRarities) _unlockedShopItems[rarity];
  for (const auto& [rarity, list] : save->UnlockedShopItems.Entries()) {
    auto items = list.Items();
    _unlockedShopItems[rarity].assign(items.begin(), items.end());
  }
  // All tabs go off first, so that turning the active one on at the end counts as a change.
  for (auto rarity : kRarities) {
    if (auto* tab = Tab(rarity)) tab->isOn(false);
  }
  for (const auto& [rarity, inUse] : save->InUseItemIds.Entries()) {
    auto* page = Page(rarity);
    // An id of -1 means the rarity has nothing in use; the page is then left untouched.
    if (inUse == -1 || !page) continue;
    auto* cell = FindCell(inUse, rarity);
    if (!cell) {
      engine::Log::Warning("[Plix Game Economics] The saved item in use " + ItemText(inUse, rarity) +
                           " has no shop item; none is in use.");
    }
    // A null cell is passed on purpose: it clears whatever the page held before.
    page->CategoryActiveItem(cell);
  }
  MakeActive(save->ActiveItemCategory);
  if (auto* tab = Tab(ActiveRarity())) tab->isOn(true);
}

// The rarity's page becomes the active one; a rarity without a page leaves the first page there is.
void PlixShopScreen::MakeActive(ItemRarity itemRarity) {
  auto* page = Page(itemRarity);
  _activeItemCategory = page ? page : FirstPage();
}

void PlixShopScreen::AttachTabListeners() {
  for (auto rarity : kRarities) {
    if (auto* tab = Tab(rarity)) {
      tab->onValueChanged().AddListener(this, std::string(kTabHandler),
                                        WhileAlive(this, [rarity](PlixShopScreen& shop, bool isOn) {
                                          // Only the tab that turns on is handled; the one that
                                          // turns off would otherwise make its own page active
                                          // again.
                                          if (isOn) shop.OnTabSwitchedOn(rarity);
                                        }));
    }
  }
}

// Changes what is displayed, not what is in use: neither the save nor a page's active item is
// touched, so browsing tabs is free of side effects on the selection.
void PlixShopScreen::OnTabSwitchedOn(ItemRarity itemRarity) {
  auto* page = Page(itemRarity);
  if (!page) return;
  _activeItemCategory = page;
  if (auto* active = page->CategoryActiveItem()) {
    EnablePreview(*active);
  } else {
    ShowPreviewImage(itemRarity == ItemRarity::Common ? _itemPreviewImageCommon
                     : itemRarity == ItemRarity::Rare ? _itemPreviewImageRare
                                                      : _itemPreviewImageEpic);
  }
  RefreshBuyButton();
}

void PlixShopScreen::Setup() {
  auto* controller = Controller();
  if (!controller || controller->GetAllItems().empty()) {
    engine::Log::Error("[Plix Game Economics] There no shop items created");
    return;
  }
  // The reload runs while the screen is still hidden, and the opened event fires once it is
  // active, so its handlers find the shop up to date.
  if (_initialized) LoadUnlockedShopItems();
  gameObject().SetActive(true);
  screenOpened_.Invoke();
}

void PlixShopScreen::CloseScreen() {
  // A box that is still opening opens at once: its price is paid.
  if (_buyInProgress) {
    // The routine has to stop before the box is opened by hand; otherwise it would resume and draw
    // a second item for one payment. The rarity comes from boxRarity_, recorded when the coins
    // were taken.
    StopCoroutine(box_);
    OpenBox(boxRarity_);
  }
  Destroy3DPreviewObject();
  gameObject().SetActive(false);
  screenClosed_.Invoke();
}

void PlixShopScreen::Start() {
  if (auto* buy = _buyButton.Get())
    buy->onClick().AddListener(WhileAlive(this, [](PlixShopScreen& shop) { shop.BuyRandomBox(); }));
  if (auto* close = _closeButton.Get())
    close->onClick().AddListener(WhileAlive(this, [](PlixShopScreen& shop) { shop.CloseScreen(); }));
  for (const auto& [rarity, ids] : _unlockedShopItems) {
    for (int id : ids) {
      auto* cell = FindCell(id, rarity);
      // Unlocked cells get their tap actions here, except those in use, which have nothing to
      // switch to.
      if (cell && !cell->InUse()) SetShopItemSelectable(*cell);
    }
  }
}

void PlixShopScreen::OnDestroy() {
  if (auto* controller = Controller()) controller->TotalCoinsChanged().Unsubscribe(this, kCoinsHandler);
  UnsubscribeRewardedHandlers();
}

// ---------------------------------------------------------------------------------------------
// The buy button and the random box

void PlixShopScreen::RefreshBuyButton() {
  auto rarity = ActiveRarity();
  SetBuyButtonInteractability(LockedItemCount(rarity), rarity);
}

void PlixShopScreen::SetBuyButtonInteractability(int lockedItemCount, ItemRarity itemRarity) {
  int price = GetItemPrice(itemRarity);
  if (auto* label = _buyButtonPriceText.Get()) label->text = ToString(price);
  if (auto* label = _rewardedButtonPriceText.Get()) label->text = ToString(GetRewardAmount());
  // Both conditions must hold. For Rare with 3 locked items, 1999 coins keep the button off and
  // 2000 turn it on; with 0 locked items it stays off whatever the balance.
  if (auto* buy = _buyButton.Get()) buy->interactable(lockedItemCount > 0 && GetTotalCoin() >= price);
  engine::Log::Info("[GEM] SetBuyButtonInteractability:" + ToString(lockedItemCount) + ":" +
                    engine::EnumName(itemRarity));
}

void PlixShopScreen::BuyRandomBox() {
  auto* controller = Controller();
  if (!controller || _buyInProgress) return;
  auto rarity = ActiveRarity();
  int price = GetItemPrice(rarity);
  // Raised before any coins move, so a second call made while the balance changes or while the box
  // opens returns at the check above and is not charged.
  _buyInProgress = true;
  // The balance is tested before the removal because afterwards it no longer tells whether the
  // price was covered: 750 coins at a price of 750 would leave 0.
  bool paid = controller->GetTotalCoins() >= price;
  controller->RemoveCoins(price);
  if (!paid) {
    _buyInProgress = false;
    UnlockButtons();
    RefreshBuyButton();
    return;
  }
  // Kept for CloseScreen, which may have to finish this box without the routine's own arguments.
  boxRarity_ = rarity;
  box_ = StartCoroutine(OpenRandomBox(rarity, _waitingTime, _itemCountToTravel));
}

// Moves the highlight over locked cells before the real draw. With the default values that is up
// to 6 steps of 0.2 seconds, about 1.2 seconds in all. The steps unlock nothing; OpenBox makes a
// draw of its own at the end.
engine::Routine PlixShopScreen::OpenRandomBox(ItemRarity itemRarity, float waitingTime, int itemCountToTravel) {
  LockButtons();
  // With fewer than two locked items there is nothing to alternate between, so the box opens
  // without the show.
  while (itemCountToTravel > 0 && LockedItemCount(itemRarity) >= 2) {
    SelectRandomItem(itemRarity, false, AnalyticsSource::Shop);
    --itemCountToTravel;
    co_await engine::WaitForSeconds{waitingTime};
  }
  OpenBox(itemRarity);
}

// The common end of a purchase, reached from the routine or from CloseScreen.
void PlixShopScreen::OpenBox(ItemRarity itemRarity) {
  SelectRandomItem(itemRarity, true, AnalyticsSource::Shop);
  UnlockButtons();
  // Has to follow UnlockButtons, which puts back the states recorded when the box started. If the
  // box held the rarity's last item, a buy button restored as on must now go off because the
  // locked count is 0.
  RefreshBuyButton();
  // Lowered last, so a purchase requested by a handler of the steps above is still refused.
  _buyInProgress = false;
}

// Each control gets back the state it had, so a button that was off (no ad to show) stays off.
void PlixShopScreen::LockButtons() {
  // Restores an earlier lock first. Locking twice in a row would otherwise record the controls as
  // off and leave them off for good.
  UnlockButtons();
  std::vector<engine::ui::Selectable*> controls;
  for (const auto& button : _buttons) controls.push_back(button.Get());
  for (auto rarity : kRarities) controls.push_back(Tab(rarity));
  for (auto* control : controls) {
    if (!control) continue;
    locked_.emplace_back(control, control->interactable());
    control->interactable(false);
  }
}

void PlixShopScreen::UnlockButtons() {
  // Controls destroyed since the lock are skipped, and with nothing locked the call does nothing.
  for (const auto& [control, interactable] : locked_) {
    if (auto* at = control.Get()) at->interactable(interactable);
  }
  locked_.clear();
}

std::optional<int> PlixShopScreen::SelectRandomItem(ItemRarity itemRarity, bool pick, AnalyticsSource source) {
  auto* cells = ItemArrayDecider(itemRarity);
  if (!cells) return std::nullopt;
  // Locked here means absent from the screen's own list, so PickItem has to add each unlocked id
  // to it or the same item could be drawn again.
  const auto& unlocked = _unlockedShopItems[itemRarity];
  std::vector<PlixShopItem*> locked;
  for (const auto& ref : *cells) {
    if (auto* cell = ref.Get(); cell && !Contains(unlocked, cell->ItemId())) locked.push_back(cell);
  }
  std::vector<PlixShopItem*> eligible;
  // Id and rarity are compared together, since the last highlight may belong to another rarity.
  // With 4, 7 and 9 locked and 7 highlighted last, the draw is between 4 and 9.
  std::copy_if(locked.begin(), locked.end(), std::back_inserter(eligible), [&](PlixShopItem* cell) {
    return !(cell->ItemId() == _previouslySelectedItemId && itemRarity == _previouslySelectedItemRarity);
  });
  // The only locked cell may be the one highlighted last: the draw takes it rather than end empty.
  if (eligible.empty()) eligible = locked;
  if (eligible.empty()) {
    engine::Log::Warning("[Plix Game Economics] There is no locked " + engine::EnumName(itemRarity) +
                         " item to draw; nothing is unlocked.");
    return std::nullopt;
  }
  // The upper bound is exclusive, so the index stays within the list, which is known not to be
  // empty here.
  auto* drawn = eligible[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(eligible.size())))];
  int id = drawn->ItemId();
  SelectItem(id, itemRarity);
  if (pick) (void)PickItem(id, itemRarity, source);
  _previouslySelectedItemId = id;
  _previouslySelectedItemRarity = itemRarity;
  return id;
}

// ---------------------------------------------------------------------------------------------
// Unlocking and the items in use

engine::Status PlixShopScreen::PickItem(int itemId, ItemRarity itemRarity, AnalyticsSource source) {
  auto* cell = FindCell(itemId, itemRarity);
  if (!cell) return engine::Error{"[Plix Game Economics] There is no shop item " + ItemText(itemId, itemRarity)};
  cell->OnUnlocked();
  bool single = SingleSelection();
  auto* page = Page(itemRarity);
  if (page && page->CategoryActiveItem()) {
    UnUseItem(itemRarity);
  } else if (auto* inUse = InUseItem(); inUse && single) {
    // The page of the new rarity had nothing in use, but with single selection an item of another
    // rarity may, and it has to be released too.
    UnUseItem(inUse->ItemRarity());
  }
  if (single) RemoveOtherCategoryItems(itemRarity);
  auto used = UseItem(itemId, itemRarity, AnalyticsSource::Shop);
  // A failure returns before the id is saved as unlocked, listed or announced.
  if (!used) return used;
  (void)PlixShopSaver::SaveNewShopItem(itemId, itemRarity, true);
  // Added before the event below, so a handler that reads the unlocked lists already finds the new
  // item.
  _unlockedShopItems[itemRarity].push_back(itemId);
  SetShopItemSelectable(*cell);
  auto item = AssetOf(*cell);
  newItemUnlocked_.Invoke(item);
  SendItemEvent("GEM_Item_Unlocked", item, source, true);
  return {};
}

// Puts the cell in use on its page, in the preview, in the save and in _inUseItem. It does not
// release the cell that was in use before; callers that replace one call UnUseItem first.
engine::Status PlixShopScreen::UseItem(int itemId, ItemRarity itemRarity, AnalyticsSource source) {
  auto* cell = FindCell(itemId, itemRarity);
  auto* page = Page(itemRarity);
  if (!cell || !page)
    return engine::Error{"[Plix Game Economics] There is no shop item " + ItemText(itemId, itemRarity)};
  page->CategoryActiveItem(cell);
  cell->OnUse();
  auto item = EnablePreview(*cell);
  // EnablePreview gives null when the controller has no asset for the id; the event, the save and
  // the analytics are then skipped.
  if (!item) return engine::Error{"[Plix Game Economics] There is no item " + ItemText(itemId, itemRarity)};
  // Clears the other rarities, on their pages and in the save, before this item is announced and
  // written.
  if (SingleSelection()) RemoveOtherCategoryItems(itemRarity);
  selectedItemChanged_.Invoke(item);
  (void)PlixShopSaver::SaveNewShopItem(itemId, itemRarity, false);
  // Holds the item used last across all rarities, whereas each page holds the one of its own
  // rarity.
  _inUseItem = cell;
  // The item in use takes no taps, so tapping it does not release and use it again.
  SetShopItemUnSelectable(*cell);
  SendItemEvent("GEM_Item_Selected", item, source, false);
  return {};
}

void PlixShopScreen::UnUseItem(ItemRarity itemRarity) {
  bool single = SingleSelection();
  auto* page = Page(itemRarity);
  // With single selection the cell to release may belong to another rarity than the one passed in.
  // Tapping a Rare cell while a Common item is in use calls this with Rare, yet it is the Common
  // cell that must be released; UseItem then clears the Common page.
  auto* cell = single ? InUseItem() : page ? page->CategoryActiveItem() : nullptr;
  if (cell) {
    cell->OnUnUse();
    SetShopItemSelectable(*cell);
  }
  // With one item per rarity the page and the save keep the old item until UseItem overwrites it.
  if (single) RemoveOtherCategoryItem(itemRarity);
  _inUseItem.Reset();
}

void PlixShopScreen::RemoveOtherCategoryItems(ItemRarity itemRarity) {
  for (auto rarity : kRarities) {
    if (rarity != itemRarity) RemoveOtherCategoryItem(rarity);
  }
}

// Acts on exactly the rarity it is given; leaving out the current one is the caller's part.
void PlixShopScreen::RemoveOtherCategoryItem(ItemRarity itemRarity) {
  auto* page = Page(itemRarity);
  // Returning early when nothing is in use also spares a rewrite of the save file.
  if (!page || !page->CategoryActiveItem()) return;
  (void)PlixShopSaver::RemoveShopItem(itemRarity);
  page->CategoryActiveItem(nullptr);
}

void PlixShopScreen::SelectItem(int itemId, ItemRarity itemRarity) {
  auto* cells = ItemArrayDecider(itemRarity);
  if (!cells) return;
  // The old highlight is cleared within this rarity only, before the new one is set.
  DeselectAllItems(*cells);
  if (auto* cell = FindCell(itemId, itemRarity)) cell->OnSelect();
}

// Changes the cells alone: with single selection the active cells are told they are out of use,
// but the pages, _inUseItem and the save still name them until UnUseItem or UseItem runs.
void PlixShopScreen::DeselectAllItems(const Cells& cells) {
  if (SingleSelection()) {
    for (auto rarity : kRarities) {
      auto* page = Page(rarity);
      if (auto* active = page ? page->CategoryActiveItem() : nullptr) active->OnUnUse();
    }
  }
  for (const auto& ref : cells) {
    if (auto* cell = ref.Get()) cell->OnDeselect();
  }
}

void PlixShopScreen::DeselectItem(int itemId, ItemRarity itemRarity) {
  if (auto* cell = FindCell(itemId, itemRarity)) cell->OnDeselect();
}

// A cell holds one set of tap actions at a time, however often it is made selectable.
void PlixShopScreen::SetShopItemSelectable(PlixShopItem& cell) {
  cell.RemoveButtonAction();
  int id = cell.ItemId();
  auto rarity = cell.ItemRarity();
  // Actions are added in the order release, highlight, use: the release needs the old _inUseItem,
  // which UseItem replaces. They capture id and rarity rather than the cell, which is looked up
  // again at each tap.
  cell.SetButtonAction(WhileAlive(this, [rarity](PlixShopScreen& shop) { shop.UnUseItem(rarity); }));
  cell.SetButtonAction(WhileAlive(this, [id, rarity](PlixShopScreen& shop) { shop.SelectItem(id, rarity); }));
  cell.SetButtonAction(
      WhileAlive(this, [id, rarity](PlixShopScreen& shop) { (void)shop.UseItem(id, rarity, AnalyticsSource::Shop); }));
}

void PlixShopScreen::SetShopItemUnSelectable(PlixShopItem& cell) { cell.RemoveButtonAction(); }

void PlixShopScreen::SendItemEvent(std::string_view eventName, const ItemAsset& item, AnalyticsSource source,
                                   bool withCost) {
  if (!item) return;
  // The event name comes first, followed by alternating names and values, so additions must come
  // in pairs. An unlocked Rare item ends with "cost" and "2000".
  core::TextArray data{std::string(eventName),
                       "source",
                       engine::EnumName(source),
                       "item_id",
                       ToString(item->ItemId),
                       "item_name",
                       item->ItemName,
                       "category",
                       engine::EnumName(item->ItemRarity)};
  if (withCost) {
    data.emplace_back("cost");
    data.emplace_back(ToString(GetItemPrice(item->ItemRarity)));
  }
  SendEconomicsEvent(std::move(data));
}

void PlixShopScreen::UseItemById(int itemId, ItemRarity itemRarity) {
  auto item = GetItemById(itemId, itemRarity);
  if (!item) {
    engine::Log::Error(item.error());
    return;
  }
  // Unlike UnlockItemById, this refuses a locked item, since using it would save an item in use
  // that was never unlocked.
  if (!Contains(_unlockedShopItems[itemRarity], itemId)) {
    engine::Log::Error("[Plix Game Economics] Item is locked, please first unlock it to use it");
    return;
  }
  // The rarity's current item is released here because UseItem only puts the new one in place.
  auto* page = Page(itemRarity);
  if (auto* active = page ? page->CategoryActiveItem() : nullptr) {
    DeselectItem(active->ItemId(), itemRarity);
    UnUseItem(itemRarity);
  }
  SelectItem(itemId, itemRarity);
  if (auto used = UseItem(itemId, itemRarity, AnalyticsSource::External); !used) engine::Log::Error(used.error());
}

// The controller is asked first, so an unknown id returns its error before a cell, the save or the
// item in use changes. No coins are taken.
engine::Result<ItemAsset> PlixShopScreen::UnlockItemById(int itemId, ItemRarity itemRarity) {
  auto item = GetItemById(itemId, itemRarity);
  if (!item) return item;
  if (auto picked = PickItem(itemId, itemRarity, AnalyticsSource::External); !picked)
    return engine::Error{picked.error()};
  return item;
}

engine::Result<ItemAsset> PlixShopScreen::UnlockItemByName(const std::string& itemName, ItemRarity itemRarity) {
  auto item = GetItemByName(itemName, itemRarity);
  if (!item) return item;
  return UnlockItemById((*item)->ItemId, itemRarity);
}

engine::Result<ItemAsset> PlixShopScreen::UnlockRandomItem() {
  // The bounds give 0, 1 or 2, matching the rarity numbers. The rarity is drawn with no regard to
  // how many of its items are locked, so a rarity with none left can come up.
  auto rarity = static_cast<ItemRarity>(engine::Random::Range(0, 3));
  auto id = SelectRandomItem(rarity, true, AnalyticsSource::External);
  // This is a successful result holding a null asset, not an error, so callers have to test the
  // asset as well.
  if (!id) return ItemAsset{};
  return GetItemById(*id, rarity);
}

// ---------------------------------------------------------------------------------------------
// Preview

ItemAsset PlixShopScreen::EnablePreview(PlixShopItem& cell) {
  auto item = AssetOf(cell);
  if (!item) return nullptr;
  // The previous model goes first, so repeated previews do not pile up under the camera.
  Destroy3DPreviewObject();
  if (!item->Enable3DPreview) {
    auto* icon = cell.ItemImage();
    ShowPreviewImage(icon ? icon->sprite : std::string());
    return item;
  }
  if (auto* image = _itemPreviewImage.Get()) image->gameObject().SetActive(false);
  if (auto* raw = _itemPreview3DRawImage.Get()) raw->gameObject().SetActive(true);
  auto* camera = PreviewCamera();
  if (!camera) {
    engine::Log::Error("[Plix Game Economics] The shop has no preview camera for " + item->ItemName + ".");
    // The asset is still returned: a missing camera costs the picture but does not stop UseItem
    // from saving and announcing the item.
    return item;
  }
  if (auto* model = engine::Resources::Instantiate(item->PreviewTemplate, camera)) {
    // The model is a child of the camera object, so this places it 50 units along the camera's own
    // z axis wherever the camera stands.
    model->transform().localPosition = kPreviewPosition;
    _3dPreviewObject = model;
  }
  return item;
}

// The icon view of the preview: no 3D model, the image on with the sprite.
void PlixShopScreen::ShowPreviewImage(std::string sprite) {
  Destroy3DPreviewObject();
  if (auto* raw = _itemPreview3DRawImage.Get()) raw->gameObject().SetActive(false);
  if (auto* image = _itemPreviewImage.Get()) {
    image->gameObject().SetActive(true);
    image->sprite = std::move(sprite);
  }
}

void PlixShopScreen::Destroy3DPreviewObject() {
  if (auto* model = _3dPreviewObject.Get()) world().Destroy(model);
  // Cleared along with the object, so the method can be called again with nothing to destroy.
  _3dPreviewObject.Reset();
}

// ---------------------------------------------------------------------------------------------
// Rewarded coins

void PlixShopScreen::OnRewardedButtonClicked() {
  engine::Log::Info("Shop screen: Rewarded ad show..");
  SetEconomicsGameState(core::GameState::AdBreak);
  if (auto ads = EconomicsAdManager()) {
    // The handlers go in before the ad is requested, so an answer that arrives during the call is
    // not missed.
    SubscribeRewardedHandlers();
    ads->ShowRewardedAd(std::string(ShopRewardedContext));
  }
  auto* controller = Controller();
  // Development mode pays at once. GrantReward also removes the handlers, so a reward reported
  // later by the ad just requested does not pay a second time.
  if (controller && controller->DevelopmentMode()) GrantReward();
  DispatchEconomicsGameEvent(core::GameEventType::OnRewardMultiplyAccepted);
}

// One handler pair per request: a second tap replaces the first pair.
void PlixShopScreen::SubscribeRewardedHandlers() {
  auto ads = EconomicsAdManager();
  if (!ads) return;
  UnsubscribeRewardedHandlers();
  ads->SubscribeRewardedAdRewarded(
      core::OnRewardedAdRewarded(this, std::string(kRewardedHandler),
                                 WhileAlive(this, [](PlixShopScreen& shop, const std::string& context,
                                                     const std::string&) { shop.OnShopRewarded(context); })));
  ads->SubscribeRewardedAdFinished(
      core::OnRewardedAdFinished(this, std::string(kRewardedClosedHandler),
                                 WhileAlive(this, [](PlixShopScreen& shop, const std::string& context,
                                                     const std::string&) { shop.OnShopRewardedClosed(context); })));
}

void PlixShopScreen::UnsubscribeRewardedHandlers() {
  RemoveRewardedCallbacks(this, kRewardedHandler, kRewardedClosedHandler);
}

void PlixShopScreen::OnShopRewarded(const std::string& context) {
  if (context == ShopRewardedContext || context == InsteadOfRewardedContext) GrantReward();
}

// The ad closed without its reward: the request ends there.
void PlixShopScreen::OnShopRewardedClosed(const std::string& context) {
  // Other ads report through the same event, so only the shop's own context may end this request.
  if (context != ShopRewardedContext) return;
  SetEconomicsGameState(core::GameState::MainMenu);
  UnsubscribeRewardedHandlers();
}

void PlixShopScreen::GrantReward() {
  engine::Log::Info("Shop screen unsubscribe events");
  SetEconomicsGameState(core::GameState::MainMenu);
  // Removed before the coins are added, so one request pays its 500 coins once even if the reward
  // is reported again.
  UnsubscribeRewardedHandlers();
  if (auto* controller = Controller()) controller->AddCoins(GetRewardAmount());
  RefreshBuyButton();
}

}  // namespace plix::economy
