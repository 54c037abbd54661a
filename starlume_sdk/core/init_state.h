#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "engine/event.h"

namespace starlume::core {

// A class-wide "initialised" flag with the event that announces it; what subscribes once the flag is set
// runs at once.
class InitState {
 public:
  engine::Event<>& Initialized() { return initialized_; }
  bool IsInitialized() const { return isInitialized_.load(); }
  void IsInitialized(bool initialized) { isInitialized_.store(initialized); }

  // Runs `action` at once when initialised, otherwise adds it to `Initialized`.
  void SubscribeToInit(std::function<void()> action) {
    if (IsInitialized()) {
      action();
    } else {
      initialized_.Subscribe(std::move(action));
    }
  }

  // Clears the flag and every subscriber (tests).
  void Reset() {
    isInitialized_.store(false);
    initialized_.Clear();
  }

 private:
  engine::Event<> initialized_;
  std::atomic<bool> isInitialized_{false};
};

}  // namespace starlume::core
