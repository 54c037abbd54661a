#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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
  std::vector<Entry> TakeAll();

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Runs work handed over from any thread on the main thread: each action in a later frame than the one
// it was queued in, once its delay has passed in scaled or unscaled time.
class PlixMainThreadRunner : public engine::Component {
 public:
  // Ignores a missing action. Safe from any thread.
  void AddMainThreadCallback(std::function<void()> action, float delaySeconds, bool useScaledTime);
  const std::shared_ptr<MainThreadQueue>& Queue() const { return queue_; }

 protected:
  void Update() override;

 private:
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
  std::vector<MainThreadQueue::Entry> callbacks_;
};

}  // namespace plix::platform
