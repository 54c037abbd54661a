/*
 * Runs the shop over stored transactions and unlock times, and serves payout rules and items from
 * caches. Initialize comes first: it loads the records, fills the caches and then lets the content
 * module run the default grant, which comes back in through PurchaseOffer. A purchase takes the
 * price, adds the package items and appends a transaction, and the transaction counts feed the
 * unlock and availability rules. Currency amounts, inventory amounts and the player level stay in
 * the data module's records and are read afresh on each use.
 */
#include "sdk/modules/game_economics/game_economics_manager.h"

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_type.h"
#include "sdk/content/game_mod_manager.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"
#include "sdk/data/inventory_data.h"
#include "sdk/data/player_data.h"
#include "sdk/data/record_services.h"
#include "sdk/modules/game_economics/default_content_grant.h"

namespace plix::modules::game_economics {
namespace {

using content::PlixContentItem;
using core::ContentItem;
using core::ContentItemList;
using core::PlixGameManager;

// Asks the hub on each call instead of keeping the module, so callers have to handle null when
// there is no hub.
std::shared_ptr<core::IGameModManager> HubContent() {
  auto* hub = PlixGameManager::Instance();
  return hub ? hub->GameModManager() : nullptr;
}

std::shared_ptr<data::GameData<data::CurrencyData>> Currencies() {
  auto manager = data::HubDataManager();
  return manager ? manager->GetCurrency() : nullptr;
}

std::shared_ptr<data::GameData<data::InventoryData>> Inventory() {
  auto manager = data::HubDataManager();
  return manager ? manager->GetInventory() : nullptr;
}

// A missing record reads as 0, the same as owning none, so a price of 0 can still be met.
int CurrencyAmount(int currencyID) {
  auto holder = Currencies();
  return holder && holder->Data() ? holder->Data()->GetCurrencyByID(currencyID)->amount : 0;
}

int InventoryAmount(int itemID) {
  auto holder = Inventory();
  return holder && holder->Data() ? holder->Data()->GetItemByID(itemID)->amount : 0;
}

int CurrentLevel() {
  auto manager = data::HubDataManager();
  auto player = manager ? manager->GetPlayerData() : nullptr;
  return player && player->Data() ? player->Data()->currentLevel : 0;
}

// Without a record the change is dropped with an error line; the caller gets no result to test.
void AddCurrency(int currencyID, int amount) {
  if (!data::ChangeAndSave(Currencies(), [&](data::CurrencyData& record) { record.AddCurrency(currencyID, amount); }))
    engine::Log::Error("[GEM] There is no currency record; currency " + engine::invariant::ToString(currencyID) +
                       " is not changed.");
}

void AddInventoryItem(int itemID, int amount) {
  if (!data::ChangeAndSave(Inventory(), [&](data::InventoryData& record) { record.AddItem(itemID, amount); }))
    engine::Log::Error("[GEM] There is no inventory record; item " + engine::invariant::ToString(itemID) +
                       " is not added.");
}

// The record stored under `key`: a new one (stored at once) when there is none. A text that cannot be
// read as the record is kept under the key with "_unreadable" appended, with an error line, and the
// module goes on from a new record, so nothing stored is lost.
template <class Record, class MakeNew>
Record LoadRecord(std::string_view key, MakeNew makeNew) {
  if (engine::Prefs::HasKey(key)) {
    auto text = engine::Prefs::GetString(key);
    Record record;
    std::string reason;
    if (auto parsed = engine::json::Parse(text); !parsed) {
      reason = "it is not JSON";
    } else if (auto status = engine::json::FromJson(*parsed, record); !status) {
      reason = status.error();
    } else {
      // Only a text that parses and also fits the record leaves here; both failures go on below
      // with their reason.
      return record;
    }
    auto aside = std::string(key) + std::string(GameEconomicsManager::UnreadableSuffix);
    // Has to come before StoreRecord below, which replaces the text under `key`.
    engine::Prefs::SetString(aside, text);
    engine::Log::Error(
        fmt::format("[GEM] The stored record \"{}\" cannot be read ({}); its text is kept under \"{}\" "
                    "and the module starts from a new record.",
                    key, reason, aside));
  }
  Record record = makeNew();
  data::StoreRecord(key, record);
  return record;
}

std::string ItemText(const content::ContentItem& item) {
  return fmt::format("({}) {}", item.ItemID(), item.ItemName());
}

// Rebuilds one look-up map from a settings list, skipping null entries. With items 3 and 8 both
// named "Gold", the name map keeps 3 and logs 8, while the id map still holds both.
template <class Key, class Value, class KeyOf, class Describe>
void Index(std::map<Key, std::shared_ptr<Value>>& cache, const std::vector<std::shared_ptr<Value>>& list, KeyOf keyOf,
           Describe describe, std::string_view what) {
  cache.clear();
  for (const auto& value : list) {
    if (!value) continue;
    // try_emplace leaves an existing entry untouched, which is what makes the first one win.
    auto [it, added] = cache.try_emplace(keyOf(*value), value);
    if (!added)
      engine::Log::Error(fmt::format("[GEM] {} has a duplicate {} with {}; the first is used.", describe(*value), what,
                                     describe(*it->second)));
  }
}

}  // namespace

bool GameEconomicsManager::IsValidContext(std::string_view contextKey) {
  return core::ParseContextKey<SupportedContextKeys>(contextKey).has_value();
}

bool GameEconomicsManager::IsCurrentContext(std::string_view contextKey) {
  // An unknown key parses to an empty optional, which equals no context, so the answer is false.
  return core::ParseContextKey<SupportedContextKeys>(contextKey) == SupportedContextKeys::Base;
}

void GameEconomicsManager::Initialize(std::shared_ptr<core::IGameEconomicsSettings> given) {
  // Set before the records are loaded, because new draw records take their contexts from these
  // settings. The steps below also accept null settings.
  settings = core::SettingsAs<GameEconomicsSettings>(given);
  LoadRecords();
  FillCaches();
  initRequested = true;
  CompleteInit();
  // A new player's default items are gifted through the offers, so the content module's grant runs
  // once they are loaded.
  if (auto content = std::dynamic_pointer_cast<content::GameModManager>(HubContent())) {
    // The function holds a plain `this`, so this module has to be alive whenever the content
    // module runs it. It is handed over before OnModulesLoaded, which is what runs it.
    content->DefaultContentGrant([this] { GrantDefaultContent(*this); });
    content->OnModulesLoaded();
  }
}

void GameEconomicsManager::LoadRecords() {
  completedTransactions =
      LoadRecord<TransactionsRecord>(TransactionsKey, [] { return TransactionsRecord(); }).completedTransactions;
  offerUnlockRecord = LoadRecord<OfferUnlockRecord>(UnlocksKey, [] { return OfferUnlockRecord(); });
  // The contexts are seeded only into a new record; a stored one is taken as it is.
  payoutDrawRecords = LoadRecord<DrawRecords>(DrawRecordsKey, [this] {
    // One entry per context, in the order of the payout rules.
    DrawRecords fresh;
    if (settings) {
      for (const auto& payout : settings->AllPayoutSpecs()) {
        // Payout rules that share a context get one entry between them.
        if (payout && !fresh.GetDrawEntryByContext(payout->PayoutContext()))
          fresh.AddDrawEntry(payout->PayoutContext());
      }
    }
    return fresh;
  });
}

// With null settings both lists stay empty, so the three caches end up empty rather than keeping
// old entries.
void GameEconomicsManager::FillCaches() {
  std::vector<std::shared_ptr<content::PayoutContentItem>> items;
  std::vector<std::shared_ptr<PayoutSpecification>> specs;
  if (settings) {
    items = settings->PayoutContentItems();
    specs = settings->AllPayoutSpecs();
  }
  using Item = content::PayoutContentItem;
  Index(
      payoutContentItemNameCache, items, [](const Item& item) { return item.ItemName(); }, ItemText, "name");
  Index(
      payoutContentItemIDCache, items, [](const Item& item) { return item.ItemID(); }, ItemText, "id");
  Index(
      payoutSpecContextCache, specs, [](const PayoutSpecification& payout) { return payout.PayoutContext(); },
      [](const PayoutSpecification& payout) { return "The payout rules " + payout.PayoutContext(); }, "context");
}

// Wraps the list in its record type and writes the whole of it, so each purchase rewrites the full
// history.
void GameEconomicsManager::StoreTransactions() {
  data::StoreRecord(TransactionsKey, TransactionsRecord(completedTransactions));
}

void GameEconomicsManager::StoreUnlocks() { data::StoreRecord(UnlocksKey, offerUnlockRecord); }

void GameEconomicsManager::StoreDrawRecords() { data::StoreRecord(DrawRecordsKey, payoutDrawRecords); }

// ---------------------------------------------------------------------------------------------
// Offers

ContentItemList GameEconomicsManager::GetAllShopOffers() {
  auto content = HubContent();
  auto contentSettings = content ? content->GetSettings() : nullptr;
  return contentSettings ? contentSettings->GetShopOfferItems() : ContentItemList{};
}

// Not a pure read: asking for the unlock date unlocks and stores each offer whose rules hold by
// now.
ContentItemList GameEconomicsManager::GetUnlockedShopOffers() {
  ContentItemList found;
  for (auto& offer : GetAllShopOffers()) {
    if (GetOfferUnlockDate(offer) > 0) found.push_back(offer);
  }
  return found;
}

ContentItemList GameEconomicsManager::GetLockedShopOffers() {
  ContentItemList found;
  for (auto& offer : GetAllShopOffers()) {
    // A null offer has the date -1 and so lands among the locked ones.
    if (GetOfferUnlockDate(offer) <= 0) found.push_back(offer);
  }
  return found;
}

// Can unlock offers on the way, as a time-limited rule asks for the unlock date.
ContentItemList GameEconomicsManager::GetAvailableShopOffers() {
  ContentItemList found;
  for (auto& offer : GetAllShopOffers()) {
    if (IsOfferAvailable(offer)) found.push_back(offer);
  }
  return found;
}

ContentItemList GameEconomicsManager::GetUnavailableShopOffers() {
  ContentItemList found;
  for (auto& offer : GetAllShopOffers()) {
    if (!IsOfferAvailable(offer)) found.push_back(offer);
  }
  return found;
}

ContentItem GameEconomicsManager::GetOfferByName(const std::string& name) {
  for (auto& offer : GetAllShopOffers()) {
    if (offer && offer->ItemName() == name) return offer;
  }
  return nullptr;
}

// Searches the settings' current offers in order, so the first match wins and no cache has to be
// refreshed.
ContentItem GameEconomicsManager::GetOfferByID(int id) {
  for (auto& offer : GetAllShopOffers()) {
    if (offer && offer->ItemID() == id) return offer;
  }
  return nullptr;
}

// Gifts count as well, since both ways through PurchaseOffer append a transaction.
int GameEconomicsManager::TransactionCount(int offerID) const {
  int count = 0;
  for (const auto& transaction : completedTransactions) {
    if (transaction.OfferID() == offerID) ++count;
  }
  return count;
}

std::vector<ShopOfferTransaction> GameEconomicsManager::GetAllTransactionsOfOffer(ContentItem offer) {
  std::vector<ShopOfferTransaction> found;
  if (!offer) return found;
  for (const auto& transaction : completedTransactions) {
    if (transaction.OfferID() == offer->ItemID()) found.push_back(transaction);
  }
  return found;
}

void GameEconomicsManager::CompleteTransaction(ContentItem offer) {
  if (!offer) return;
  // Stamped with the server time, like the unlock times, and stored at once.
  completedTransactions.emplace_back(offer->ItemID(), data::ServerNow());
  StoreTransactions();
}

bool GameEconomicsManager::CanPurchaseOffer(ContentItem offer) {
  auto price = offer ? offer->GetDetail<content::PriceDetail>() : nullptr;
  // Holding exactly the price is enough. An offer without a price detail cannot be bought, only
  // gifted.
  return price && CurrencyAmount(price->PriceTypeId()) >= price->Amount();
}

int GameEconomicsManager::GetAmountInPlayer(int itemId) {
  auto content = HubContent();
  auto item = content ? content->GetContentItemById(itemId) : nullptr;
  if (!item) return 0;
  // Currency is tested before inventory, as in AddPackageItems, so an item with both tags is read
  // from the record it was added to.
  if (item->HasTags({std::string(content::content_tags::Currency)})) return CurrencyAmount(itemId);
  if (item->HasTags({std::string(content::content_tags::Inventory)})) return InventoryAmount(itemId);
  return 0;
}

// Needs a non-null offer. The rules are joined by "and", and an offer without an unlock detail
// counts as unlocked straight away.
bool GameEconomicsManager::UnlockRulesHold(const ContentItem& offer) {
  using Rule = content::OfferUnlockRuleType;
  auto unlock = offer->GetDetail<content::UnlockDetail>();
  if (!unlock) return true;
  bool holds = true;
  // Every rule is read, also once the answer is no.
  for (const auto& rule : unlock->Rules()) {
    bool ruleHolds = true;
    switch (rule.unlockRuleType) {
      case Rule::RequireInventoryItem: ruleHolds = InventoryAmount(rule.ruleItemId) >= rule.ruleItemAmount; break;
      case Rule::RequireCurrencyItem: ruleHolds = CurrencyAmount(rule.ruleItemId) >= rule.ruleItemAmount; break;
      case Rule::RequirePlayerLevel:
      // Both level rules compare with the same stored player level.
      case Rule::RequireGameLevel: ruleHolds = CurrentLevel() >= rule.ruleItemAmount; break;
      case Rule::RequireShopOffer: ruleHolds = TransactionCount(rule.ruleItemId) >= rule.ruleItemAmount; break;
      case Rule::RequireCertainDate:
        // The server time is in milliseconds and the rule in seconds: 1700000000999 / 1000 gives
        // 1700000000, which meets a rule of 1700000000.
        ruleHolds = data::ServerNow() / 1000 >= static_cast<std::int64_t>(rule.ruleItemAmount);
        break;
      // Keeps the offer locked whatever the other rules say.
      case Rule::ComingSoon: ruleHolds = false; break;
      // Accepted in the data, without a condition of its own.
      case Rule::RequireSecondsAfterInstallation: break;
    }
    holds = holds && ruleHolds;
  }
  return holds;
}

// Unlocking happens here, on the first read at which the rules hold, and the time of that read
// becomes the unlock date. Returns -1 while the offer is locked.
std::int64_t GameEconomicsManager::GetOfferUnlockDate(ContentItem offer) {
  if (!offer) return -1;
  for (const auto& entry : offerUnlockRecord.allRecords) {
    // A stored entry is used without reading the rules again, so an unlock lasts: an offer that
    // needs 50 coins stays unlocked after the player spends them.
    if (entry.offerID == offer->ItemID()) return entry.unlockedAt;
  }
  if (!UnlockRulesHold(offer)) return -1;
  auto now = data::ServerNow();
  offerUnlockRecord.allRecords.emplace_back(offer->ItemID(), now);
  StoreUnlocks();
  return now;
}

// Without an availability detail the offer is available, even when its unlock rules do not hold;
// only a time-limited rule looks at the unlock.
bool GameEconomicsManager::IsOfferAvailable(ContentItem offer) {
  using Rule = content::OfferAvailabilityRuleType;
  if (!offer) return false;
  auto availability = offer->GetDetail<content::AvailabilityDetail>();
  if (!availability) return true;
  bool available = true;
  // Every rule is read, also once the answer is no: reading the unlock time may unlock the offer.
  for (const auto& rule : availability->Rules()) {
    bool ruleHolds = true;
    switch (rule.ruleType) {
      // A limit of 3 holds at counts 0, 1 and 2, and the third transaction ends it.
      case Rule::AmountLimited: ruleHolds = TransactionCount(offer->ItemID()) < rule.ruleValue; break;
      case Rule::TimeLimited: {
        // Available from the unlock on, for `ruleValue` milliseconds; a locked offer is not.
        auto unlockedAt = GetOfferUnlockDate(offer);
        // Unlocked at 1000000 with a value of 60000, the offer is available up to 1059999. The
        // first test keeps the -1 of a locked offer out of the sum.
        ruleHolds = unlockedAt > 0 && data::ServerNow() < unlockedAt + rule.ruleValue;
        break;
      }
      case Rule::Instant: break;
    }
    available = available && ruleHolds;
  }
  return available;
}

// A gift skips the price and reports straight to its own callback, leaving OnPurchaseCompleted as
// it was. A paid purchase is tested against the price alone, and neither path looks at unlock or
// availability. The callback does not run for a null offer or one the player cannot pay for.
void GameEconomicsManager::PurchaseOffer(ContentItem offer, bool isGifted, core::OnPurchaseCompletedCallback callback) {
  if (!offer) return;
  if (isGifted) {
    AddPackageItems(offer);
    CompleteTransaction(offer);
    callback(offer, true);
    return;
  }
  if (!CanPurchaseOffer(offer)) return;
  // Kept before the price is taken, because OnCostDeduced calls it.
  OnPurchaseCompleted = std::move(callback);
  auto price = offer->GetDetail<content::PriceDetail>();
  bool deducted = data::ChangeAndSave(
      Currencies(), [&](data::CurrencyData& record) { record.AddCurrency(price->PriceTypeId(), -price->Amount()); });
  // The price is taken within this call, so the kept callback runs before the purchase returns.
  OnCostDeduced(offer, deducted);
}

// A failed deduction adds no items and no transaction, but the callback still runs, with false.
void GameEconomicsManager::OnCostDeduced(const ContentItem& offer, bool successfull) {
  if (successfull) {
    AddPackageItems(offer);
    CompleteTransaction(offer);
  }
  OnPurchaseCompleted(offer, successfull);
}

// Sorts each packaged item into the currency or inventory record by its tag. Ids that the content
// module does not know and items with neither tag are passed over, and the rest of the package is
// still added.
void GameEconomicsManager::AddPackageItems(const ContentItem& offer) {
  auto package = offer->GetDetail<content::PackageDetail>();
  auto content = HubContent();
  if (!package || !content) return;
  for (const auto& packaged : package->Items()) {
    auto item = content->GetContentItemById(packaged.itemId);
    if (!item) continue;
    if (item->HasTags({std::string(content::content_tags::Currency)})) {
      AddCurrency(packaged.itemId, packaged.amount);
    } else if (item->HasTags({std::string(content::content_tags::Inventory)})) {
      AddInventoryItem(packaged.itemId, packaged.amount);
    }
  }
}

// The reward decides which record and id to change; the amount comes from the caller.
void GameEconomicsManager::Collect(std::shared_ptr<content::RewardContentItem> reward, int amount) {
  using Type = content::RewardContentItem::RewardTypeEnum;
  if (!reward) return;
  switch (reward->RewardType()) {
    case Type::InventoryItem: AddInventoryItem(reward->RewardItemID(), amount); break;
    case Type::Currency: AddCurrency(reward->RewardItemID(), amount); break;
  }
}

void GameEconomicsManager::ActivateOfferItem(ContentItem offer) {
  auto category = offer ? offer->GetDetail<content::ShopCategoryDetail>() : nullptr;
  auto package = offer ? offer->GetDetail<content::PackageDetail>() : nullptr;
  if (!category || !package || package->Items().empty()) {
    engine::Log::Error("[GEM] " + (offer ? offer->ToString() : std::string("No offer")) +
                       " has no shop category or no package item to put in use.");
    return;
  }
  auto categoryText = engine::invariant::ToString(category->CategoryId());
  // Only the first package item is put in use, the same one the default grant matches offers by.
  int itemId = package->Items().front().itemId;
  data::ChangeAndSave(Inventory(), [&](data::InventoryData& record) {
    // The whole category is switched off first; in the other order, an item of this category would
    // be switched off again. Both steps share one change of the record.
    for (auto& entry : record.GetCategoryItems(categoryText)) entry->active = false;
    record.SetItemActive(itemId, true);
  });
}

// ---------------------------------------------------------------------------------------------
// Payout look-ups

std::shared_ptr<content::PayoutContentItem> GameEconomicsManager::GetPayoutContentItemByID(int id) {
  // Reads the cache from FillCaches, so an id is unknown, and the result null, until Initialize
  // has run.
  auto it = payoutContentItemIDCache.find(id);
  return it == payoutContentItemIDCache.end() ? nullptr : it->second;
}

std::shared_ptr<content::PayoutContentItem> GameEconomicsManager::GetPayoutContentItemByName(const std::string& name) {
  auto it = payoutContentItemNameCache.find(name);
  return it == payoutContentItemNameCache.end() ? nullptr : it->second;
}

std::shared_ptr<PayoutSpecification> GameEconomicsManager::GetPayoutSpecification(const std::string& context) {
  // Of several rules with the same context, this finds the first in the settings' order.
  auto it = payoutSpecContextCache.find(context);
  return it == payoutSpecContextCache.end() ? nullptr : it->second;
}

}  // namespace plix::modules::game_economics
