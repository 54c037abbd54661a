#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/result.h"
#include "engine/routine.h"
#include "sdk/core/module_types.h"
#include "sdk/economy/game_economics_data.h"
#include "sdk/economy/game_economics_screens.h"
#include "sdk/economy/item_rarity.h"
#include "sdk/economy/plix_shop_screen.h"

namespace plix::economy {

// A screen component held by the controller: it reads as none once its object is gone.
template <class Screen>
class ScreenRef {
 public:
  ScreenRef() = default;
  ScreenRef(engine::Component* component, Screen* screen) : component_(component), screen_(screen) {}
  template <class Other>
  requires std::is_convertible_v<Other*, Screen*> ScreenRef(const ScreenRef<Other>& other)
      : component_(other.component()), screen_(other.get()) {}

  Screen* get() const { return component_.IsAlive() ? screen_ : nullptr; }
  engine::Component* component() const { return component_.Get(); }

 private:
  engine::Ref<engine::Component> component_;
  Screen* screen_ = nullptr;
};

// The heart of the coin-and-item economy, one per process and kept across scenes: the coin total in the
// preferences store with its change event, the level payout, the shop items, the economy's canvas with
// its four screens, and the start-up routine that announces the economy and arms the rate-us popup.
// Item questions and changes go to the shop screen, which owns the unlocked lists.
class GameEconomicsController : public engine::Component, public IGameEconomicsController {
 public:
  using ItemRarity = economy::ItemRarity;

  static constexpr std::string_view TemplatePath = "PlixGameEconomics/GameEconomicsController";
  static constexpr std::string_view ParentName = "PlixGameEconomics";
  static constexpr std::string_view CanvasName = "GameEconomicsCanvas";

  static constexpr std::string_view GameEconomicsSetupKey = "plix-game-economics-setup-key";
  static constexpr std::string_view CoinAmountStorageKey = "plix-game-economics-module-coin-amount";
  static constexpr std::string_view RateUsPopupShowedKey = "plix-game-economics-module-rate-us-popup-showed";
  static constexpr std::string_view HyperCasualUILevelCompleteTemplatePath =
      "PlixGameEconomics/HyperCasualUIPrefabs/PlixLevelCompletedScreenHC";
  static constexpr std::string_view HyperCasualUILevelFailTemplatePath =
      "PlixGameEconomics/HyperCasualUIPrefabs/PlixLevelFailedScreenHC";
  static constexpr std::string_view HyperCasualUIShopTemplatePath =
      "PlixGameEconomics/HyperCasualUIPrefabs/PlixShopScreenHC";
  static constexpr std::string_view RealisticUILevelCompleteTemplatePath =
      "PlixGameEconomics/RealisticUIPrefabs/PlixLevelCompletedScreenRealistic";
  static constexpr std::string_view RealisticUILevelFailTemplatePath =
      "PlixGameEconomics/RealisticUIPrefabs/PlixLevelFailedScreenRealistic";
  static constexpr std::string_view RealisticUIShopTemplatePath =
      "PlixGameEconomics/RealisticUIPrefabs/PlixShopScreenRealistic";
  static constexpr std::string_view RateUsPopupTemplatePath = "PlixGameEconomics/RateUsPrefabs/UIRateUs";
  static constexpr int DefaultCoinAmount = 100;
  static constexpr float BaseLevelCoinPayout = 100.0f;
  static constexpr float PayoutIncreasePerLevel = 1.01f;
  static constexpr int PayoutRoundingFactor = 5;

  // The one controller, or null.
  static GameEconomicsController* Instance();

  economy::TotalCoinsChanged::Event& TotalCoinsChanged() override { return totalCoinsChanged_; }
  engine::Event<>& InitCompleted() override { return initCompleted_; }
  bool IsInitCompleted() const override { return _isInitialized; }
  bool DevelopmentMode() const override { return _developmentMode; }
  IGameEconomicsScreen* ActiveScreen() const override { return _activeScreen.get(); }
  IPlixRetryScreen* PlixRetryScreen() const override { return _plixRetryScreen.get(); }
  IPlixResultScreen* PlixResultScreen() const override { return _plixResultScreen.get(); }
  IPlixShopScreen* PlixShopScreen() const override { return _plixShopScreen.get(); }
  IPlixRateUsPopup* PlixRateUsPopup() const override { return _plixRateUsPopup.get(); }

  // Coins. A sum past the largest int stores the largest int; a stored total below 0 reads as 0, with a
  // warning naming its key.
  int GetTotalCoins() const;
  void AddCoins(int amount);
  // Returns the stored total afterwards: unchanged unless 0 < amount <= total.
  int RemoveCoins(int amount);
  int GetLevelCoins(int levelNo) const;

  // Items. The look-ups by id and name fail when no item matches.
  const std::vector<ItemAsset>& GetAllItems() const { return _allEconomicsItems; }
  std::vector<ItemAsset> GetLockedItems() const;
  std::vector<ItemAsset> GetUnlockedItems() const;
  engine::Result<ItemAsset> GetItemById(int itemId, ItemRarity itemRarity) const;
  engine::Result<ItemAsset> GetItemByName(const std::string& itemName, ItemRarity itemRarity) const;
  // The operations below need the shop screen; without it they log an error and do nothing.
  ItemAsset GetSelectedItem();
  ItemAsset GetSelectedItem(ItemRarity itemRarity);
  void UseItemById(int itemId, ItemRarity itemRarity);
  engine::Result<ItemAsset> UnlockItemById(int itemId, ItemRarity itemRarity);
  engine::Result<ItemAsset> UnlockItemByName(const std::string& itemName, ItemRarity itemRarity);
  engine::Result<ItemAsset> UnlockRandomItem();
  int MinMoneyRequiredToBuyItem();

  // Screens.
  void ShowResultScreen(bool success, int currentLevel);
  void ShowRetryScreen(int level, RewardType rewardType);
  void ShowShopScreen();
  // Closes the screen opened last; nothing when none is open.
  void CloseActiveScreen();
  void ShowRateUsPopup();

  engine::GameObject* GameEconomicsParent() const { return _gameEconomicsParent.Get(); }
  engine::GameObject* GameEconomicsCamera() const { return _shopCamera.Get(); }
  engine::GameObject* EconomicsCanvas() const { return _economicsCanvas.Get(); }
  const std::shared_ptr<const economy::GameEconomicsData>& GameEconomicsData() const { return _gameEconomicsData; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Initialize();
  engine::Status Setup(bool reset);
  void LoadItems();
  engine::Status InstantiateAllScreens();
  template <class Screen>
  ScreenRef<Screen> CreateScreen(std::string_view path, std::string_view interfaceName);
  economy::PlixShopScreen* ShopFor(std::string_view operation) const;
  std::vector<ItemAsset> ItemsByUnlock(bool unlocked) const;
  engine::Routine WaitUntilAnalyticsAndRemote();
  void OnResultScreenOpened();
  void OnRateUsPopupClosed();
  void StoreCoins(int oldAmount, int newAmount);

  economy::TotalCoinsChanged::Event totalCoinsChanged_;
  engine::Event<> initCompleted_;
  engine::Ref<engine::GameObject> _shopCamera;
  ScreenRef<IGameEconomicsScreen> _activeScreen;
  ScreenRef<IPlixRetryScreen> _plixRetryScreen;
  ScreenRef<IPlixResultScreen> _plixResultScreen;
  ScreenRef<economy::PlixShopScreen> _plixShopScreen;
  ScreenRef<IPlixRateUsPopup> _plixRateUsPopup;
  engine::Ref<engine::GameObject> _gameEconomicsParent;
  engine::Ref<engine::GameObject> _economicsCanvas;
  std::shared_ptr<const economy::GameEconomicsData> _gameEconomicsData;
  bool _isInitialized = false;
  bool _developmentMode = false;
  bool isInstance_ = false;
  std::vector<ItemAsset> _allEconomicsItems;
};

// Sends one of the economy's analytics events (the event name, then name/value pairs) to the game event
// bus as an external event.
void SendEconomicsEvent(core::TextArray data);

}  // namespace plix::economy
