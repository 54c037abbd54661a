#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/json.h"

namespace game {

// Asks the game's save system for a rate-limited save (nothing when there is none).
void RequestSave();

template <class T>
struct IsList : std::false_type {};
template <class V>
struct IsList<std::vector<V>> : std::true_type {};

// A saved value: every accepted change asks for a rate-limited save and then raises OnValueChanged.
// A list's contents may be changed in place through Value(); that asks for no save and is written by
// the next one.
template <class T>
class StoredValue {
 public:
  StoredValue() = default;
  explicit StoredValue(T initial) : value_(std::move(initial)) {}
  // Copies carry the value, not the listeners.
  StoredValue(const StoredValue& other) : value_(other.value_) {}
  StoredValue& operator=(const StoredValue& other) {
    value_ = other.value_;
    return *this;
  }

  const T& Value() const { return value_; }
  T& Value() requires IsList<T>::value { return value_; }
  void Value(T next) {
    if (next == value_) return;
    value_ = std::move(next);
    RequestSave();
    OnValueChanged.Invoke(value_);
  }

  engine::Event<T> OnValueChanged;

 private:
  T value_{};
};

}  // namespace game

namespace engine::json {

// Stored as {"Value": value}; reading a value goes through the setter, as the save format expects.
template <class T>
struct Codec<game::StoredValue<T>> {
  static Json Write(const game::StoredValue<T>& stored) { return Json{{"Value", Codec<T>::Write(stored.Value())}}; }
  static bool Read(const Json& j, game::StoredValue<T>& out, std::string& error) {
    if (!j.is_object()) {
      error = "expected an object";
      return false;
    }
    auto it = j.find("Value");
    if (it == j.end()) return true;
    T value{};
    if (!Codec<T>::Read(*it, value, error)) {
      error = "member 'Value': " + error;
      return false;
    }
    out.Value(std::move(value));
    return true;
  }
};

}  // namespace engine::json
