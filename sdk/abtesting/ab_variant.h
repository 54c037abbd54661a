#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/enum_names.h"
#include "engine/json.h"

// The declared remote values of the A/B settings: one record per key with its default, and the
// conversions of that default to the other value types.
namespace plix::abtesting {

enum class ABVariantType { Bool, Integer, String, Float, Long };

// One declared key. On this base record every conversion gives its type's zero value.
class ABVariantObject {
 public:
  virtual ~ABVariantObject() = default;

  int VariantID() const { return _variantID; }
  const std::string& VariantKey() const { return _variantKey; }

  virtual std::string ToStringVariant() const { return {}; }
  virtual int ToIntVariant() const { return 0; }
  virtual bool ToBooleanVariant() const { return false; }
  virtual float ToFloatVariant() const { return 0; }
  virtual std::int64_t ToLongVariant() const { return 0; }

  // Designer data.
  int _variantID = 0;
  std::string _variantKey;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("variantID", &ABVariantObject::_variantID),
                           Field("variantKey", &ABVariantObject::_variantKey));
  }
};

// The type's name in the module's log lines.
constexpr std::string_view VariantTypeName(ABVariantType type) {
  switch (type) {
    case ABVariantType::Bool: return "Bool";
    case ABVariantType::Integer: return "Int";
    case ABVariantType::String: return "String";
    case ABVariantType::Float: return "Float";
    case ABVariantType::Long: return "Long";
  }
  return {};
}

// A declared key of type T with its default value, and the conversions of that default:
//
//   type    ToStringVariant         ToIntVariant        ToBooleanVariant  ToFloatVariant  ToLongVariant
//   bool    "True" / "False"        1 / -1              the value         1 / -1          1 / -1
//   int     decimal text            the value           value > 0         the value       the value
//   float   fixed-point text        rounded up          value > 0         the value       rounded up
//   long    decimal text            the low 32 bits     value > 0         the value       the value
//   string  the text                parsed, else 0      the word true     parsed, else 0  parsed, else 0
//
// Rounding up is held to the 32-bit range; text is parsed invariantly, and the word true is matched in
// any letter case with blanks around it ignored.
template <class T, ABVariantType VariantType>
class ABVariant : public ABVariantObject {
 public:
  using ValueType = T;
  static constexpr ABVariantType Type = VariantType;
  static constexpr std::string_view TypeName = VariantTypeName(VariantType);

  ABVariant() = default;
  ABVariant(int id, std::string key, T defaultValue) : _defaultValue(std::move(defaultValue)) {
    _variantID = id;
    _variantKey = std::move(key);
  }

  const T& DefaultValue() const { return _defaultValue; }

  std::string ToStringVariant() const override;
  int ToIntVariant() const override;
  bool ToBooleanVariant() const override;
  float ToFloatVariant() const override;
  std::int64_t ToLongVariant() const override;

  T _defaultValue{};

  static constexpr auto JsonFields() {
    return std::tuple_cat(ABVariantObject::JsonFields(),
                          std::make_tuple(engine::json::Field("defaultValue", &ABVariant::_defaultValue)));
  }
};

extern template class ABVariant<bool, ABVariantType::Bool>;
extern template class ABVariant<std::int32_t, ABVariantType::Integer>;
extern template class ABVariant<float, ABVariantType::Float>;
extern template class ABVariant<std::int64_t, ABVariantType::Long>;
extern template class ABVariant<std::string, ABVariantType::String>;

class ABVariantBool : public ABVariant<bool, ABVariantType::Bool> {
 public:
  using ABVariant::ABVariant;
};
class ABVariantInt : public ABVariant<std::int32_t, ABVariantType::Integer> {
 public:
  using ABVariant::ABVariant;
};
class ABVariantFloat : public ABVariant<float, ABVariantType::Float> {
 public:
  using ABVariant::ABVariant;
};
class ABVariantLong : public ABVariant<std::int64_t, ABVariantType::Long> {
 public:
  using ABVariant::ABVariant;
};
class ABVariantString : public ABVariant<std::string, ABVariantType::String> {
 public:
  using ABVariant::ABVariant;
};

// One declared default with its type and the default as invariant text, for tools that export the
// declarations.
class ABVariantObjectWrapper {
 public:
  ABVariantObjectWrapper() = default;
  ABVariantObjectWrapper(const ABVariantObject& variant, ABVariantType type, std::string defaultValue)
      : _variant(variant), _variantType(type), _defaultValue(std::move(defaultValue)) {}

  const ABVariantObject& Variant() const { return _variant; }
  ABVariantType VariantType() const { return _variantType; }
  const std::string& DefaultValue() const { return _defaultValue; }

  ABVariantObject _variant;
  ABVariantType _variantType = ABVariantType::Bool;
  std::string _defaultValue;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("variant", &ABVariantObjectWrapper::_variant),
                           Field("variantType", &ABVariantObjectWrapper::_variantType),
                           Field("defaultValue", &ABVariantObjectWrapper::_defaultValue));
  }
};

class AllVariantsJsonWrapper {
 public:
  const std::vector<ABVariantObjectWrapper>& AllVariants() const { return _allVariants; }

  std::vector<ABVariantObjectWrapper> _allVariants;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("allVariants", &AllVariantsJsonWrapper::_allVariants));
  }
};

}  // namespace plix::abtesting

template <>
struct engine::EnumNames<plix::abtesting::ABVariantType> {
  static constexpr std::array<std::string_view, 5> names{"Bool", "Integer", "String", "Float", "Long"};
};
