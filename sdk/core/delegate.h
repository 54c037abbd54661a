#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/event.h"

namespace plix::core {

template <class Signature>
class Delegate;

// A callback that also knows which target and method it stands for, so that a list can remove it
// again by an equal delegate: one made from the same target and method name, or a copy of the same
// delegate. A delegate made from a bare callable is equal only to its own copies.
template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;
  using Event = engine::Event<Args...>;

  Delegate() = default;
  Delegate(std::nullptr_t) {}

  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Delegate> && std::is_invocable_r_v<R, F&, Args...>)
      Delegate(F&& function)
      : function_(std::forward<F>(function)), identity_(std::make_shared<char>()) {}

  Delegate(const void* target, std::string method, Function function)
      : function_(std::move(function)), target_(target), method_(std::move(method)) {}

  // Names a target and method without a body: what a caller passes to remove its callback.
  Delegate(const void* target, std::string method) : target_(target), method_(std::move(method)) {}

  R operator()(Args... args) const {
    if constexpr (std::is_void_v<R>) {
      if (function_) function_(args...);
    } else {
      return function_ ? function_(args...) : R{};
    }
  }

  explicit operator bool() const { return static_cast<bool>(function_); }

  const void* Target() const { return target_ ? target_ : identity_.get(); }
  const std::string& Method() const { return method_; }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.Target() == b.Target() && a.Target() != nullptr && a.method_ == b.method_;
  }

 private:
  Function function_;
  const void* target_ = nullptr;
  std::string method_;
  std::shared_ptr<char> identity_;
};

// Adds the delegate to an event (an empty delegate adds nothing).
template <class... Args>
engine::EventToken Add(engine::Event<Args...>& event, const Delegate<void(Args...)>& delegate) {
  if (!delegate) return {};
  // The handler holds the delegate, so its identity stays unique while it is subscribed.
  return event.Subscribe(delegate.Target(), delegate.Method(), [delegate](Args... args) { delegate(args...); });
}

// Removes the most recently added entry equal to the delegate; false when there was none.
template <class... Args>
bool Remove(engine::Event<Args...>& event, const Delegate<void(Args...)>& delegate) {
  if (!delegate.Target()) return false;
  return event.Unsubscribe(delegate.Target(), delegate.Method());
}

}  // namespace plix::core
