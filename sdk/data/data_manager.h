#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "sdk/core/i_ad_manager.h"
#include "sdk/core/i_data_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"
#include "sdk/core/module_settings.h"
#include "sdk/data/account_data.h"
#include "sdk/data/advertisement_data.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"
#include "sdk/data/inventory_data.h"
#include "sdk/data/player_data.h"
#include "sdk/data/tracking_data.h"

namespace plix::data {

// The data module's settings: its start-up step and nothing more.
class DataSettings : public core::ModuleSettings, public core::IDataSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/DataSettings";
};

// Owns the SDK's seven stored records. `Initialize` loads all of them, stores a default for each one
// that is missing and loads once more; other modules fetch the holders (anew for each use: a retry
// replaces them) and save the records themselves. The module starts when its step reports; from then
// on it keeps the tracking record informed about interstitials.
class DataManager : public core::ModuleBase<core::IDataManager, core::IDataSettings, DataSettings>,
                    public core::ModuleContext<core::module_keys::Data> {
 public:
  enum class SupportedContextKeys { Base };

  ~DataManager() override;

  std::shared_ptr<GameData<PublicAccountData>> GetPublicAccount() override { return publicAccount; }
  std::shared_ptr<GameData<PrivateAccountData>> GetPrivateAccount() override { return privateAccount; }
  std::shared_ptr<GameData<CurrencyData>> GetCurrency() override { return currency; }
  std::shared_ptr<GameData<InventoryData>> GetInventory() override { return inventory; }
  std::shared_ptr<GameData<TrackingData>> GetTracking() override { return tracking; }
  std::shared_ptr<GameData<PlayerData>> GetPlayerData() override { return playerData; }
  std::shared_ptr<GameData<AdvertisementData>> GetAdData() override { return adData; }
  // Whether the currency or inventory default was stored during this run (memory only).
  bool IsCurrencyNeedsInitialization() override { return currencyNeedsInitialization; }
  void SetCurrencyNeedsInitialization(bool value) override { currencyNeedsInitialization = value; }
  bool IsInventoryNeedsInitialization() override { return inventoryNeedsInitialization; }
  void SetInventoryNeedsInitialization(bool value) override { inventoryNeedsInitialization = value; }

  // The settings must be a `DataSettings`; another kind throws std::bad_cast. Without settings the
  // records are loaded but the module has no step to start on.
  void Initialize(std::shared_ptr<core::IDataSettings> settings) override;

  // Every holder has a record.
  bool IsDataReady() const;
  // Deletes every key of the preferences store (also those of the game and of other modules), then
  // stores and loads every default again.
  void HardReset();
  // Load attempts since the start or since the last hard reset.
  int LoadAttemptCount() const { return loadAttemptCount; }

 private:
  void Setup();
  void OnDataRequestResult(std::type_index type, bool success, const std::string& message);
  void OnModulesLoaded();
  void OnInterstitialTriggered(const std::string& context, const std::string& adUnitId);
  void OnInterstitialAdImpression(const std::string& context, const std::string& adUnitId);
  void SaveTracking();
  // Calls `f` with each holder, in the order public account, private account, inventory, currency,
  // tracking, player, advertisement.
  template <class F>
  void ForEachHolder(F&& f) {
    f(*publicAccount);
    f(*privateAccount);
    f(*inventory);
    f(*currency);
    f(*tracking);
    f(*playerData);
    f(*adData);
  }

  bool inventoryNeedsInitialization = false;
  bool currencyNeedsInitialization = false;
  std::shared_ptr<GameData<PublicAccountData>> publicAccount;
  std::shared_ptr<GameData<PrivateAccountData>> privateAccount;
  std::shared_ptr<GameData<CurrencyData>> currency;
  std::shared_ptr<GameData<InventoryData>> inventory;
  std::shared_ptr<GameData<TrackingData>> tracking;
  std::shared_ptr<GameData<PlayerData>> playerData;
  std::shared_ptr<GameData<AdvertisementData>> adData;
  int loadAttemptCount = 0;
  std::shared_ptr<core::SDKInitializationStep> moduleStep_;
  std::weak_ptr<core::IAdManager> adManager_;
};

}  // namespace plix::data

template <>
struct engine::EnumNames<plix::data::DataManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
