/*
 * Runs the coin total, the item catalog and the economy's screens from one controller kept across
 * scene loads. Awake claims the single instance, loads the settings and builds the canvas. Start
 * then stores the starting coins on a first run, loads the items, creates the screens and starts
 * the routine that may arm the rate-us popup. The order matters, as screen creation needs Awake's
 * settings and canvas. Coins live in the preferences rather than in a field, while unlocks and
 * selection are asked of the shop screen.
 */
#include "sdk/economy/game_economics_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/saturating.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::economy {
namespace {

// Set by the first controller's Awake and cleared by that controller's OnDestroy, after which a
// new one may claim it.
GameEconomicsController* g_instance = nullptr;

constexpr int kCanvasReferenceWidth = 1242;
constexpr int kCanvasReferenceHeight = 2208;
constexpr float kCanvasMatch = 0.5f;
constexpr float kCanvasPixelsPerUnit = 120;
constexpr engine::Vector3 kParentPosition{0, 30000, -30000};

core::PlixGameManager* Hub() { return core::PlixGameManager::Instance(); }

std::shared_ptr<core::IABTestingManager> ABTesting() {
  auto* hub = Hub();
  return hub ? hub->ABTestingManager() : nullptr;
}

// Names an item in error messages, as in 3 (Common). The rarity is included because an id is
// unique only within its rarity.
std::string ItemText(int itemId, ItemRarity itemRarity) {
  return engine::invariant::ToString(itemId) + " (" + engine::EnumName(itemRarity) + ")";
}

}  // namespace

// Without an event module the event is logged by its first entry and dropped, not queued for
// later. Otherwise the whole array becomes the payload of an external-event callback.
void SendEconomicsEvent(core::TextArray data) {
  auto* hub = Hub();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Error("[Plix Game Economics] No game event module; the event " + data.front().value_or("") +
                       " is dropped.");
    return;
  }
  events->DispatchGameEvent(core::GameEventType::OnExternalEventCallback, std::move(data));
}

GameEconomicsController* GameEconomicsController::Instance() { return g_instance; }

void GameEconomicsController::Awake() {
  // A second controller destroys its own object and returns before isInstance_ is set, so its
  // Start and OnDestroy do nothing and the first one's state is untouched.
  if (g_instance) {
    world().Destroy(&gameObject());
    return;
  }
  g_instance = this;
  isInstance_ = true;
  // A total below 0 (the economy never stores one) is stored as the 0 it reads as.
  if (engine::Prefs::GetInt(CoinAmountStorageKey, DefaultCoinAmount) < 0)
    engine::Prefs::SetInt(CoinAmountStorageKey, GetTotalCoins());

  auto data = engine::Resources::Load<economy::GameEconomicsData>(economy::GameEconomicsData::AssetPath);
  if (data) {
    _gameEconomicsData = *data;
  } else {
    engine::Log::Error("[Plix Game Economics] The economy settings cannot be read: " + data.error());
    // Default settings replace an unreadable asset, so the pointer is non-null from here on and
    // later code reads it without a check.
    _gameEconomicsData = std::make_shared<economy::GameEconomicsData>();
  }

  // The canvas is attached under this parent further down, so keeping the parent across scene
  // loads keeps the canvas too. The controller's own object is not part of that tree and is kept
  // by a separate call.
  auto* parent = world().CreateGameObject(std::string(ParentName));
  parent->transform().position(kParentPosition);
  world().DontDestroyOnLoad(parent);
  _gameEconomicsParent = parent;

  auto* canvas = engine::ui::MakeCanvas(world(), std::string(CanvasName), _gameEconomicsData->GameEconomicsCanvasOrder);
  canvas->GetComponent<engine::ui::Canvas>()->renderMode = engine::ui::Canvas::RenderMode::ScreenSpaceOverlay;
  auto* scaler = canvas->GetComponent<engine::ui::CanvasScaler>();
  scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {kCanvasReferenceWidth, kCanvasReferenceHeight};
  scaler->matchWidthOrHeight = kCanvasMatch;
  scaler->referencePixelsPerUnit = kCanvasPixelsPerUnit;
  canvas->transform().SetParent(&parent->transform(), false);
  _economicsCanvas = canvas;

  world().DontDestroyOnLoad(&gameObject());
}

void GameEconomicsController::Start() {
  if (isInstance_) Initialize();
}

void GameEconomicsController::OnDestroy() {
  if (!isInstance_) return;
  if (g_instance == this) g_instance = nullptr;
  // Both handlers capture this, so they are removed before the controller goes. A screen that
  // outlived it would otherwise call into a destroyed object.
  if (auto* result = _plixResultScreen.get()) result->OnScreenOpened().UnsubscribeAll(this);
  if (auto* popup = _plixRateUsPopup.get()) popup->OnPopupClosed().UnsubscribeAll(this);
}

// When setup fails, the flag stays unset, listeners are not told and the start-up routine does not
// run.
void GameEconomicsController::Initialize() {
  auto status = Setup(false);
  if (!status) {
    engine::Log::Error("[Plix Game Economics] The economy cannot be set up: " + status.error());
    return;
  }
  // Set before the event, so a listener that checks the flag already finds the economy
  // initialized.
  _isInitialized = true;
  initCompleted_.Invoke();
  StartCoroutine(WaitUntilAnalyticsAndRemote());
}

// The starting coins are stored when reset is true or when the setup key is absent, which marks a
// first run. A later ordinary start leaves the total alone. Items and screens are set up in either
// case.
engine::Status GameEconomicsController::Setup(bool reset) {
  if (reset || !engine::Prefs::HasKey(GameEconomicsSetupKey)) {
    // The setup mark and the starting total belong together and are written as one group;
    // listeners hear of the total afterwards.
    engine::Prefs::WriteTogether([] {
      engine::Prefs::SetInt(GameEconomicsSetupKey, 1);
      engine::Prefs::SetInt(CoinAmountStorageKey, DefaultCoinAmount);
    });
    totalCoinsChanged_.Invoke(0, DefaultCoinAmount);
  }
  // Items come first, so the catalog is already filled when each screen's Init runs.
  LoadItems();
  auto screens = InstantiateAllScreens();
  if (!screens) return screens;
  _developmentMode = _gameEconomicsData->DevelopmentMode;
  return {};
}

void GameEconomicsController::LoadItems() {
  // Without this, a repeated Setup would list the items twice.
  _allEconomicsItems.clear();
  for (const auto& path : engine::Resources::PathsIn(EconomicsItemData::Folder)) {
    auto item = engine::Resources::Load<EconomicsItemData>(path);
    if (!item) {
      engine::Log::Error("[Plix Game Economics] The item asset " + path + " cannot be read: " + item.error());
      // An unreadable asset costs only that item; the rest of the catalog still loads.
      continue;
    }
    _allEconomicsItems.push_back(*item);
  }
  // Items of different rarities can share an id, and the stable sort leaves those in the order the
  // folder gave them.
  std::stable_sort(_allEconomicsItems.begin(), _allEconomicsItems.end(),
                   [](const ItemAsset& a, const ItemAsset& b) { return a->ItemId < b->ItemId; });
}

template <class Screen>
ScreenRef<Screen> GameEconomicsController::CreateScreen(std::string_view path, std::string_view interfaceName) {
  // A missing template is reported by the resources with its path.
  auto* object = engine::Resources::Instantiate(path, _economicsCanvas.Get());
  if (!object) return {};
  auto* screen = object->GetComponent<Screen>();
  if (!screen) {
    engine::Log::Error("[Plix Game Economics] The template " + std::string(path) + " has no " +
                       std::string(interfaceName) + ".");
    return {};
  }
  // Screen is an interface, so the cast crosses over to the component side of the same object, and
  // the reference holds both pointers.
  return {dynamic_cast<engine::Component*>(screen), screen};
}

// Creates the three screens of the selected style and then the popup, which is common to both
// styles. A template that cannot be instantiated leaves an empty reference and setup goes on,
// whereas an unknown style or a shop template without its component makes setup fail.
engine::Status GameEconomicsController::InstantiateAllScreens() {
  std::string_view completePath, failPath, shopPath;
  switch (_gameEconomicsData->SelectedStyle) {
    case Style::HyperCasual:
      completePath = HyperCasualUILevelCompleteTemplatePath;
      failPath = HyperCasualUILevelFailTemplatePath;
      shopPath = HyperCasualUIShopTemplatePath;
      break;
    case Style::Realistic:
      completePath = RealisticUILevelCompleteTemplatePath;
      failPath = RealisticUILevelFailTemplatePath;
      shopPath = RealisticUIShopTemplatePath;
      break;
    default:
      // The style comes from a settings asset, so it can lie outside the enum. Nothing has been
      // created at this point.
      return engine::Error{"the style " + engine::EnumName(_gameEconomicsData->SelectedStyle) + " is out of range"};
  }

  _plixResultScreen = CreateScreen<IPlixResultScreen>(completePath, "IPlixResultScreen");
  if (auto* screen = _plixResultScreen.get()) screen->Init();
  _plixRetryScreen = CreateScreen<IPlixRetryScreen>(failPath, "IPlixRetryScreen");
  if (auto* screen = _plixRetryScreen.get()) screen->Init();

  if (auto* object = engine::Resources::Instantiate(shopPath, _economicsCanvas.Get())) {
    auto* shop = object->GetComponent<economy::PlixShopScreen>();
    if (!shop) return engine::Error{"the shop template " + std::string(shopPath) + " has no PlixShopScreen"};
    _shopCamera = shop->PreviewCamera();
    // The shop is looked up by its concrete class, so the same pointer fills both halves without a
    // cast.
    _plixShopScreen = {shop, shop};
    shop->Init();
  }

  _plixRateUsPopup = CreateScreen<IPlixRateUsPopup>(RateUsPopupTemplatePath, "IPlixRateUsPopup");
  if (auto* popup = _plixRateUsPopup.get()) popup->Init();
  return {};
}

// ---------------------------------------------------------------------------------------------
// Coins

int GameEconomicsController::GetTotalCoins() const {
  // An absent key reads as DefaultCoinAmount, the same amount that Setup stores on a first run.
  int stored = engine::Prefs::GetInt(CoinAmountStorageKey, DefaultCoinAmount);
  if (stored >= 0) return stored;
  engine::Log::Warning(fmt::format("[Plix Game Economics] The stored coin total \"{}\" is {}, below 0; it reads as 0.",
                                   CoinAmountStorageKey, stored));
  return 0;
}

void GameEconomicsController::StoreCoins(int oldAmount, int newAmount) {
  // Stored before the event, so a listener that calls GetTotalCoins gets the new amount.
  engine::Prefs::SetInt(CoinAmountStorageKey, newAmount);
  totalCoinsChanged_.Invoke(oldAmount, newAmount);
}

void GameEconomicsController::AddCoins(int amount) {
  if (amount <= 0) return;
  int oldAmount = GetTotalCoins();
  // The sum stops at the largest int instead of wrapping: 2147483640 plus 10 gives 2147483647, and
  // listeners are told that capped total.
  int newAmount = engine::SaturatingAdd(oldAmount, amount);
  // Reached when the total is already at the cap; nothing is written and no event is sent.
  if (newAmount == oldAmount) return;
  StoreCoins(oldAmount, newAmount);
}

int GameEconomicsController::RemoveCoins(int amount) {
  int oldAmount = GetTotalCoins();
  // A removal is all or nothing: taking 80 from 50 leaves 50. The returned total is the only sign
  // of that, so a caller has to compare it with the earlier one.
  if (amount > 0 && oldAmount >= amount) StoreCoins(oldAmount, oldAmount - amount);
  // Read again rather than computed, so a change made by a listener during the event is included.
  return GetTotalCoins();
}

int GameEconomicsController::GetLevelCoins(int levelNo) const {
  // Levels outside 1 to 200 use the nearest bound, so level 0 pays like level 1 and level 250 like
  // level 200. At level 1 the power is 1, which leaves the base payout rounded to a multiple of
  // PayoutRoundingFactor.
  int level = std::clamp(levelNo, 1, 200);
  auto power = static_cast<float>(std::pow(static_cast<double>(PayoutIncreasePerLevel), level - 1));
  float value = power * BaseLevelCoinPayout / static_cast<float>(PayoutRoundingFactor);
  // Halves round to even, as the default rounding mode does.
  return static_cast<int>(std::nearbyint(value)) * PayoutRoundingFactor;
}

// ---------------------------------------------------------------------------------------------
// Items

economy::PlixShopScreen* GameEconomicsController::ShopFor(std::string_view operation) const {
  // Gives the shop or null, and on null logs which operation was asked for, so callers only have
  // to choose their fallback.
  auto* shop = _plixShopScreen.get();
  if (!shop)
    engine::Log::Error("[Plix Game Economics] There is no shop screen; " + std::string(operation) +
                       " is not available.");
  return shop;
}

// Splits the catalog by the shop's lists of unlocked ids, keeping catalog order. With ids 1 and 3
// listed for a rarity that has items 1, 2 and 3, true yields 1 and 3 and false yields 2.
std::vector<ItemAsset> GameEconomicsController::ItemsByUnlock(bool unlocked) const {
  std::vector<ItemAsset> found;
  auto* shop = ShopFor(unlocked ? "GetUnlockedItems" : "GetLockedItems");
  if (!shop) return found;
  const auto& lists = shop->UnLockedItemCount();
  for (const auto& item : _allEconomicsItems) {
    auto list = lists.find(item->ItemRarity);
    // A rarity for which the shop has no list appears in neither the locked nor the unlocked
    // result.
    if (list == lists.end()) continue;
    bool listed = std::find(list->second.begin(), list->second.end(), item->ItemId) != list->second.end();
    if (listed == unlocked) found.push_back(item);
  }
  return found;
}

std::vector<ItemAsset> GameEconomicsController::GetLockedItems() const { return ItemsByUnlock(false); }

std::vector<ItemAsset> GameEconomicsController::GetUnlockedItems() const { return ItemsByUnlock(true); }

// Both id and rarity must match. An unknown pair comes back as an error value, not as a null item.
engine::Result<ItemAsset> GameEconomicsController::GetItemById(int itemId, ItemRarity itemRarity) const {
  for (const auto& item : _allEconomicsItems) {
    if (item->ItemId == itemId && item->ItemRarity == itemRarity) return item;
  }
  return engine::Error{"[Plix Game Economics] There is no item " + ItemText(itemId, itemRarity)};
}

engine::Result<ItemAsset> GameEconomicsController::GetItemByName(const std::string& itemName,
                                                                 ItemRarity itemRarity) const {
  for (const auto& item : _allEconomicsItems) {
    if (item->ItemName == itemName && item->ItemRarity == itemRarity) return item;
  }
  return engine::Error{"[Plix Game Economics] There is no item named '" + itemName + "' (" +
                       engine::EnumName(itemRarity) + ")"};
}

ItemAsset GameEconomicsController::GetSelectedItem() {
  auto* shop = ShopFor("GetSelectedItem");
  return shop ? shop->GetSelectedItem() : nullptr;
}

ItemAsset GameEconomicsController::GetSelectedItem(ItemRarity itemRarity) {
  auto* shop = ShopFor("GetSelectedItem");
  return shop ? shop->GetSelectedItem(itemRarity) : nullptr;
}

void GameEconomicsController::UseItemById(int itemId, ItemRarity itemRarity) {
  if (auto* shop = ShopFor("UseItemById")) shop->UseItemById(itemId, itemRarity);
}

engine::Result<ItemAsset> GameEconomicsController::UnlockItemById(int itemId, ItemRarity itemRarity) {
  auto* shop = ShopFor("UnlockItemById");
  if (!shop) return engine::Error{"[Plix Game Economics] There is no shop screen to unlock items"};
  auto unlocked = shop->UnlockItemById(itemId, itemRarity);
  // The shop's own error is passed on as it is. After a success the item is looked up in the
  // catalog, because this call returns the item itself.
  if (!unlocked) return unlocked;
  return GetItemById(itemId, itemRarity);
}

engine::Result<ItemAsset> GameEconomicsController::UnlockItemByName(const std::string& itemName,
                                                                    ItemRarity itemRarity) {
  auto* shop = ShopFor("UnlockItemByName");
  if (!shop) return engine::Error{"[Plix Game Economics] There is no shop screen to unlock items"};
  return shop->UnlockItemByName(itemName, itemRarity);
}

engine::Result<ItemAsset> GameEconomicsController::UnlockRandomItem() {
  auto* shop = ShopFor("UnlockRandomItem");
  if (!shop) return engine::Error{"[Plix Game Economics] There is no shop screen to unlock items"};
  return shop->UnlockRandomItem();
}

int GameEconomicsController::MinMoneyRequiredToBuyItem() {
  auto* shop = ShopFor("MinMoneyRequiredToBuyItem");
  // Without a shop the price is the largest int, so a comparison with any smaller coin total says
  // that nothing can be bought.
  return shop ? shop->MinMoneyRequiredToBuyItem() : std::numeric_limits<int>::max();
}

// ---------------------------------------------------------------------------------------------
// Screens

void GameEconomicsController::ShowResultScreen(bool success, int currentLevel) {
  auto* screen = _plixResultScreen.get();
  if (!screen) {
    engine::Log::Error("[Plix Game Economics] There is no level-completed screen to show.");
    return;
  }
  screen->Setup(success, currentLevel, currentLevel);
  // Remembers the screen shown last, which is the one CloseActiveScreen will close.
  _activeScreen = _plixResultScreen;
}

void GameEconomicsController::ShowRetryScreen(int level, RewardType rewardType) {
  auto* screen = _plixRetryScreen.get();
  if (!screen) {
    engine::Log::Error("[Plix Game Economics] There is no level-failed screen to show.");
    return;
  }
  screen->Setup(level, rewardType);
  _activeScreen = _plixRetryScreen;
}

void GameEconomicsController::ShowShopScreen() {
  if (auto* shop = ShopFor("ShowShopScreen")) {
    shop->Setup();
    _activeScreen = _plixShopScreen;
  }
  SendEconomicsEvent({"GEM_Shop_Screen_Opened"});
}

void GameEconomicsController::CloseActiveScreen() {
  auto* screen = _activeScreen.get();
  if (!screen) return;
  screen->CloseScreen();
  // Cleared after closing, so a second call finds no screen and does nothing.
  _activeScreen = {};
}

void GameEconomicsController::ShowRateUsPopup() {
  // Drops the trigger first, so later openings of the result screen do not bring the popup up
  // again, even when there is no popup to show.
  if (auto* result = _plixResultScreen.get()) result->OnScreenOpened().Unsubscribe(this, "OnResultScreenOpened");
  auto* popup = _plixRateUsPopup.get();
  if (!popup) {
    engine::Log::Error("[Plix Game Economics] There is no rate-us popup to show.");
    return;
  }
  // Subscribed before Setup opens the popup, so that its closing cannot be missed.
  popup->OnPopupClosed().Subscribe(this, "OnRateUsPopupClosed", [this] { OnRateUsPopupClosed(); });
  popup->Setup();
}

// ---------------------------------------------------------------------------------------------
// Start-up routine and the rate-us popup

engine::Routine GameEconomicsController::WaitUntilAnalyticsAndRemote() {
  // The hub and module are fetched again on each check, so the wait also covers the time before
  // they exist. If analytics never becomes ready, nothing below runs.
  co_await engine::WaitUntil{[] {
    auto* hub = Hub();
    auto analytics = hub ? hub->AnalyticsManager() : nullptr;
    return analytics && analytics->IsReadyToTrack();
  }};
  SendEconomicsEvent({"GEM_Game_Economics_Initialized"});
  // The initialized event above is sent on each successful start, but a player who has already
  // closed the popup needs no trigger, so the routine ends here.
  if (engine::Prefs::GetInt(RateUsPopupShowedKey, 0) == 1) co_return;

  co_await engine::WaitUntil{[] {
    auto abTesting = ABTesting();
    return abTesting && abTesting->IsInitCompleted();
  }};
  auto abTesting = ABTesting();
  // The wait kept no pointer, so the module is fetched and checked again before its flag is read.
  if (!abTesting || !abTesting->GetBool("PlixRateUsActive")) co_return;
  if (auto* result = _plixResultScreen.get()) {
    result->OnScreenOpened().Subscribe(this, "OnResultScreenOpened", [this] { OnResultScreenOpened(); });
  }
}

// Shows the popup once the last played level reaches the remote threshold: with a threshold of 5,
// level 4 does not show it and level 5 does. Below the threshold the subscription stays, so the
// next opening tests again. A missing module counts as 0 on its side of the comparison.
void GameEconomicsController::OnResultScreenOpened() {
  auto* hub = Hub();
  auto ads = hub ? hub->AdManager() : nullptr;
  auto abTesting = ABTesting();
  int lastPlayedLevel = ads ? ads->LastPlayedLevel() : 0;
  int rateUsLevel = abTesting ? abTesting->GetInt("PlixRateUsLevel") : 0;
  if (lastPlayedLevel >= rateUsLevel) ShowRateUsPopup();
}

void GameEconomicsController::OnRateUsPopupClosed() {
  if (auto* popup = _plixRateUsPopup.get()) popup->OnPopupClosed().Unsubscribe(this, "OnRateUsPopupClosed");
  // Recorded on closing rather than on showing, so a popup still open when the game ends can be
  // offered again in a later run.
  engine::Prefs::SetInt(RateUsPopupShowedKey, 1);
}

}  // namespace plix::economy
