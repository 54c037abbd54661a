#pragma once

#include <array>
#include <string_view>

#include "engine/enum_names.h"

namespace plix::content {

enum class ContentItemType { None, ShopCategory, Inventory, Currency, UITemplate, UIPanel, UIPopup, ShopOffer };

// The tags that tell an item's kind; the factory puts exactly one of them on each item it makes.
namespace content_tags {
inline constexpr const char* Currency = "qmt_currency";
inline constexpr const char* Inventory = "qmt_inventory";
inline constexpr const char* ShopCategory = "qmt_shopcategory";
inline constexpr const char* ShopOffer = "qmt_shopoffer";
inline constexpr const char* UIPanel = "qmt_ui_panel";
inline constexpr const char* UIPopup = "qmt_ui_popup";
inline constexpr const char* UITemplate = "qmt_ui_prefab";
}  // namespace content_tags

}  // namespace plix::content

template <>
struct engine::EnumNames<plix::content::ContentItemType> {
  static constexpr std::array<std::string_view, 8> names{"None",       "ShopCategory", "Inventory", "Currency",
                                                         "UITemplate", "UIPanel",      "UIPopup",   "ShopOffer"};
};
