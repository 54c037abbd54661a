/*
 * Gives other modules one access point to the player's data records, each handed out as a shared
 * GameData holder, with two flags that tell whether currency and inventory still need their first
 * set-up.
 */
#pragma once

#include <memory>

#include "sdk/core/i_module.h"

namespace plix::core {

class IDataManager : public IModule, public IConfigurable<IDataSettings> {
 public:
  virtual std::shared_ptr<data::GameData<data::PublicAccountData>> GetPublicAccount() = 0;
  virtual std::shared_ptr<data::GameData<data::PrivateAccountData>> GetPrivateAccount() = 0;
  virtual std::shared_ptr<data::GameData<data::CurrencyData>> GetCurrency() = 0;
  virtual std::shared_ptr<data::GameData<data::InventoryData>> GetInventory() = 0;
  virtual std::shared_ptr<data::GameData<data::TrackingData>> GetTracking() = 0;
  virtual std::shared_ptr<data::GameData<data::PlayerData>> GetPlayerData() = 0;
  virtual std::shared_ptr<data::GameData<data::AdvertisementData>> GetAdData() = 0;
  // The currency flag and the inventory flag are separate, so one can be settled while the other
  // is still pending.
  virtual bool IsCurrencyNeedsInitialization() = 0;
  virtual void SetCurrencyNeedsInitialization(bool value) = 0;
  virtual bool IsInventoryNeedsInitialization() = 0;
  virtual void SetInventoryNeedsInitialization(bool value) = 0;
};

}  // namespace plix::core
