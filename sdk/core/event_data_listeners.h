#pragma once

#include <cstddef>

#include "sdk/core/delegate.h"
#include "sdk/core/module_types.h"

namespace plix::core {

// The listener list of one event kind on the SDK's text-array buses (game events, ad-provider events).
template <class Derived>
class EventDataListeners {
 public:
  using Listener = Delegate<void(const EventData& eventData)>;

  // Calls every listener in subscription order with the very same array. A listener that throws
  // stops the remaining ones; the error reaches the caller.
  void Dispatch(const EventData& eventData) const {
    if (gameEventListeners.HasSubscribers()) gameEventListeners.Invoke(eventData);
  }

  Derived& operator+=(const Listener& listener) {
    Add(gameEventListeners, listener);
    return static_cast<Derived&>(*this);
  }

  // Removes the last entry equal to `listener`; nothing when there is none.
  Derived& operator-=(const Listener& listener) {
    Remove(gameEventListeners, listener);
    return static_cast<Derived&>(*this);
  }

  std::size_t Count() const { return gameEventListeners.Count(); }

 private:
  typename Listener::Event gameEventListeners;
};

}  // namespace plix::core
