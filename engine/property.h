#pragma once

#include <functional>
#include <memory>

#include "engine/object.h"

namespace engine {

// A value reached through a getter and a setter, tied to the lifetime of its owner: tweens and
// timed routines drive values of objects they know nothing else about (an image's fill, a group's
// alpha) through it, and stop touching them once the owner is gone.
template <class V>
struct Property {
  std::function<V()> get;
  std::function<void(V)> set;
  std::weak_ptr<const void> owner;
  bool owned = false;

  bool IsAlive() const { return get && set && (!owned || !owner.expired()); }

  template <class T>
  static Property Of(const Ref<T>& owner, std::function<V()> get, std::function<void(V)> set) {
    return Property{std::move(get), std::move(set), owner.weak(), true};
  }

  // The pair of methods of one name that an engine type uses for a property: `float fillAmount() const`
  // and `void fillAmount(float)`.
  template <class T>
  static Property Of(T* owner, V (T::*getter)() const, void (T::*setter)(V)) {
    return Of(
        Ref<T>(owner), [owner, getter] { return (owner->*getter)(); },
        [owner, setter](V value) { (owner->*setter)(value); });
  }
};

}  // namespace engine
