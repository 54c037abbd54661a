#pragma once

#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/result.h"
#include "sdk/abtesting/ab_testing_adapter.h"
#include "sdk/abtesting/ab_variant.h"
#include "sdk/core/i_ab_testing_manager.h"
#include "sdk/core/module_settings.h"

namespace plix::abtesting {

// The A/B module's settings asset: the provider adapter and every remote key the system reads, with
// its type and default. Keys of the default lists are also handed to the provider as its defaults;
// keys of the custom lists only the module answers.
class ABTestingSettings : public core::ModuleSettings, public core::IABTestingSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/ABTestingSettings";

  // A fresh settings object from its asset.
  static engine::Result<std::shared_ptr<ABTestingSettings>> Load(std::string_view path = AssetPath);

  std::shared_ptr<ABTestingAdapter> ABtestingAdapter() override { return abtestingAdapter; }
  const std::vector<ABVariantBool>& BoolVariants() const override { return _boolVariants; }
  const std::vector<ABVariantFloat>& FloatVariants() const override { return _floatVariants; }
  const std::vector<ABVariantInt>& IntVariants() const override { return _intVariants; }
  const std::vector<ABVariantString>& StringVariants() const override { return _stringVariants; }
  const std::vector<ABVariantLong>& LongVariants() const override { return _longVariants; }
  const std::vector<ABVariantBool>& DefaultBoolVariants() const override { return _defaultBoolVariants; }
  const std::vector<ABVariantFloat>& DefaultFloatVariants() const override { return _defaultFloatVariants; }
  const std::vector<ABVariantInt>& DefaultIntVariants() const override { return _defaultIntVariants; }
  const std::vector<ABVariantString>& DefaultStringVariants() const override { return _defaultStringVariants; }
  const std::vector<ABVariantLong>& DefaultLongVariants() const override { return _defaultLongVariants; }

  // The default lists as key to typed default, visited bool, float, int, string, long: a key under two
  // types keeps the later type's default; a key twice within one type keeps its first entry, as the
  // module does.
  core::RemoteValueMap GetAllDefaultValues() const override;
  // The same from the custom lists.
  core::RemoteValueMap GetAllCustomValues() const override;
  // Every declared key: fails on a key twice within one type or under two types.
  engine::Result<core::RemoteValueMap> GetAllValues() const override;
  // The default lists in the order bool, float, int, long, string, each default as invariant text.
  AllVariantsJsonWrapper GetDefaultVariantsWrapper() const;

  // Designer data.
  std::shared_ptr<ABTestingAdapter> abtestingAdapter;
  std::vector<ABVariantBool> _defaultBoolVariants;
  std::vector<ABVariantFloat> _defaultFloatVariants;
  std::vector<ABVariantInt> _defaultIntVariants;
  std::vector<ABVariantString> _defaultStringVariants;
  std::vector<ABVariantLong> _defaultLongVariants;
  std::vector<ABVariantBool> _boolVariants;
  std::vector<ABVariantFloat> _floatVariants;
  std::vector<ABVariantInt> _intVariants;
  std::vector<ABVariantString> _stringVariants;
  std::vector<ABVariantLong> _longVariants;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = ABTestingSettings;
    return std::tuple_cat(
        core::ModuleSettings::JsonFields(),
        std::make_tuple(
            Field("abtestingAdapter", &S::abtestingAdapter), Field("defaultBoolVariants", &S::_defaultBoolVariants),
            Field("defaultFloatVariants", &S::_defaultFloatVariants),
            Field("defaultIntVariants", &S::_defaultIntVariants),
            Field("defaultStringVariants", &S::_defaultStringVariants),
            Field("defaultLongVariants", &S::_defaultLongVariants), Field("boolVariants", &S::_boolVariants),
            Field("floatVariants", &S::_floatVariants), Field("intVariants", &S::_intVariants),
            Field("stringVariants", &S::_stringVariants), Field("longVariants", &S::_longVariants)));
  }
};

}  // namespace plix::abtesting
