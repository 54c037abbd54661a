#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <thrift/protocol/TProtocol.h>

namespace backend::runtime {

// How one service's structs read in text: the prefix the generator puts before argument and result
// struct names ("Kelto_login_pargs" reads "login_args"), and the names of enum field values.
struct StructNaming {
  std::string_view servicePrefix;
  // The name of `value` when field `field` of struct `structName` is an enum and the value has a
  // name; null otherwise (the number is written).
  const char* (*enumName)(std::string_view structName, std::string_view field, std::int32_t value) = nullptr;
};

// Both forms walk a struct through its generated writer, which visits exactly the set fields in id
// order; they therefore agree with what the struct would put on the wire.
using StructWriter = void (*)(const void* object, apache::thrift::protocol::TProtocol* walker);

// "Name(Prop: value, Prop: value)": the set fields in id order, each labelled with its property name
// (the field's name with a capital first letter); texts as they are, numbers in decimal, bools as
// "True" or "False", enum values by name, nested structs by their own form, maps and lists by "<map>"
// and "<list>".
std::string StructText(const void* object, StructWriter write, const StructNaming& naming);

// 157, then hash × 397 + the field's hash for each set field in id order, in wrapping 32-bit
// arithmetic. A nested struct adds its own hash; a map or list adds a hash over its elements in order.
std::int32_t StructHash(const void* object, StructWriter write);

// The generated name of an enum value, or null when the value names none.
inline const char* EnumValueName(const std::map<int, const char*>& names, std::int32_t value) {
  auto it = names.find(value);
  return it == names.end() ? nullptr : it->second;
}

// The name of an enum value, or its number when it names none.
std::string EnumValueText(const std::map<int, const char*>& names, std::int32_t value);

// HTTPS on `host` with the path "/rpc", the one path of both services.
std::string RpcEndpoint(std::string_view host);

template <class T>
std::string TextOf(const T& value, const StructNaming& naming) {
  return StructText(
      &value, [](const void* o, apache::thrift::protocol::TProtocol* p) { static_cast<const T*>(o)->write(p); },
      naming);
}

// The presence-aware hash that agrees with the generated presence-aware `operator==`.
template <class T>
std::int32_t GetHashCode(const T& value) {
  return StructHash(&value,
                    [](const void* o, apache::thrift::protocol::TProtocol* p) { static_cast<const T*>(o)->write(p); });
}

// For hashed containers of wire structs.
struct StructHasher {
  template <class T>
  std::size_t operator()(const T& value) const {
    return static_cast<std::uint32_t>(GetHashCode(value));
  }
};

}  // namespace backend::runtime
