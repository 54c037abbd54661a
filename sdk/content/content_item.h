/*
 * Defines plain item records that travel to and from JSON through tables of fields. A shared base
 * holds the name, id and group, and each derived kind joins its own table to the base's.
 * JsonFields is static, so the type named in the code, not the object behind a base reference,
 * decides which fields are listed. The setters store what they are given without checking it.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/enum_names.h"
#include "engine/json.h"

// The two lighter item kinds of settings lists: payout items (the offer module's draws) and reward
// items (the content module's).
namespace plix::content {

class ContentItem {
 public:
  // Virtual so that deleting a derived item through a ContentItem pointer also destroys the
  // derived members.
  virtual ~ContentItem() = default;

  const std::string& ItemName() const { return itemName; }
  void ItemName(std::string value) { itemName = std::move(value); }
  int ItemID() const { return itemID; }
  void ItemID(int value) { itemID = value; }
  const std::string& Group() const { return group; }
  void Group(std::string value) { group = std::move(value); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    // The texts are the JSON keys and are separate from the member names: renaming a member leaves
    // existing data readable, renaming a key does not.
    return std::make_tuple(Field("itemName", &ContentItem::itemName), Field("itemID", &ContentItem::itemID),
                           Field("group", &ContentItem::group));
  }

 private:
  std::string itemName;
  int itemID = 0;
  std::string group;
};

class PayoutContentItem : public ContentItem {
 public:
  // The id of a reward item of the content module.
  int RewardID() const { return rewardID; }
  void RewardID(int value) { rewardID = value; }
  int Weight() const { return weight; }
  void Weight(int value) { weight = value; }
  // Both limits are inclusive.
  int MinAmount() const { return minAmount; }
  void MinAmount(int value) { minAmount = value; }
  int MaxAmount() const { return maxAmount; }
  void MaxAmount(int value) { maxAmount = value; }
  // The value of one unit.
  int UnitValue() const { return unitValue; }
  void UnitValue(int value) { unitValue = value; }

  // unitValue × (minAmount + maxAmount) / 2 in 32-bit arithmetic, truncating toward zero.
  int GetExpectedValue() const;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using P = PayoutContentItem;
    // The base table comes first, so a payout item lists eight fields: the three shared ones, then
    // its own five.
    return std::tuple_cat(
        ContentItem::JsonFields(),
        std::make_tuple(Field("rewardID", &P::rewardID), Field("weight", &P::weight), Field("minAmount", &P::minAmount),
                        Field("maxAmount", &P::maxAmount), Field("unitValue", &P::unitValue)));
  }

 private:
  int rewardID = 0;
  int weight = 0;
  int minAmount = 0;
  int maxAmount = 0;
  // While this is 0 the expected value is 0 whatever the limits. A unit value of 3 with limits 1
  // and 4 gives 3 × 5 = 15, halved to 7.
  int unitValue = 0;
};

class RewardContentItem : public ContentItem {
 public:
  // Tells how rewardItemID is to be read, as a currency id or as an inventory item id, so the two
  // must be changed together.
  enum class RewardTypeEnum { Currency, InventoryItem };

  // A sprite name.
  const std::string& RewardItemSprite() const { return rewardItemSprite; }
  void RewardItemSprite(std::string value) { rewardItemSprite = std::move(value); }
  RewardTypeEnum RewardType() const { return rewardType; }
  void RewardType(RewardTypeEnum value) { rewardType = value; }
  // The currency id or inventory item id paid out.
  int RewardItemID() const { return rewardItemID; }
  void RewardItemID(int value) { rewardItemID = value; }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using R = RewardContentItem;
    return std::tuple_cat(ContentItem::JsonFields(), std::make_tuple(Field("rewardItemSprite", &R::rewardItemSprite),
                                                                     Field("rewardType", &R::rewardType),
                                                                     Field("rewardItemID", &R::rewardItemID)));
  }

 private:
  std::string rewardItemSprite;
  RewardTypeEnum rewardType = RewardTypeEnum::Currency;
  int rewardItemID = 0;
};

}  // namespace plix::content

template <>
struct engine::EnumNames<plix::content::RewardContentItem::RewardTypeEnum> {
  // The names follow the order of the enumerators. Position is the only link between the two, so a
  // new reward type needs its name at the same place.
  static constexpr std::array<std::string_view, 2> names{"Currency", "InventoryItem"};
};
