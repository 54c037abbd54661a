/*
 * Builds the content items, rewards and payouts used by the economics tests, and wires the content
 * and economics modules into the test container. The order is fixed: the constructor binds the
 * modules, a test fills items, rewards and settings, and Start hands them over and runs the hub.
 * After that the helpers read amounts from the stored records and write changes back to them.
 */
#include "tests/sdk/game_economics/economics_fixture.h"

#include "sdk/content/content_item.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"
#include "sdk/data/inventory_data.h"
#include "sdk/data/player_data.h"

namespace economics_test {

using namespace plix::content;

// The details filled in here have to come attached from the factory, since the result of GetDetail
// is dereferenced directly. Currency(1, 50) is named Currency1, has the icon Icon1 and a default
// amount of 50.
ContentItemPtr Currency(int id, int defaultAmount) {
  auto item = ContentItemUtility::CreateCurrencyItem(id);
  item->ItemName("Currency" + std::to_string(id));
  item->GetDetail<AmountDetail>()->DefaultAmount(defaultAmount);
  item->GetDetail<IconDetail>()->ItemIcon("Icon" + std::to_string(id));
  return item;
}

ContentItemPtr Category(int id, const std::string& name) {
  auto item = ContentItemUtility::CreateShopCategoryItem(id, name);
  item->GetDetail<IconDetail>()->ItemIcon("Icon" + name);
  return item;
}

ContentItemPtr Inventory(int id, int categoryId, bool isDefault) {
  auto item = ContentItemUtility::CreateInventoryItem(id);
  item->ItemName("Item" + std::to_string(id));
  item->GetDetail<ShopCategoryDetail>()->CategoryId(categoryId);
  item->GetDetail<DefaultItemDetail>()->IsDefaultItem(isDefault);
  return item;
}

// The rules and the package are moved into the offer's details. Every offer made here has price
// type id 1; a test that needs another sets it on the returned item.
ContentItemPtr Offer(int id, int categoryId, Package package, int price, UnlockRules unlock,
                     AvailabilityRules availability) {
  auto item = ContentItemUtility::CreateShopOfferItem(id);
  item->ItemName("Offer" + std::to_string(id));
  item->GetDetail<ShopCategoryDetail>()->CategoryId(categoryId);
  item->GetDetail<IconDetail>()->ItemIcon("OfferIcon" + std::to_string(id));
  item->GetDetail<PriceDetail>()->Amount(price);
  item->GetDetail<PriceDetail>()->PriceTypeId(1);
  item->GetDetail<UnlockDetail>()->Rules(std::move(unlock));
  item->GetDetail<AvailabilityDetail>()->Rules(std::move(availability));
  item->GetDetail<PackageDetail>()->Items(std::move(package));
  return item;
}

std::shared_ptr<RewardContentItem> Reward(int id, RewardContentItem::RewardTypeEnum type, int rewardItemID) {
  auto reward = std::make_shared<RewardContentItem>();
  reward->ItemID(id);
  reward->ItemName("Reward" + std::to_string(id));
  reward->RewardType(type);
  reward->RewardItemID(rewardItemID);
  return reward;
}

std::shared_ptr<PayoutContentItem> PayoutItem(int id, const std::string& name, int weight, int minAmount, int maxAmount,
                                              int unitValue, int rewardID) {
  auto item = std::make_shared<PayoutContentItem>();
  item->ItemID(id);
  item->ItemName(name);
  item->Weight(weight);
  item->MinAmount(minAmount);
  item->MaxAmount(maxAmount);
  item->UnitValue(unitValue);
  item->RewardID(rewardID);
  return item;
}

// Binding the same shared objects that the fixture exposes lets a test configure them after
// construction and before Start.
EconomicsTest::EconomicsTest() {
  auto& container = tw.container();
  container.BindInstance<plix::core::IGameModManager>(content);
  container.BindInstance<plix::core::IGameModSettings>(contentSettings);
  container.BindInstance<plix::core::IGameEconomicsManager>(economics);
  container.BindInstance<plix::core::IGameEconomicsSettings>(economicsSettings);
}

void EconomicsTest::Start() {
  // Has to precede StartHub, because the modules are initialised from these settings.
  contentSettings->ContentItems(items);
  contentSettings->SetRewards(rewards);
  StartHub();
}

void EconomicsTest::Restart() {
  // The hub and the stored records stay as they are. A manager with no memory of earlier draws or
  // purchases is initialised directly and has to take its state from storage.
  economics = std::make_shared<GameEconomicsManager>();
  economics->Initialize(economicsSettings);
}

std::shared_ptr<plix::data::CurrencyData> EconomicsTest::Currencies() const {
  return dataModule->GetCurrency()->Data();
}

std::shared_ptr<plix::data::InventoryData> EconomicsTest::InventoryRecord() const {
  return dataModule->GetInventory()->Data();
}

// The id has to be one of a stored currency, since the entry found is dereferenced directly.
int EconomicsTest::CurrencyAmount(int currencyID) const { return Currencies()->GetCurrencyByID(currencyID)->amount; }

int EconomicsTest::InventoryAmount(int itemID) const { return InventoryRecord()->GetItemByID(itemID)->amount; }

bool EconomicsTest::IsActive(int itemID) const { return InventoryRecord()->GetItemByID(itemID)->active; }

std::vector<int> EconomicsTest::ActiveItems(const std::vector<int>& itemIDs) const {
  std::vector<int> active;
  // Keeps the order of the ids passed in, so a test can compare against a plain list.
  for (int id : itemIDs) {
    if (IsActive(id)) active.push_back(id);
  }
  return active;
}

void EconomicsTest::SetCurrency(int currencyID, int amount) {
  plix::data::ChangeAndSave(dataModule->GetCurrency(), [&](plix::data::CurrencyData& record) {
    record.GetCurrencyByID(currencyID)->amount = amount;
  });
}

void EconomicsTest::SetPlayerLevel(int level) {
  plix::data::ChangeAndSave(dataModule->GetPlayerData(),
                            [&](plix::data::PlayerData& record) { record.currentLevel = level; });
}

}  // namespace economics_test
