/*
 * Gives the detail types their checks, copies and JSON form without a switch over types. One table
 * pairs each type's name and runtime type with functions that make, copy, write and read it.
 * Naming, copying and writing find the entry by runtime type; reading finds it by the "type" text
 * and then makes the object. A new detail type therefore needs an entry in the table, or it can be
 * neither copied nor read.
 */
#include "sdk/content/content_item_details.h"

#include <functional>
#include <typeindex>
#include <vector>

#include "sdk/content/content_item_type.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::content {
namespace {

using engine::json::Json;

// What the detail list needs of each type: its name in designer data, a new one and a copy.
struct DetailKind {
  std::string_view name;
  // Compared with the typeid of a live object, so it matches that exact type and not a class
  // derived from it.
  std::type_index type;
  std::function<std::shared_ptr<ContentItemDetail>()> make;
  // This function and the two below cast the base reference down unchecked, so the detail passed
  // in must be of this entry's own type.
  std::function<std::shared_ptr<ContentItemDetail>(const ContentItemDetail&)> clone;
  std::function<Json(const ContentItemDetail&)> write;
  std::function<bool(const Json&, ContentItemDetail&, std::string&)> read;
};

// T must have a TypeName, a default and a copy constructor, and a form that engine::json can write
// and read.
template <class T>
DetailKind KindOf() {
  return DetailKind{
      T::TypeName,
      typeid(T),
      [] { return std::make_shared<T>(); },
      [](const ContentItemDetail& detail) { return std::make_shared<T>(static_cast<const T&>(detail)); },
      [](const ContentItemDetail& detail) { return engine::json::Write(static_cast<const T&>(detail)); },
      [](const Json& j, ContentItemDetail& detail, std::string& error) {
        return engine::json::Read(j, static_cast<T&>(detail), error);
      },
  };
}

const std::vector<DetailKind>& Kinds() {
  // Built once, at the first call, so a lookup made during static initialisation still finds a
  // full table. The vector is const, which keeps the entry pointers returned by the lookups valid.
  static const std::vector<DetailKind> kinds{
      KindOf<AmountDetail>(),  KindOf<AvailabilityDetail>(), KindOf<DefaultItemDetail>(), KindOf<IconDetail>(),
      KindOf<PackageDetail>(), KindOf<TemplateDetail>(),     KindOf<PriceDetail>(),       KindOf<RewardDetail>(),
      KindOf<RibbonDetail>(),  KindOf<ShopCategoryDetail>(), KindOf<UIInfoDetail>(),      KindOf<UIPanelDetail>(),
      KindOf<UIPopupDetail>(), KindOf<UnlockDetail>(),
  };
  return kinds;
}

const DetailKind* KindOf(const ContentItemDetail& detail) {
  for (const auto& kind : Kinds()) {
    // The base class is polymorphic, so typeid gives the runtime type: an AmountDetail passed as
    // its base finds the AmountDetail entry.
    if (kind.type == typeid(detail)) return &kind;
  }
  return nullptr;
}

const DetailKind* KindNamed(std::string_view name) {
  for (const auto& kind : Kinds()) {
    // The match is exact, including case.
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

bool Fail(DetailErrorCode code, DetailErrorCode& errorCode) {
  errorCode = code;
  return false;
}

}  // namespace

std::string_view ContentItemDetail::GetTypeName() const {
  const auto* kind = KindOf(*this);
  // A type without a table entry still gets a name, the base's.
  return kind ? kind->name : std::string_view("ContentItemDetail");
}

// The copy constructor of the real type runs, so texts and lists are duplicated and editing the
// copy leaves the original alone.
std::shared_ptr<ContentItemDetail> CloneDetail(const ContentItemDetail& detail) {
  const auto* kind = KindOf(detail);
  if (!kind) throw std::logic_error("not one of the content item detail types");
  return kind->clone(detail);
}

bool AmountDetail::IsValid(DetailErrorCode& errorCode) const {
  // The first failing test decides the code: limits 10 and 5 give MinBiggerThanMax, and limits 1
  // and 5 with a default of 7 give DefaultBiggerThanMax. Equal values pass.
  if (maxAmount < minAmount) return Fail(DetailErrorCode::MinBiggerThanMax, errorCode);
  if (defaultAmount > maxAmount) return Fail(DetailErrorCode::DefaultBiggerThanMax, errorCode);
  if (defaultAmount < minAmount) return Fail(DetailErrorCode::MinBiggerThanDefault, errorCode);
  return ContentItemDetail::IsValid(errorCode);
}

bool IconDetail::IsValid(DetailErrorCode& errorCode) const {
  if (itemIcon.empty()) return Fail(DetailErrorCode::MissingIcon, errorCode);
  return ContentItemDetail::IsValid(errorCode);
}

bool TemplateDetail::IsValid(DetailErrorCode& errorCode) const {
  if (template_.empty()) return Fail(DetailErrorCode::MissingTemplate, errorCode);
  return ContentItemDetail::IsValid(errorCode);
}

bool PriceDetail::IsValid(DetailErrorCode& errorCode) const {
  // A price of 0 is valid.
  if (amount < 0) return Fail(DetailErrorCode::InvalidAmount, errorCode);
  return ContentItemDetail::IsValid(errorCode);
}

bool RewardDetail::IsValid(DetailErrorCode& errorCode) const {
  // A missing hub, module or item ends in the same InvalidRewardId, so the result depends on when
  // the check runs, not just on the detail's data.
  auto* hub = core::PlixGameManager::Instance();
  auto module = hub ? hub->GameModManager() : nullptr;
  auto item = module ? module->GetContentItemByName(rewardedItemName) : nullptr;
  if (!item || !(item->HasTags({content_tags::Currency}) || item->HasTags({content_tags::Inventory}))) {
    return Fail(DetailErrorCode::InvalidRewardId, errorCode);
  }
  return ContentItemDetail::IsValid(errorCode);
}

bool ShopCategoryDetail::IsValid(DetailErrorCode& errorCode) const {
  if (categoryId < 0) return Fail(DetailErrorCode::InvalidShopCategoryId, errorCode);
  return ContentItemDetail::IsValid(errorCode);
}

bool UIPanelDetail::IsValid(DetailErrorCode& errorCode) const {
  // Every failing test replaces the code of an earlier one.
  errorCode = DetailErrorCode::None;
  // A start of 1.2 with an end of 0.5 gives StartBiggerThanEnd here and then StartOverflows, which
  // remains. Equal fractions fail as well, while 0 and 1 are themselves in range.
  if (startPercentage >= endPercentage) errorCode = DetailErrorCode::StartBiggerThanEnd;
  if (startPercentage > 1) errorCode = DetailErrorCode::StartOverflows;
  if (startPercentage < 0) errorCode = DetailErrorCode::StartUnderflows;
  if (endPercentage > 1) errorCode = DetailErrorCode::EndOverflows;
  if (endPercentage < 0) errorCode = DetailErrorCode::EndUnderflows;
  // Comes last, so a panel without states reports this code even when its fractions are wrong too.
  if (visibleStates.empty()) return Fail(DetailErrorCode::NoVisibleStates, errorCode);
  return errorCode == DetailErrorCode::None;
}

}  // namespace plix::content

using DetailPtr = std::shared_ptr<plix::content::ContentItemDetail>;

engine::json::Json engine::json::Codec<DetailPtr>::Write(const DetailPtr& detail) {
  // A null pointer is written as JSON null.
  if (!detail) return Json();
  const auto* kind = plix::content::KindOf(*detail);
  Json object = Json::object();
  object["type"] = std::string(detail->GetTypeName());
  // Merged in after "type", so a detail type must not have a field of that name: it would replace
  // the text that Read looks up.
  if (kind) object.update(kind->write(*detail));
  return object;
}

bool engine::json::Codec<DetailPtr>::Read(const Json& j, DetailPtr& out, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  auto type = j.find("type");
  if (type == j.end() || !type->is_string()) {
    error = "a detail needs its type";
    return false;
  }
  const auto* kind = plix::content::KindNamed(type->get<std::string>());
  if (!kind) {
    error = "unknown detail type '" + type->get<std::string>() + "'";
    return false;
  }
  auto detail = kind->make();
  // The entry that made the object also reads it, which keeps the downcast valid. The caller's
  // pointer is replaced only after this succeeds, so a failed read leaves it as it was.
  if (!kind->read(j, *detail, error)) return false;
  out = std::move(detail);
  return true;
}
