#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace starlume::core {

// One action handed to the dispatcher, with the time it still has to wait.
class MainThreadCallback {
 public:
  MainThreadCallback(float delay, bool useScaledTime, std::function<void()> action)
      : _delay(delay), _useScaledTime(useScaledTime), _action(std::move(action)) {}

  // Counts this frame's time (scaled or real) off the delay; once none is left, runs the action and
  // answers true. An error of the action goes to the caller, and the entry stays due.
  bool Process();

 private:
  float _delay;
  bool _useScaledTime;
  std::function<void()> _action;
};

// The SDK's one way from any thread to the main thread: each action handed in runs on the main thread in
// a later frame than the one in which it arrived, once its delay has passed. An action that fails is
// logged and runs again in every following frame until it completes. Exactly one dispatcher drains;
// while none does, actions wait.
class MainThreadDispatcher : public engine::Component {
 public:
  // Ignores an empty callback. Safe from any thread.
  static void AddMainThreadCallback(std::function<void()> callback, float delay, bool useScaledTime);

  // Checks `condition` once per frame; on the first frame it holds, runs `callback` and ends. Main thread.
  engine::Coroutine DoAfter(std::function<bool()> condition, std::function<void()> callback);

  // Actions handed in that no drain has taken in yet.
  static std::size_t Arrived();
  // Actions taken in that wait for their delay (or to complete).
  std::size_t Waiting() const { return _callbackList.size(); }

  // Drops every action handed in and not yet taken in (tests).
  static void Reset();

 protected:
  void Update() override;

 private:
  std::vector<MainThreadCallback> _callbackList;
  // The entries that stay for a later frame; swapped with the list each frame, so neither is made again.
  std::vector<MainThreadCallback> kept_;
};

}  // namespace starlume::core
