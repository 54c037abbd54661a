/*
 * Loads the A/B settings from their JSON asset and gives the declared keys in several joined
 * forms. The joins differ in how they treat a repeated key: the default and custom maps settle it
 * silently, GetAllValues fails on it, and the variants wrapper keeps every entry. The maps hold
 * typed values, while the wrapper holds each default as text beside its type.
 */
#include "sdk/abtesting/ab_testing_settings.h"

#include "engine/invariant.h"
#include "engine/resources.h"

namespace plix::abtesting {
namespace {

using core::RemoteValue;
using core::RemoteValueMap;

// Each type's list as one map (a key's first entry wins), the types joined in argument order with a
// later type's default replacing an earlier one's.
template <class... Lists>
RemoteValueMap JoinFirstEntries(const Lists&... lists) {
  RemoteValueMap all;
  (
      [&all](const auto& list) {
        // A map per type keeps the two rules apart: within a type the first entry stays, across
        // types the later one replaces. Bool entries true and then false under one key give true,
        // and an int 3 under that key then replaces it with 3.
        RemoteValueMap ofType;
        for (auto& variant : list) ofType.try_emplace(variant.VariantKey(), RemoteValue(variant.DefaultValue()));
        for (auto& [key, value] : ofType) all.insert_or_assign(key, value);
      }(lists),
      ...);
  return all;
}

template <class V>
engine::Status AddUnique(RemoteValueMap& ofType, const std::vector<V>& list) {
  for (auto& variant : list) {
    if (!ofType.try_emplace(variant.VariantKey(), RemoteValue(variant.DefaultValue())).second) {
      return engine::Error{"the key '" + variant.VariantKey() + "' is declared twice among the " +
                           std::string(V::TypeName) + " variants"};
    }
  }
  return engine::Status::Ok();
}

template <class V>
engine::Status AddType(RemoteValueMap& all, const std::vector<V>& custom, const std::vector<V>& defaults) {
  // Custom and default lists share this map, so a key in both lists of one type counts as declared
  // twice; only the merge into the joined map can find a key under two types.
  RemoteValueMap ofType;
  if (auto status = AddUnique(ofType, custom); !status) return status;
  if (auto status = AddUnique(ofType, defaults); !status) return status;
  for (auto& [key, value] : ofType) {
    if (!all.try_emplace(key, value).second) {
      return engine::Error{"the key '" + key + "' is declared under two types"};
    }
  }
  return engine::Status::Ok();
}

template <class V, class Text>
void Wrap(std::vector<ABVariantObjectWrapper>& wrappers, const std::vector<V>& list, Text text) {
  for (auto& variant : list) wrappers.emplace_back(variant, V::Type, text(variant.DefaultValue()));
}

// Taking 64 bits lets one function serve both the int and the long lists, as an int widens without
// loss.
std::string Decimal(std::int64_t value) { return engine::invariant::ToString(value); }

}  // namespace

engine::Result<std::shared_ptr<ABTestingSettings>> ABTestingSettings::Load(std::string_view path) {
  auto json = engine::Resources::LoadJson(path);
  if (!json) return engine::Error{json.error()};
  auto settings = std::make_shared<ABTestingSettings>();
  auto status = engine::json::FromJson(*json, *settings);
  // A failed read drops the partly filled object, so a caller gets either complete settings or an
  // error that names the asset.
  if (!status) return engine::Error{"asset " + std::string(path) + ": " + status.error()};
  return settings;
}

RemoteValueMap ABTestingSettings::GetAllDefaultValues() const {
  return JoinFirstEntries(_defaultBoolVariants, _defaultFloatVariants, _defaultIntVariants, _defaultStringVariants,
                          _defaultLongVariants);
}

RemoteValueMap ABTestingSettings::GetAllCustomValues() const {
  return JoinFirstEntries(_boolVariants, _floatVariants, _intVariants, _stringVariants, _longVariants);
}

engine::Result<RemoteValueMap> ABTestingSettings::GetAllValues() const {
  RemoteValueMap all;
  // The braced list runs all five AddType calls, left to right, before the loop looks at a status.
  // The first failure in that order is the one returned, and the partly joined map is dropped with
  // it.
  for (auto status :
       {AddType(all, _boolVariants, _defaultBoolVariants), AddType(all, _floatVariants, _defaultFloatVariants),
        AddType(all, _intVariants, _defaultIntVariants), AddType(all, _stringVariants, _defaultStringVariants),
        AddType(all, _longVariants, _defaultLongVariants)}) {
    if (!status) return engine::Error{status.error()};
  }
  return all;
}

AllVariantsJsonWrapper ABTestingSettings::GetDefaultVariantsWrapper() const {
  AllVariantsJsonWrapper wrapper;
  auto& all = wrapper._allVariants;
  Wrap(all, _defaultBoolVariants, [](bool value) { return std::string(engine::invariant::ToString(value)); });
  Wrap(all, _defaultFloatVariants, [](float value) { return engine::invariant::ToString(value); });
  Wrap(all, _defaultIntVariants, Decimal);
  Wrap(all, _defaultLongVariants, Decimal);
  Wrap(all, _defaultStringVariants, [](const std::string& value) { return value; });
  return wrapper;
}

}  // namespace plix::abtesting
