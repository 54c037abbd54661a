/*
 * Covers the shop and the payouts: which offers exist, which can be bought, and what a draw gives.
 * The settings interface supplies the shop categories, currencies and payout specifications, and
 * the manager answers queries on them. A purchase reports its outcome through a callback, while a
 * payout draw returns its results directly, chosen by a context string.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/delegate.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/i_module.h"

namespace plix::core {

using OnPurchaseCompletedCallback = Delegate<void(const ContentItem& offer, bool success)>;

class IGameEconomicsSettings {
 public:
  virtual ~IGameEconomicsSettings() = default;
  virtual std::vector<std::shared_ptr<modules::game_economics::PayoutSpecification>> GetAllPayoutSpecs() = 0;
  virtual std::vector<std::shared_ptr<content::PayoutContentItem>> GetPayoutContentItems() = 0;
  // The mod manager is optional and null by default, so an implementation has to cope without one.
  // Default arguments of a virtual method follow the static type of the call, so an override
  // should repeat the same default.
  virtual ContentItemList GetShopCategoryItems(std::shared_ptr<IGameModManager> gameModManager = nullptr) = 0;
  virtual ContentItemList GetCurrencyItems(std::shared_ptr<IGameModManager> gameModManager = nullptr) = 0;
};

class IGameEconomicsManager : public IModule, public IConfigurable<IGameEconomicsSettings> {
 public:
  using ShopOfferTransaction = modules::game_economics::ShopOfferTransaction;
  using PayoutContentItem = content::PayoutContentItem;
  using PayoutSpecification = modules::game_economics::PayoutSpecification;
  using PayoutResult = modules::game_economics::PayoutResult;

  virtual ContentItemList GetAllShopOffers() = 0;
  virtual ContentItemList GetUnlockedShopOffers() = 0;
  virtual ContentItemList GetLockedShopOffers() = 0;
  virtual ContentItemList GetAvailableShopOffers() = 0;
  virtual ContentItemList GetUnavailableShopOffers() = 0;
  // The result is a shared pointer and can be null, so check it before use.
  virtual ContentItem GetOfferByName(const std::string& name) = 0;
  virtual ContentItem GetOfferByID(int id) = 0;
  // The module's own list, not a copy: transactions completed later show in it.
  virtual const std::vector<ShopOfferTransaction>& GetAllTransactions() = 0;
  // Returned by value: a snapshot that does not grow when later transactions complete, unlike the
  // list above.
  virtual std::vector<ShopOfferTransaction> GetAllTransactionsOfOffer(ContentItem offer) = 0;
  virtual void CompleteTransaction(ContentItem offer) = 0;
  virtual bool CanPurchaseOffer(ContentItem offer) = 0;
  virtual std::int64_t GetOfferUnlockDate(ContentItem offer) = 0;
  virtual int GetAmountInPlayer(int itemId) = 0;
  virtual bool IsOfferAvailable(ContentItem offer) = 0;
  // Nothing is returned, so the outcome is known only when the callback receives the offer with
  // its success flag; the call's return does not mean that the offer was bought.
  virtual void PurchaseOffer(ContentItem offer, bool isGifted, OnPurchaseCompletedCallback OnPurchaseCompleted) = 0;
  virtual void Collect(std::shared_ptr<content::RewardContentItem> rewardContentItem, int amount) = 0;
  virtual std::shared_ptr<PayoutContentItem> GetPayoutContentItemByID(int id) = 0;
  virtual std::shared_ptr<PayoutContentItem> GetPayoutContentItemByName(const std::string& name) = 0;
  virtual std::shared_ptr<PayoutSpecification> GetPayoutSpecification(const std::string& context) = 0;
  virtual std::vector<PayoutResult> DrawPayout(const std::string& payoutContext) = 0;
  virtual void PrintResults(const std::vector<PayoutResult>& result, const std::string& specContext) = 0;
  virtual void PrintDrawEntries(const std::string& specContext) = 0;
  virtual void ActivateOfferItem(ContentItem offer) = 0;
};

}  // namespace plix::core
