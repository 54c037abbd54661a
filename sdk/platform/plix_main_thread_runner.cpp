#include "sdk/platform/plix_main_thread_runner.h"

#include <exception>

#include "engine/log.h"

namespace plix::platform {

void MainThreadQueue::Add(std::function<void()> action, float delaySeconds, bool useScaledTime) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{std::move(action), delaySeconds, useScaledTime});
}

std::vector<MainThreadQueue::Entry> MainThreadQueue::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<Entry> taken;
  taken.swap(entries_);
  return taken;
}

void PlixMainThreadRunner::AddMainThreadCallback(std::function<void()> action, float delaySeconds, bool useScaledTime) {
  queue_->Add(std::move(action), delaySeconds, useScaledTime);
}

void PlixMainThreadRunner::Update() {
  auto due = std::move(callbacks_);
  callbacks_.clear();
  for (auto& entry : due) {
    entry.remainingDelay -= entry.useScaledTime ? engine::Time::deltaTime() : engine::Time::unscaledDeltaTime();
    if (entry.remainingDelay > 0) {
      callbacks_.push_back(std::move(entry));
      continue;
    }
    try {
      entry.action();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("PlixMainThreadRunner: a queued action failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("PlixMainThreadRunner: a queued action failed");
    }
  }
  // Moved in only now, so that nothing queued in this frame runs before the next one.
  for (auto& entry : queue_->TakeAll()) callbacks_.push_back(std::move(entry));
}

}  // namespace plix::platform
