#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/enum_names.h"
#include "engine/json.h"
#include "sdk/content/content_item.h"
#include "sdk/core/i_game_economics_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"
#include "sdk/modules/game_economics/game_economics_settings.h"
#include "sdk/modules/game_economics/payout_rules.h"
#include "sdk/modules/game_economics/shop_offer_transaction.h"

namespace plix::modules::game_economics {

// The shop-offer and payout module. Shop offers are the content module's "qmt_shopoffer" items: the
// module decides when one unlocks (and keeps that moment), whether it can still be bought, buys or
// gifts it, keeps every completed purchase, pays rewards and puts a bought item in use. Payout draws
// give random rewards per payout context under the settings' payout rules and keep per-context
// statistics. Times are Unix milliseconds of the backend's server time. Complete at the end of
// `Initialize`, which then gives new players their default content.
class GameEconomicsManager
    : public core::ModuleBase<core::IGameEconomicsManager, core::IGameEconomicsSettings, GameEconomicsSettings> {
 public:
  static constexpr std::string_view ModuleKey = core::module_keys::GameEconomics;
  enum class SupportedContextKeys { Base };
  // A key names a context by its name or its number.
  static bool IsValidContext(std::string_view contextKey);
  static bool IsCurrentContext(std::string_view contextKey);

  static constexpr std::string_view TransactionsKey = "shop_offer_transactions";
  static constexpr std::string_view UnlocksKey = "shop_offer_unlocks";
  static constexpr std::string_view DrawRecordsKey = "payout_draw_records";
  // Appended to a key to keep the text of a stored record that could not be read.
  static constexpr std::string_view UnreadableSuffix = "_unreadable";

  using OnCostDeducedCallback = core::Delegate<void(const core::ContentItem& offer, bool successfull)>;

  // One unlocked offer; never removed or changed.
  struct OfferUnlockEntry {
    OfferUnlockEntry() = default;
    OfferUnlockEntry(int offerID, std::int64_t unlockedAt) : offerID(offerID), unlockedAt(unlockedAt) {}

    int offerID = 0;
    std::int64_t unlockedAt = 0;

    static constexpr auto JsonFields() {
      using engine::json::Field;
      return std::make_tuple(Field("offerID", &OfferUnlockEntry::offerID),
                             Field("unlockedAt", &OfferUnlockEntry::unlockedAt));
    }
  };

  struct TransactionsRecord {
    TransactionsRecord() = default;
    explicit TransactionsRecord(std::vector<ShopOfferTransaction> list) : completedTransactions(std::move(list)) {}

    std::vector<ShopOfferTransaction> completedTransactions;

    static constexpr auto JsonFields() {
      return std::make_tuple(engine::json::Field("completedTransactions", &TransactionsRecord::completedTransactions));
    }
  };

  struct OfferUnlockRecord {
    OfferUnlockRecord() = default;
    explicit OfferUnlockRecord(std::vector<OfferUnlockEntry> list) : allRecords(std::move(list)) {}

    std::vector<OfferUnlockEntry> allRecords;

    static constexpr auto JsonFields() {
      return std::make_tuple(engine::json::Field("allRecords", &OfferUnlockRecord::allRecords));
    }
  };

  // The draw statistics of one payout context.
  struct DrawEntry {
    DrawEntry() = default;
    explicit DrawEntry(std::string payoutContext) : payoutContext(std::move(payoutContext)) {}

    std::string payoutContext;
    // The cards left in a `FixedOdds` deck: payout item names.
    std::vector<std::string> deck;
    // Results drawn so far, and the sum of amount × unit value over them.
    int totalDrawCount = 0;
    int totalDrawValue = 0;
    // The number of the next result, from 1.
    int nthDraw = 1;

    // totalDrawValue / totalDrawCount, truncating; 0 before the first result.
    int GetAverageValue() const;

    static constexpr auto JsonFields() {
      using engine::json::Field;
      using E = DrawEntry;
      return std::make_tuple(Field("payoutContext", &E::payoutContext), Field("deck", &E::deck),
                             Field("totalDrawCount", &E::totalDrawCount), Field("totalDrawValue", &E::totalDrawValue),
                             Field("nthDraw", &E::nthDraw));
    }
  };

  class DrawRecords {
   public:
    // The entry of the context (the first one listed), or null.
    std::shared_ptr<DrawEntry> GetDrawEntryByContext(const std::string& context);
    // Lists a new entry for the context and returns it.
    std::shared_ptr<DrawEntry> AddDrawEntry(const std::string& context);

    std::vector<std::shared_ptr<DrawEntry>> allDrawEnteries;

    static constexpr auto JsonFields() {
      return std::make_tuple(engine::json::Field("allDrawEnteries", &DrawRecords::allDrawEnteries));
    }

   private:
    std::optional<std::map<std::string, std::shared_ptr<DrawEntry>>> entryCache;
  };

  // One payout item's distance from a `TargetedValue` draw's target.
  struct PayoutValueDistanceEntry {
    std::int64_t distance = 0;
    std::string payoutContext;  // the payout item's name
  };

  // The settings must be a `GameEconomicsSettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IGameEconomicsSettings> settings) override;
  bool IsInitRequested() const override { return initCompleted; }

  core::ContentItemList GetAllShopOffers() override;
  core::ContentItemList GetUnlockedShopOffers() override;
  core::ContentItemList GetLockedShopOffers() override;
  core::ContentItemList GetAvailableShopOffers() override;
  core::ContentItemList GetUnavailableShopOffers() override;
  core::ContentItem GetOfferByName(const std::string& name) override;
  core::ContentItem GetOfferByID(int id) override;
  const std::vector<ShopOfferTransaction>& GetAllTransactions() override { return completedTransactions; }
  std::vector<ShopOfferTransaction> GetAllTransactionsOfOffer(core::ContentItem offer) override;
  void CompleteTransaction(core::ContentItem offer) override;
  bool CanPurchaseOffer(core::ContentItem offer) override;
  // The offer's unlock time, or -1 while it is locked. The first query at which every unlock rule holds
  // fixes that time for good.
  std::int64_t GetOfferUnlockDate(core::ContentItem offer) override;
  int GetAmountInPlayer(int itemId) override;
  bool IsOfferAvailable(core::ContentItem offer) override;
  // Gifted: adds the package and completes a transaction. Bought: only when affordable, deducts the
  // price first; an offer the player cannot afford changes nothing and calls nothing.
  void PurchaseOffer(core::ContentItem offer, bool isGifted, core::OnPurchaseCompletedCallback callback) override;
  void Collect(std::shared_ptr<content::RewardContentItem> rewardContentItem, int amount) override;
  std::shared_ptr<content::PayoutContentItem> GetPayoutContentItemByID(int id) override;
  std::shared_ptr<content::PayoutContentItem> GetPayoutContentItemByName(const std::string& name) override;
  std::shared_ptr<PayoutSpecification> GetPayoutSpecification(const std::string& context) override;
  std::vector<PayoutResult> DrawPayout(const std::string& payoutContext) override;
  void PrintResults(const std::vector<PayoutResult>& result, const std::string& specContext) override;
  void PrintDrawEntries(const std::string& specContext) override;
  // Makes the offer's first package item the one active item of the offer's shop category.
  void ActivateOfferItem(core::ContentItem offer) override;

 private:
  void LoadRecords();
  void FillCaches();
  void StoreTransactions();
  void StoreUnlocks();
  void StoreDrawRecords();
  void OnCostDeduced(const core::ContentItem& offer, bool successfull);
  void AddPackageItems(const core::ContentItem& offer);
  bool UnlockRulesHold(const core::ContentItem& offer);
  int TransactionCount(int offerID) const;
  // The context's entry; a context added to the settings after the record was made gets a new one.
  std::shared_ptr<DrawEntry> EntryFor(const std::string& context);
  // Draws one result of the named payout item into `results`; false when no payout item has the name.
  bool Draw(DrawEntry& entry, const std::string& payoutName, std::vector<PayoutResult>& results);
  void DrawByMode(const PayoutSpecification& payout, DrawEntry& entry, std::vector<PayoutResult>& results);
  void DrawFixedOdds(const PayoutSpecification& payout, DrawEntry& entry, std::vector<PayoutResult>& results);
  void DrawTargetedValue(const PayoutSpecification& payout, DrawEntry& entry, std::vector<PayoutResult>& results);
  void LogEntry(const DrawEntry& entry) const;

  std::vector<ShopOfferTransaction> completedTransactions;
  OfferUnlockRecord offerUnlockRecord;
  DrawRecords payoutDrawRecords;
  std::map<std::string, std::shared_ptr<PayoutSpecification>> payoutSpecContextCache;
  std::map<std::string, std::shared_ptr<content::PayoutContentItem>> payoutContentItemNameCache;
  std::map<int, std::shared_ptr<content::PayoutContentItem>> payoutContentItemIDCache;
  core::OnPurchaseCompletedCallback OnPurchaseCompleted;
};

}  // namespace plix::modules::game_economics

template <>
struct engine::EnumNames<plix::modules::game_economics::GameEconomicsManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
