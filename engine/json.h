#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/enum_names.h"
#include "engine/files.h"
#include "engine/invariant.h"
#include "engine/json_object.h"
#include "engine/math.h"
#include "engine/result.h"

// Stored records as JSON. A record declares its members once, in declaration order, and that one list
// serves both directions:
//
//   struct PlayerData {
//     int level = 0;
//     std::string name;
//     static constexpr auto JsonFields() {
//       return std::make_tuple(engine::json::Field("level", &PlayerData::level),
//                              engine::json::Field("name", &PlayerData::name));
//     }
//   };
//
// Members missing from a document keep their defaults; a document that is not JSON, or a member of the
// wrong type, is an error value (never an exception).
namespace engine::json {

// Objects keep their members in document order (see OrderedObject).
using Json = nlohmann::basic_json<OrderedObject>;

template <class T, class M>
struct FieldRef {
  const char* name;
  M T::*member;
};

template <class T, class M>
constexpr FieldRef<T, M> Field(const char* name, M T::*member) {
  return {name, member};
}

template <class T>
concept Record = requires {
  T::JsonFields();
};

// Conversion of one member type. Specialise for types of your own.
template <class V, class Enable = void>
struct Codec;

template <class V>
Json Write(const V& value) {
  return Codec<V>::Write(value);
}

// Reads `json` into `out`; on failure returns false and sets `error`.
template <class V>
bool Read(const Json& json, V& out, std::string& error) {
  return Codec<V>::Read(json, out, error);
}

template <>
struct Codec<bool> {
  static Json Write(bool v) { return v; }
  static bool Read(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) {
      error = "expected a boolean";
      return false;
    }
    out = j.get<bool>();
    return true;
  }
};

template <class V>
struct Codec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static Json Write(V v) { return v; }
  static bool Read(const Json& j, V& out, std::string& error) {
    if (j.is_number_unsigned()) {
      auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<V>::max())) {
        error = "integer out of range";
        return false;
      }
      out = static_cast<V>(u);
      return true;
    }
    if (j.is_number_integer()) {
      auto i = j.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<V>) {
        if (i < 0) {
          error = "integer out of range";
          return false;
        }
      } else {
        if (i < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
            i > static_cast<std::int64_t>(std::numeric_limits<V>::max())) {
          error = "integer out of range";
          return false;
        }
      }
      out = static_cast<V>(i);
      return true;
    }
    error = "expected an integer";
    return false;
  }
};

template <class V>
struct Codec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static Json Write(V v) {
    if constexpr (std::is_same_v<V, float>) {
      // Written as the shortest text of the float, so 0.1f is stored as 0.1.
      return invariant::ParseDouble(invariant::ToString(v)).value_or(static_cast<double>(v));
    } else {
      return v;
    }
  }
  static bool Read(const Json& j, V& out, std::string& error) {
    if (!j.is_number()) {
      error = "expected a number";
      return false;
    }
    // A double past the float's range has no float value (the conversion is undefined).
    auto value = j.get<double>();
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<V>::max())) {
      error = "number out of range";
      return false;
    }
    out = static_cast<V>(value);
    return true;
  }
};

template <>
struct Codec<std::string> {
  static Json Write(const std::string& v) { return v; }
  static bool Read(const Json& j, std::string& out, std::string& error) {
    if (!j.is_string()) {
      error = "expected a string";
      return false;
    }
    out = j.get<std::string>();
    return true;
  }
};

// Enumerations are written as numbers; those with `EnumNames` as their names (numbers are read too).
template <class V>
struct Codec<V, std::enable_if_t<std::is_enum_v<V>>> {
  using U = std::underlying_type_t<V>;
  static Json Write(V v) {
    if constexpr (NamedEnum<V>) {
      return EnumName(v);
    } else {
      return static_cast<U>(v);
    }
  }
  static bool Read(const Json& j, V& out, std::string& error) {
    if constexpr (NamedEnum<V>) {
      if (j.is_string()) {
        auto parsed = ParseEnum<V>(j.get<std::string>());
        if (!parsed) {
          // The text itself stays out: it may be any stored text, of any length.
          error = "not one of the type's names";
          return false;
        }
        out = *parsed;
        return true;
      }
    }
    U raw{};
    if (!Codec<U>::Read(j, raw, error)) return false;
    out = static_cast<V>(raw);
    return true;
  }
};

template <>
struct Codec<Json> {
  static Json Write(const Json& v) { return v; }
  static bool Read(const Json& j, Json& out, std::string&) {
    out = j;
    return true;
  }
};

template <class V>
struct Codec<std::vector<V>> {
  static Json Write(const std::vector<V>& v) {
    Json array = Json::array();
    for (const auto& item : v) array.push_back(Codec<V>::Write(item));
    return array;
  }
  static bool Read(const Json& j, std::vector<V>& out, std::string& error) {
    if (!j.is_array()) {
      error = "expected an array";
      return false;
    }
    std::vector<V> items;
    items.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      V item{};
      if (!Codec<V>::Read(j[i], item, error)) {
        error = "[" + std::to_string(i) + "]: " + error;
        return false;
      }
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  }
};

template <class V>
struct Codec<std::map<std::string, V>> {
  static Json Write(const std::map<std::string, V>& v) {
    Json object = Json::object();
    for (const auto& [key, item] : v) object[key] = Codec<V>::Write(item);
    return object;
  }
  static bool Read(const Json& j, std::map<std::string, V>& out, std::string& error) {
    if (!j.is_object()) {
      error = "expected an object";
      return false;
    }
    std::map<std::string, V> items;
    for (auto it = j.begin(); it != j.end(); ++it) {
      V item{};
      if (!Codec<V>::Read(it.value(), item, error)) {
        error = "'" + it.key() + "': " + error;
        return false;
      }
      items.emplace(it.key(), std::move(item));
    }
    out = std::move(items);
    return true;
  }
};

// Absent (or null) reads as no value; no value is written as an absent member.
template <class V>
struct Codec<std::optional<V>> {
  static Json Write(const std::optional<V>& v) { return v ? Codec<V>::Write(*v) : Json(); }
  static bool Read(const Json& j, std::optional<V>& out, std::string& error) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    V value{};
    if (!Codec<V>::Read(j, value, error)) return false;
    out = std::move(value);
    return true;
  }
};

// Shared objects, such as the entries of a list that callers hold on to while it grows: none is
// written as null, and reading makes a new object.
template <class V>
struct Codec<std::shared_ptr<V>> {
  static Json Write(const std::shared_ptr<V>& value) { return value ? Codec<V>::Write(*value) : Json(); }
  static bool Read(const Json& j, std::shared_ptr<V>& out, std::string& error) {
    auto value = std::make_shared<V>();
    if (!Codec<V>::Read(j, *value, error)) return false;
    out = std::move(value);
    return true;
  }
};

template <class T>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

// The members a record lists in JsonFields, as an object (or added to one); empty optional members are
// left out. Codecs of records that store more than their members build on these.
template <Record T>
void WriteMembers(const T& record, Json& object) {
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              const auto& value = record.*(field.member);
              using M = std::remove_cvref_t<decltype(value)>;
              if constexpr (IsOptional<M>::value) {
                if (!value) return;
              }
              object[field.name] = Codec<M>::Write(value);
            }(),
            ...);
      },
      T::JsonFields());
}

template <Record T>
Json WriteRecord(const T& record) {
  Json object = Json::object();
  WriteMembers(record, object);
  return object;
}

// Reads the listed members present in `j` into `out`, which is left as it was on failure.
template <Record T>
bool ReadRecord(const Json& j, T& out, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  T record = out;
  bool ok = true;
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              if (!ok) return;
              auto it = j.find(field.name);
              if (it == j.end()) return;
              auto& value = record.*(field.member);
              using M = std::remove_cvref_t<decltype(value)>;
              if (!Codec<M>::Read(*it, value, error)) {
                error = std::string("member '") + field.name + "': " + error;
                ok = false;
              }
            }(),
            ...);
      },
      T::JsonFields());
  if (ok) out = std::move(record);
  return ok;
}

template <Record T>
struct Codec<T> {
  static Json Write(const T& record) { return WriteRecord(record); }
  static bool Read(const Json& j, T& out, std::string& error) { return ReadRecord(j, out, error); }
};

// Values made of a few named numbers (vectors, colours) as objects such as {"x": ..., "y": ...}; a missing
// member keeps its value.
template <class V, class M>
struct MembersCodec {
  using Members = std::initializer_list<std::pair<const char*, M V::*>>;
  static Json Write(const V& value, Members members) {
    Json object = Json::object();
    for (auto [name, member] : members) object[name] = Codec<M>::Write(value.*member);
    return object;
  }
  static bool Read(const Json& j, V& out, std::string& error, Members members) {
    if (!j.is_object()) {
      error = "expected an object";
      return false;
    }
    V value = out;
    for (auto [name, member] : members) {
      auto it = j.find(name);
      if (it != j.end() && !Codec<M>::Read(*it, value.*member, error)) {
        error = std::string("member '") + name + "': " + error;
        return false;
      }
    }
    out = value;
    return true;
  }
};

template <>
struct Codec<Vector2Int> : MembersCodec<Vector2Int, int> {
  static Json Write(const Vector2Int& v) {
    return MembersCodec::Write(v, {{"x", &Vector2Int::x}, {"y", &Vector2Int::y}});
  }
  static bool Read(const Json& j, Vector2Int& out, std::string& error) {
    return MembersCodec::Read(j, out, error, {{"x", &Vector2Int::x}, {"y", &Vector2Int::y}});
  }
};

template <>
struct Codec<Vector2> : MembersCodec<Vector2, float> {
  static Json Write(const Vector2& v) { return MembersCodec::Write(v, {{"x", &Vector2::x}, {"y", &Vector2::y}}); }
  static bool Read(const Json& j, Vector2& out, std::string& error) {
    return MembersCodec::Read(j, out, error, {{"x", &Vector2::x}, {"y", &Vector2::y}});
  }
};

template <>
struct Codec<Vector3> : MembersCodec<Vector3, float> {
  static Json Write(const Vector3& v) {
    return MembersCodec::Write(v, {{"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z}});
  }
  static bool Read(const Json& j, Vector3& out, std::string& error) {
    return MembersCodec::Read(j, out, error, {{"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z}});
  }
};

template <>
struct Codec<Color> : MembersCodec<Color, float> {
  static Json Write(const Color& c) {
    return MembersCodec::Write(c, {{"r", &Color::r}, {"g", &Color::g}, {"b", &Color::b}, {"a", &Color::a}});
  }
  static bool Read(const Json& j, Color& out, std::string& error) {
    return MembersCodec::Read(j, out, error, {{"r", &Color::r}, {"g", &Color::g}, {"b", &Color::b}, {"a", &Color::a}});
  }
};

// The most text a document (a stored record, an asset) may have.
inline constexpr std::size_t kMaxDocumentBytes = kMaxFileBytes;

// Parses JSON text without throwing. Errors never quote the text.
Result<Json> Parse(std::string_view text);

namespace detail {

// Reads the text at `at` when it is a plain one: quoted, without escapes or control characters, within
// ASCII, so that its bytes are its value. Moves `at` past it; false (with `at` anywhere) otherwise.
bool PlainText(std::string_view text, std::size_t& at, std::string_view& out);

// Walks a flat object, one whose members are numbers, plain ASCII texts without escapes, booleans,
// nulls or arrays of those, straight from its text, handing out each member's value as a document.
class FlatObjectReader {
 public:
  explicit FlatObjectReader(std::string_view text);
  // The next member; false after the last one, or as soon as the text turns out not to be such an
  // object (then `Flat()` is false).
  bool Next(std::string_view& name, Json& value);
  // The text is a flat object that ended where it should; meaningful once `Next` returned false.
  bool Flat() const { return flat_; }

 private:
  void SkipSpace();
  bool Literal(std::string_view word);
  bool String(std::string_view& text);
  bool Scalar(Json& value);
  bool Value(Json& value);
  bool Fail();

  std::string_view text_;
  std::size_t at_ = 0;
  bool started_ = false;
  bool flat_ = true;
};

}  // namespace detail

namespace detail {

// The names a record lists, made once per record type.
template <Record T>
const auto& FieldNames() {
  static const auto names = std::apply(
      [](const auto&... field) {
        return std::array<std::string_view, sizeof...(field)>{std::string_view(field.name)...};
      },
      T::JsonFields());
  return names;
}

// Reads `value` into the member that `field` names; a text is moved, not copied.
template <class T, class F>
bool ReadField(T& record, const F& field, Json& value, std::string& error) {
  auto& member = record.*(field.member);
  using M = std::remove_cvref_t<decltype(member)>;
  if constexpr (std::is_same_v<M, std::string>) {
    if (value.is_string()) {
      member = std::move(value.template get_ref<std::string&>());
      return true;
    }
  }
  if (Codec<M>::Read(value, member, error)) return true;
  error = std::string("member '") + field.name + "': " + error;
  return false;
}

template <Record T, std::size_t... I>
bool ReadFieldAt(T& record, std::size_t index, Json& value, std::string& error, std::index_sequence<I...>) {
  if constexpr (sizeof...(I) == 0) {
    return true;
  } else {
    static constexpr auto fields = T::JsonFields();
    bool ok = true;
    (void)((I == index ? (ok = ReadField(record, std::get<I>(fields), value, error), true) : false) || ...);
    return ok;
  }
}

}  // namespace detail

// Reads a record from its text into `out`, which keeps its values where the text has no member and is
// left as it was on failure. A flat object is read member by member without building the document, which
// makes many small records several times faster to read; any other text is parsed whole, with the same
// outcome.
template <Record T>
Status ReadRecordText(std::string_view text, T& out) {
  const auto& names = detail::FieldNames<T>();
  constexpr std::size_t count = std::tuple_size_v<decltype(T::JsonFields())>;
  T record = out;
  detail::FlatObjectReader reader(text);
  std::string_view name;
  Json value;
  std::string error;
  // Members usually come in declaration order, so the search starts after the last one found.
  std::size_t next = 0;
  while (reader.Next(name, value)) {
    for (std::size_t tried = 0; tried < count; ++tried) {
      auto index = (next + tried) % count;
      if (names[index] != name) continue;
      if (!detail::ReadFieldAt(record, index, value, error, std::make_index_sequence<count>())) return Error{error};
      next = index + 1;
      break;
    }
  }
  if (reader.Flat()) {
    out = std::move(record);
    return Status::Ok();
  }
  auto parsed = Parse(text);
  if (!parsed) return Error{parsed.error()};
  std::string documentError;
  if (!ReadRecord(*parsed, out, documentError)) return Error{documentError};
  return Status::Ok();
}

template <class V>
Json ToJson(const V& value) {
  return Codec<V>::Write(value);
}

// Reads a document into `out`, which keeps its values where the document has no member.
template <class V>
Status FromJson(const Json& json, V& out) {
  std::string error;
  if (!Codec<V>::Read(json, out, error)) return Error{error};
  return Status::Ok();
}

// Compact text, members in declaration order.
template <class V>
std::string Serialize(const V& value) {
  return ToJson(value).dump();
}

// A value from text: defaults where members are missing, an error when the text is malformed.
template <class V>
Result<V> Deserialize(std::string_view text, V defaults = V{}) {
  auto parsed = Parse(text);
  if (!parsed) return Error{parsed.error()};
  auto status = FromJson(*parsed, defaults);
  if (!status) return Error{status.error()};
  return defaults;
}

}  // namespace engine::json
