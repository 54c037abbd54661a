#pragma once

#include "engine/event.h"

namespace engine::ui {

// The UI toolkit's listener list (button clicks, value changes): listeners run in the order they were
// added.
template <class... Args>
class ControlEvent {
 public:
  EventToken AddListener(std::function<void(Args...)> listener) { return event_.Subscribe(std::move(listener)); }
  EventToken AddListener(const void* owner, std::string key, std::function<void(Args...)> listener) {
    return event_.Subscribe(owner, std::move(key), std::move(listener));
  }
  bool RemoveListener(EventToken token) { return event_.Unsubscribe(token); }
  bool RemoveListener(const void* owner, std::string_view key) { return event_.Unsubscribe(owner, key); }
  void RemoveAllListeners() { event_.Clear(); }
  std::size_t GetListenerCount() const { return event_.Count(); }
  void Invoke(Args... args) const { event_.Invoke(args...); }

 private:
  Event<Args...> event_;
};

}  // namespace engine::ui
