#pragma once

#include <cstdint>
#include <tuple>

#include "engine/json.h"
#include "sdk/content/offer_rule_types.h"

namespace plix::modules::game_economics {

using content::OfferAvailabilityRuleType;
using content::OfferUnlockRuleType;

// One completed purchase of a shop offer.
class ShopOfferTransaction {
 public:
  ShopOfferTransaction() = default;
  ShopOfferTransaction(int offerID, std::int64_t executionDate) : offerID(offerID), executionDate(executionDate) {}

  // The offer's content item id.
  int OfferID() const { return offerID; }
  // Unix milliseconds of server time when the purchase completed.
  std::int64_t ExecutionDate() const { return executionDate; }

  friend bool operator==(const ShopOfferTransaction&, const ShopOfferTransaction&) = default;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("offerID", &ShopOfferTransaction::offerID),
                           Field("executionDate", &ShopOfferTransaction::executionDate));
  }

 private:
  int offerID = 0;
  std::int64_t executionDate = 0;
};

enum class CostType { Currency, Inventory, AdWatch };
enum class ItemType { Currency, Inventory };

// Plain records of the offer vocabulary that designers' data may carry; nothing at run time reads them.
struct OfferUnlockRule {
  OfferUnlockRuleType offerUnlockRuleType = OfferUnlockRuleType::RequireInventoryItem;
  int ruleItemID = 0;
  int ruleItemAmount = 0;
};

struct OfferCostEntry {
  CostType costType = CostType::Currency;
  int costItemID = 0;
  int costAmount = 0;
};

struct OfferAvailabilityRule {
  OfferAvailabilityRuleType offerAvailabilityRuleType = OfferAvailabilityRuleType::TimeLimited;
  int availabilityValue = 0;
};

}  // namespace plix::modules::game_economics

template <>
struct engine::EnumNames<plix::modules::game_economics::CostType> {
  static constexpr std::array<std::string_view, 3> names{"Currency", "Inventory", "AdWatch"};
};

template <>
struct engine::EnumNames<plix::modules::game_economics::ItemType> {
  static constexpr std::array<std::string_view, 2> names{"Currency", "Inventory"};
};
