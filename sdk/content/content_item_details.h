/*
 * Declares the typed details that can be attached to a content item, each with its data, accessors
 * and table of JSON fields. TypeName links a class to its entry in the table of kinds, through
 * which details are made from JSON, copied and written. Each JsonFields starts with the base's
 * fields, so the asset name and tag travel with the type's own data. Setters accept whatever they
 * are given; ranges and required values are tested when IsValid is called. Types without an
 * override of IsValid pass with any content.
 */
#pragma once

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/enum_names.h"
#include "engine/json.h"
#include "engine/ui/elements.h"
#include "sdk/content/content_item_detail.h"
#include "sdk/content/offer_rule_types.h"
#include "sdk/core/module_enums.h"

// The fourteen detail types. Images are sprite names and templates resource paths; the empty text is
// no image or no template.
namespace plix::content {

// A currency's starting amount and allowed range.
class AmountDetail : public ContentItemDetail {
 public:
  // Written as "type" in JSON and used at the end of the asset name, so changing it makes data
  // stored under the old text unreadable.
  static constexpr std::string_view TypeName = "AmountDetail";
  using ContentItemDetail::IsValid;

  int DefaultAmount() const { return defaultAmount; }
  void DefaultAmount(int value) { defaultAmount = value; }
  int MinAmount() const { return minAmount; }
  void MinAmount(int value) { minAmount = value; }
  int MaxAmount() const { return maxAmount; }
  void MaxAmount(int value) { maxAmount = value; }

  // Requires minAmount <= defaultAmount <= maxAmount. Overriding this overload hides the base's
  // IsValid() without arguments, which is why the using declaration above is needed.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = AmountDetail;
    // A static function does not extend the base's version by itself. Without this join the asset
    // name and tag would be missing from the table.
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(Field("defaultAmount", &D::defaultAmount), Field("minAmount", &D::minAmount),
                                          Field("maxAmount", &D::maxAmount)));
  }

 private:
  int defaultAmount = 0;
  // The limits start at the full range of int, so a detail that was never edited, with its default
  // amount of 0, passes the check.
  int minAmount = INT_MIN;
  int maxAmount = INT_MAX;
};

// When a bought offer stays available.
class AvailabilityDetail : public ContentItemDetail {
 public:
  // This type has no check of its own, so an empty rule list is valid.
  static constexpr std::string_view TypeName = "AvailabilityDetail";

  struct AvailabilityRule {
    // Declaring the constructor below suppresses the implicit default one, so it is asked for
    // here. A rule made this way is TimeLimited with a value of 0.
    AvailabilityRule() = default;
    AvailabilityRule(OfferAvailabilityRuleType ruleType, int ruleValue) : ruleType(ruleType), ruleValue(ruleValue) {}

    OfferAvailabilityRuleType ruleType = OfferAvailabilityRuleType::TimeLimited;
    // A bare number whose meaning depends on ruleType, so change the two together.
    int ruleValue = 0;

    static constexpr auto JsonFields() {
      using engine::json::Field;
      // A rule is a plain struct and not a detail, so no name or tag is joined in.
      return std::make_tuple(Field("ruleType", &AvailabilityRule::ruleType),
                             Field("ruleValue", &AvailabilityRule::ruleValue));
    }
  };

  // Gives access to the stored list itself, so callers can add or edit rules in place. The
  // reference must not outlive the detail.
  std::vector<AvailabilityRule>& Rules() { return rules; }
  const std::vector<AvailabilityRule>& Rules() const { return rules; }
  // Replaces the whole list. References to earlier rules are no longer usable afterwards.
  void Rules(std::vector<AvailabilityRule> value) { rules = std::move(value); }

  static constexpr auto JsonFields() {
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("rules", &AvailabilityDetail::rules)));
  }

 private:
  std::vector<AvailabilityRule> rules;
};

// Marks an inventory item that new players are given.
class DefaultItemDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "DefaultItemDetail";

  // Takes no argument to read the flag; the overload below takes one to set it.
  bool IsDefaultItem() const { return isDefaultItem; }
  void IsDefaultItem(bool value) { isDefaultItem = value; }

  static constexpr auto JsonFields() {
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("isDefaultItem", &DefaultItemDetail::isDefaultItem)));
  }

 private:
  // Starts false, so a newly made detail does not mark its item until the flag is set.
  bool isDefaultItem = false;
};

// The sprite of an item, held by name. A newly made detail is invalid until the name is set.
class IconDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "IconDetail";
  using ContentItemDetail::IsValid;

  const std::string& ItemIcon() const { return itemIcon; }
  void ItemIcon(std::string value) { itemIcon = std::move(value); }

  // Tests that the name is not empty; it does not look for the sprite, so a misspelt name passes.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("itemIcon", &IconDetail::itemIcon)));
  }

 private:
  std::string itemIcon;
};

// What an offer contains.
class PackageDetail : public ContentItemDetail {
 public:
  // The contents are not checked: a package without items is valid, and so is one whose ids match
  // no item.
  static constexpr std::string_view TypeName = "PackageDetail";

  struct PackageContent {
    // Keeps default construction available beside the two-argument form; the result is item id 0
    // with an amount of 0.
    PackageContent() = default;
    PackageContent(int itemId, int amount) : itemId(itemId), amount(amount) {}

    // A content item id.
    int itemId = 0;
    // Starts at 0, so an entry given just an item id contains none of it.
    int amount = 0;

    static constexpr auto JsonFields() {
      using engine::json::Field;
      // The entry is stored by item id, so a package survives a change of the item's name.
      return std::make_tuple(Field("itemId", &PackageContent::itemId), Field("amount", &PackageContent::amount));
    }
  };

  // Edits made through this reference change the package directly, without a check.
  std::vector<PackageContent>& Items() { return items; }
  const std::vector<PackageContent>& Items() const { return items; }
  void Items(std::vector<PackageContent> value) { items = std::move(value); }

  static constexpr auto JsonFields() {
    // The list is one field, "items", holding an entry for each content.
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("items", &PackageDetail::items)));
  }

 private:
  std::vector<PackageContent> items;
};

// The template shown for the item.
class TemplateDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "TemplateDetail";
  using ContentItemDetail::IsValid;

  // Returns the path as text; nothing is loaded here.
  const std::string& Template() const { return template_; }
  void Template(std::string value) { template_ = std::move(value); }

  // An empty path fails with MissingTemplate, so a new detail must be given one before it passes.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    // The JSON key is the plain word "template". The member carries an underscore because that
    // word is reserved in C++.
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("template", &TemplateDetail::template_)));
  }

 private:
  std::string template_;
};

// `amount` units of the currency whose content item id is `priceTypeId`.
class PriceDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "PriceDetail";
  using ContentItemDetail::IsValid;

  int Amount() const { return amount; }
  void Amount(int value) { amount = value; }
  // An item id and not an enumerator, in spite of the word type: a price of 50 in the currency
  // with item id 7 has amount 50 and priceTypeId 7.
  int PriceTypeId() const { return priceTypeId; }
  void PriceTypeId(int value) { priceTypeId = value; }

  // Tests the amount alone, rejecting negative values. Whether priceTypeId names a currency is not
  // looked at.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::tuple_cat(
        ContentItemDetail::JsonFields(),
        std::make_tuple(Field("amount", &PriceDetail::amount), Field("priceTypeId", &PriceDetail::priceTypeId)));
  }

 private:
  // Starts at 0, which the check accepts, so a price that was never filled in still passes.
  int amount = 0;
  int priceTypeId = 0;
};

// The currency or inventory item, by name, that a reward pays in.
class RewardDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "RewardDetail";
  using ContentItemDetail::IsValid;

  // The link is by name, so renaming the rewarded item breaks it until this text is changed too.
  const std::string& RewardedItemName() const { return rewardedItemName; }
  void RewardedItemName(std::string value) { rewardedItemName = std::move(value); }

  // Asks the hub's content module for the named item.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("rewardedItemName", &RewardDetail::rewardedItemName)));
  }

 private:
  // Starts empty. The check then searches for an item with an empty name, as it would for any
  // other text.
  std::string rewardedItemName;
};

// An offer's ribbon.
class RibbonDetail : public ContentItemDetail {
 public:
  // Both the icon and the text may be left empty, since this type adds no check.
  static constexpr std::string_view TypeName = "RibbonDetail";

  const std::string& Icon() const { return icon; }
  void Icon(std::string value) { icon = std::move(value); }
  const std::string& Text() const { return text; }
  void Text(std::string value) { text = std::move(value); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    // Icon and text are separate fields, so a ribbon can carry either one without the other.
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(Field("icon", &RibbonDetail::icon), Field("text", &RibbonDetail::text)));
  }

 private:
  std::string icon;
  std::string text;
};

// The id of the shop-category item the item belongs to.
class ShopCategoryDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "ShopCategoryDetail";
  using ContentItemDetail::IsValid;

  // Refers to the category by item id, so renaming the category leaves the link intact.
  int CategoryId() const { return categoryId; }
  void CategoryId(int value) { categoryId = value; }

  // Rejects negative ids with InvalidShopCategoryId. It does not test that an item with the id
  // exists or that it is a shop category.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("categoryId", &ShopCategoryDetail::categoryId)));
  }

 private:
  // The starting 0 passes the check, so a category that was never chosen is not reported.
  int categoryId = 0;
};

// An offer's texts.
class UIInfoDetail : public ContentItemDetail {
 public:
  // Missing texts are allowed: the inherited check does not look at them.
  static constexpr std::string_view TypeName = "UIInfoDetail";

  const std::string& Title() const { return title; }
  void Title(std::string value) { title = std::move(value); }
  const std::string& Description() const { return description; }
  void Description(std::string value) { description = std::move(value); }
  const std::string& Tooltip() const { return tooltip; }
  void Tooltip(std::string value) { tooltip = std::move(value); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = UIInfoDetail;
    // Five fields in all: the base's name and tag, then the three texts. The base's "name" is the
    // asset name and is distinct from "title".
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(Field("title", &D::title), Field("description", &D::description),
                                          Field("tooltip", &D::tooltip)));
  }

 private:
  std::string title;
  std::string description;
  std::string tooltip;
};

// Where a layout group puts its children.
using TextAnchor = engine::ui::TextAnchor;

// The inner margins of a panel, one number for each side. It is a value type, so a panel owns its
// own copy.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  // Compares the four sides member by member, so a side added later is included without a change
  // here.
  friend bool operator==(const RectOffset&, const RectOffset&) = default;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    // Written as a nested object inside the panel, so these keys cannot clash with the panel's
    // own.
    return std::make_tuple(Field("left", &RectOffset::left), Field("right", &RectOffset::right),
                           Field("top", &RectOffset::top), Field("bottom", &RectOffset::bottom));
  }
};

// A panel of UI templates: where it sits (fractions 0 to 1 of the screen) and in which game states it
// is shown.
class UIPanelDetail : public ContentItemDetail {
 public:
  static constexpr std::string_view TypeName = "UIPanelDetail";
  using ContentItemDetail::IsValid;

  // The numeric order must stay in step with the name table at the end of the file, because the
  // names there are matched by position.
  enum class UIPanelTypeEnum { Top, Bottom, Left, Right, Fade, Zoom };

  // Ids of "qmt_ui_prefab" items.
  std::vector<int>& ContentTemplateItemIds() { return contentTemplates; }
  // Chosen when the detail is const; the overload above lets the caller edit the list in place.
  const std::vector<int>& ContentTemplateItemIds() const { return contentTemplates; }
  void ContentTemplateItemIds(std::vector<int> value) { contentTemplates = std::move(value); }
  UIPanelTypeEnum PanelPosition() const { return panelPosition; }
  void PanelPosition(UIPanelTypeEnum value) { panelPosition = value; }
  // A fraction in spite of its name: half of the screen is 0.5, and 50 fails the check as
  // StartOverflows.
  float StartPercentage() const { return startPercentage; }
  void StartPercentage(float value) { startPercentage = value; }
  // Must be greater than the start and at most 1. A panel covering the lower quarter of its range
  // from 0 has a start of 0 and an end of 0.25.
  float EndPercentage() const { return endPercentage; }
  void EndPercentage(float value) { endPercentage = value; }
  // At least one state is needed for the check to pass. Duplicates are kept as they are.
  std::vector<core::GameState>& VisibleStates() { return visibleStates; }
  const std::vector<core::GameState>& VisibleStates() const { return visibleStates; }
  void VisibleStates(std::vector<core::GameState> value) { visibleStates = std::move(value); }
  TextAnchor ChildAlignment() const { return childAlignment; }
  void ChildAlignment(TextAnchor value) { childAlignment = value; }
  const RectOffset& Padding() const { return padding; }
  // The argument is copied, so later changes to the caller's offsets do not reach the panel.
  void Padding(RectOffset value) { padding = value; }
  float Spacing() const { return spacing; }
  void Spacing(float value) { spacing = value; }

  // Unlike the other checks it does not stop at the first range error; the last failing test
  // supplies the code.
  bool IsValid(DetailErrorCode& errorCode) const override;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = UIPanelDetail;
    // Ten fields: the two of the base and eight of the panel. The template ids are stored under
    // "contentTemplates", the member's name, not the accessor's.
    return std::tuple_cat(
        ContentItemDetail::JsonFields(),
        std::make_tuple(Field("contentTemplates", &D::contentTemplates), Field("panelPosition", &D::panelPosition),
                        Field("startPercentage", &D::startPercentage), Field("endPercentage", &D::endPercentage),
                        Field("visibleStates", &D::visibleStates), Field("childAlignment", &D::childAlignment),
                        Field("padding", &D::padding), Field("spacing", &D::spacing)));
  }

 private:
  // May be empty: the check does not test it.
  std::vector<int> contentTemplates;
  UIPanelTypeEnum panelPosition = UIPanelTypeEnum::Top;
  float startPercentage = 0;
  // Start and end both begin at 0, and equal fractions are invalid, so a new panel fails until a
  // larger end is set.
  float endPercentage = 0;
  // Starts empty, which alone is enough to make a new panel invalid with NoVisibleStates.
  std::vector<core::GameState> visibleStates;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  RectOffset padding;
  float spacing = 0;
};

// A popup's texts.
class UIPopupDetail : public ContentItemDetail {
 public:
  // Has a "title" as UIInfoDetail does, so the "type" text is what tells the two apart in JSON.
  static constexpr std::string_view TypeName = "UIPopupDetail";

  const std::string& Title() const { return title; }
  void Title(std::string value) { title = std::move(value); }
  const std::string& Message() const { return message; }
  void Message(std::string value) { message = std::move(value); }
  const std::string& ConfirmationButtonText() const { return confirmationButtonText; }
  void ConfirmationButtonText(std::string value) { confirmationButtonText = std::move(value); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = UIPopupDetail;
    // The keys equal the member names here, but they are separate texts: a renamed member must
    // keep its old key for existing data to load.
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(Field("title", &D::title), Field("message", &D::message),
                                          Field("confirmationButtonText", &D::confirmationButtonText)));
  }

 private:
  std::string title;
  std::string message;
  std::string confirmationButtonText;
};

// What must hold before an offer unlocks.
class UnlockDetail : public ContentItemDetail {
 public:
  // An unlock detail without rules is valid, as no check is added to the base's.
  static constexpr std::string_view TypeName = "UnlockDetail";

  struct UnlockRule {
    // Gives a RequireInventoryItem rule with item id 0 and amount 0, for code that fills in the
    // members afterwards.
    UnlockRule() = default;
    UnlockRule(OfferUnlockRuleType unlockRuleType, int ruleItemId, int ruleItemAmount)
        : unlockRuleType(unlockRuleType), ruleItemId(ruleItemId), ruleItemAmount(ruleItemAmount) {}

    // This type and the numbers below form one condition, so a change of type can also call for a
    // new id or amount.
    OfferUnlockRuleType unlockRuleType = OfferUnlockRuleType::RequireInventoryItem;
    int ruleItemId = 0;
    int ruleItemAmount = 0;

    static constexpr auto JsonFields() {
      using engine::json::Field;
      // The type is stored under "unlockRuleType", while the availability rule uses "ruleType";
      // the two kinds of rule are not interchangeable in JSON.
      return std::make_tuple(Field("unlockRuleType", &UnlockRule::unlockRuleType),
                             Field("ruleItemId", &UnlockRule::ruleItemId),
                             Field("ruleItemAmount", &UnlockRule::ruleItemAmount));
    }
  };

  // Adding a rule through this reference may move the list's storage, so do not keep a pointer to
  // a single rule across the change.
  std::vector<UnlockRule>& Rules() { return rules; }
  const std::vector<UnlockRule>& Rules() const { return rules; }
  void Rules(std::vector<UnlockRule> value) { rules = std::move(value); }

  static constexpr auto JsonFields() {
    // The key is "rules", as in AvailabilityDetail. That is no conflict, because the "type" text
    // selects the reader before the list is read.
    return std::tuple_cat(ContentItemDetail::JsonFields(),
                          std::make_tuple(engine::json::Field("rules", &UnlockDetail::rules)));
  }

 private:
  std::vector<UnlockRule> rules;
};

// A copy of a detail of one of the fourteen types, with the same asset name; std::logic_error for
// any other type.
std::shared_ptr<ContentItemDetail> CloneDetail(const ContentItemDetail& detail);

}  // namespace plix::content

template <>
struct engine::EnumNames<plix::content::UIPanelDetail::UIPanelTypeEnum> {
  // Six names in the order of the enumerators. Swapping two of them would compile and silently
  // attach the wrong text to a panel type.
  static constexpr std::array<std::string_view, 6> names{"Top", "Bottom", "Left", "Right", "Fade", "Zoom"};
};
