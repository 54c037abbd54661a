/*
 * Defines the two enumerations of offer rules and, through engine::EnumNames, the text name of
 * each value.
 */
#pragma once

#include <array>
#include <string_view>

#include "engine/enum_names.h"

// The rule kinds of an offer's unlock and availability details; the shop-offer module evaluates them.
namespace plix::content {

// A value placed in the middle shifts the numbers of those after it.
enum class OfferUnlockRuleType {
  RequireInventoryItem,
  RequireCurrencyItem,
  RequirePlayerLevel,
  RequireGameLevel,
  RequireShopOffer,
  RequireCertainDate,
  RequireSecondsAfterInstallation,
  ComingSoon,
};

enum class OfferAvailabilityRuleType { TimeLimited, AmountLimited, Instant };

}  // namespace plix::content

template <>
struct engine::EnumNames<plix::content::OfferUnlockRuleType> {
  // Entry n names the value n, so the order has to follow the enumeration: entry 2 is
  // RequirePlayerLevel. With the size fixed at 8, a name too many does not compile, but a missing
  // one leaves an empty last entry.
  static constexpr std::array<std::string_view, 8> names{"RequireInventoryItem",
                                                         "RequireCurrencyItem",
                                                         "RequirePlayerLevel",
                                                         "RequireGameLevel",
                                                         "RequireShopOffer",
                                                         "RequireCertainDate",
                                                         "RequireSecondsAfterInstallation",
                                                         "ComingSoon"};
};

template <>
struct engine::EnumNames<plix::content::OfferAvailabilityRuleType> {
  // In enumeration order again: 0 is TimeLimited, 2 is Instant.
  static constexpr std::array<std::string_view, 3> names{"TimeLimited", "AmountLimited", "Instant"};
};
