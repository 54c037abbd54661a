#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/game_mod_manager.h"
#include "sdk/content/game_mod_settings.h"
#include "sdk/modules/game_economics/game_economics_manager.h"
#include "sdk/modules/game_economics/game_economics_settings.h"
#include "tests/sdk/sdk_fixture.h"

namespace economics_test {

using plix::content::AvailabilityDetail;
using plix::content::ContentItemPtr;
using plix::content::ContentItemPtrList;
using plix::content::OfferAvailabilityRuleType;
using plix::content::OfferUnlockRuleType;
using plix::content::PackageDetail;
using plix::content::PayoutContentItem;
using plix::content::RewardContentItem;
using plix::content::UnlockDetail;
using plix::modules::game_economics::GameEconomicsManager;
using plix::modules::game_economics::GameEconomicsSettings;
using plix::modules::game_economics::PayoutDrawMode;
using plix::modules::game_economics::PayoutResult;
using plix::modules::game_economics::PayoutSpecification;
using plix::modules::game_economics::ScriptedPayoutResult;

using Package = std::vector<PackageDetail::PackageContent>;
using UnlockRules = std::vector<UnlockDetail::UnlockRule>;
using AvailabilityRules = std::vector<AvailabilityDetail::AvailabilityRule>;

// Content items as the factory makes them, with the details the tests care about.
ContentItemPtr Currency(int id, int defaultAmount = 0);
ContentItemPtr Category(int id, const std::string& name);
ContentItemPtr Inventory(int id, int categoryId, bool isDefault = false);
ContentItemPtr Offer(int id, int categoryId, Package package, int price = 0, UnlockRules unlock = {},
                     AvailabilityRules availability = {});
std::shared_ptr<RewardContentItem> Reward(int id, RewardContentItem::RewardTypeEnum type, int rewardItemID);
std::shared_ptr<PayoutContentItem> PayoutItem(int id, const std::string& name, int weight, int minAmount, int maxAmount,
                                              int unitValue = 1, int rewardID = 1);

// The hub with the real data, content and shop-offer modules over the in-memory preferences store;
// server time is the test clock's.
class EconomicsTest : public sdk_test::SdkTest {
 public:
  EconomicsTest();
  using sdk_test::SdkTest::SetServerTime;

  // Starts the hub, which initialises every module on its first frame. The content items, rewards and
  // payout settings are those set before.
  void Start();
  // A new shop-offer module over the same settings and the stored records, as the next start has.
  void Restart();

  std::shared_ptr<plix::data::CurrencyData> Currencies() const;
  std::shared_ptr<plix::data::InventoryData> InventoryRecord() const;
  int CurrencyAmount(int currencyID) const;
  int InventoryAmount(int itemID) const;
  bool IsActive(int itemID) const;
  // The ids of the category's inventory entries that are active.
  std::vector<int> ActiveItems(const std::vector<int>& itemIDs) const;
  // Sets a currency amount in the stored record, as a purchase elsewhere would.
  void SetCurrency(int currencyID, int amount);
  void SetPlayerLevel(int level);

  ContentItemPtrList items;
  std::vector<std::shared_ptr<RewardContentItem>> rewards;
  std::shared_ptr<plix::content::GameModSettings> contentSettings = std::make_shared<plix::content::GameModSettings>();
  std::shared_ptr<plix::content::GameModManager> content = std::make_shared<plix::content::GameModManager>();
  std::shared_ptr<GameEconomicsSettings> economicsSettings = std::make_shared<GameEconomicsSettings>();
  std::shared_ptr<GameEconomicsManager> economics = std::make_shared<GameEconomicsManager>();
};

}  // namespace economics_test
