#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/event.h"
#include "engine/world.h"

namespace plix::platform {

// A runner's add-buffer. Any thread may keep it and queue on it, also after its runner is gone (the
// action is then never run).
class MainThreadQueue {
 public:
  struct Entry {
    std::function<void()> action;
    float remainingDelay = 0;
    bool useScaledTime = false;
  };

  void Add(std::function<void()> action, float delaySeconds, bool useScaledTime);
  // Appends every queued entry to `into`, oldest first, and empties the buffer.
  void TakeAll(std::vector<Entry>& into);

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Checks `condition` once per frame from the next frame on; on the first frame it holds, runs `action`
// (when given) and ends. A condition that fails is logged and ends the routine.
engine::Routine WaitThen(std::function<bool()> condition, std::function<void()> action);

using PauseStatusChangeCallback = std::function<void(bool isPaused)>;
using AppQuitCallback = std::function<void()>;

// Runs work handed over from any thread on the main thread: each action in a later frame than the one
// it was queued in, once its delay has passed in scaled or unscaled time. An action that fails is
// logged and runs again in the next frame, until it completes. It also reports the application's
// pause state and its quitting.
class PlixMainThreadRunner : public engine::Component {
 public:
  // Ignores a missing action. Safe from any thread.
  void AddMainThreadCallback(std::function<void()> action, float delaySeconds, bool useScaledTime);
  const std::shared_ptr<MainThreadQueue>& Queue() const { return queue_; }

  // Checks `condition` once per frame from the next frame on; on the first frame it holds, runs
  // `action` (when given) and ends. An error in either ends the routine. Main thread.
  engine::Coroutine DoAfter(std::function<bool()> condition, std::function<void()> action);

  bool IsPaused() const { return _isPaused; }
  // Raises `PauseStatusChanged` when the value is new.
  void IsPaused(bool paused);

  // Subscribing and unsubscribing are safe from any thread; both are raised on the main thread.
  engine::Event<bool>& PauseStatusChanged() { return pauseStatusChanged_; }
  engine::Event<>& ApplicationQuitting() { return applicationQuitting_; }

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
  std::vector<MainThreadQueue::Entry> _callbackList;
  // The callbacks that stay for a later frame; swapped with the list each frame, so neither is made
  // again.
  std::vector<MainThreadQueue::Entry> kept_;
  bool _isPaused = false;
  engine::Event<bool> pauseStatusChanged_;
  engine::Event<> applicationQuitting_;
};

}  // namespace plix::platform
