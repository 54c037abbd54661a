#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/enum_names.h"
#include "engine/json.h"

namespace plix::content {

class PlixContentItem;

enum class DetailErrorCode {
  None,
  Unknown,
  MissingIcon,
  InvalidShopCategoryId,
  MissingTemplate,
  InvalidAmount,
  InvalidPriceType,
  MinBiggerThanMax,
  DefaultBiggerThanMax,
  MinBiggerThanDefault,
  StartBiggerThanEnd,
  StartOverflows,
  StartUnderflows,
  EndOverflows,
  EndUnderflows,
  NoVisibleStates,
  InvalidRewardId,
};

// One typed aspect of a content item (its price, icon, amount range ...): designer data of its own,
// with an asset name, held in the item's ordered detail list. Only the fourteen detail types of
// content_item_details.h derive from it.
class ContentItemDetail {
 public:
  virtual ~ContentItemDetail() = default;

  // The asset name.
  const std::string& Name() const { return name_; }
  void Name(std::string name) { name_ = std::move(name); }
  // Tells two details of one type apart; none by default.
  const std::string& ItemDetailTag() const { return itemDetailTag_; }
  void ItemDetailTag(std::string tag) { itemDetailTag_ = std::move(tag); }

  // The designers' check of the detail; the code says what is wrong (`None` when valid).
  virtual bool IsValid(DetailErrorCode& errorCode) const;
  bool IsValid() const;

  // Names the detail after its owner: "12-Gold_notag-AmountDetail" for an untagged amount detail of
  // item 12 named Gold.
  void Rename(const PlixContentItem& owner);

  // The name of the detail's type, such as "AmountDetail".
  std::string_view GetTypeName() const;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("name", &ContentItemDetail::name_),
                           Field("itemDetailTag", &ContentItemDetail::itemDetailTag_));
  }

 protected:
  ContentItemDetail() = default;
  ContentItemDetail(const ContentItemDetail&) = default;
  ContentItemDetail& operator=(const ContentItemDetail&) = default;

 private:
  std::string name_;
  std::string itemDetailTag_;
};

}  // namespace plix::content

template <>
struct engine::EnumNames<plix::content::DetailErrorCode> {
  static constexpr std::array<std::string_view, 17> names{"None",
                                                          "Unknown",
                                                          "MissingIcon",
                                                          "InvalidShopCategoryId",
                                                          "MissingTemplate",
                                                          "InvalidAmount",
                                                          "InvalidPriceType",
                                                          "MinBiggerThanMax",
                                                          "DefaultBiggerThanMax",
                                                          "MinBiggerThanDefault",
                                                          "StartBiggerThanEnd",
                                                          "StartOverflows",
                                                          "StartUnderflows",
                                                          "EndOverflows",
                                                          "EndUnderflows",
                                                          "NoVisibleStates",
                                                          "InvalidRewardId"};
};

// A detail in designer data is one object naming its type: {"type": "AmountDetail", "name": ...,
// "itemDetailTag": ..., and the type's own members}. An unknown or missing type is an error.
template <>
struct engine::json::Codec<std::shared_ptr<plix::content::ContentItemDetail>> {
  static Json Write(const std::shared_ptr<plix::content::ContentItemDetail>& detail);
  static bool Read(const Json& j, std::shared_ptr<plix::content::ContentItemDetail>& out, std::string& error);
};
