#include "sdk/platform/plix_main_thread_runner.h"

#include <memory>

#include <fmt/format.h>

#include "engine/caught_error.h"
#include "engine/log.h"

namespace plix::platform {
namespace {

// Runs the action; false, with its error logged, when it throws.
bool RunLogged(const std::function<void()>& action) {
  auto error = engine::RunCatching(action);
  if (!error) return true;
  engine::Log::Info(fmt::format("[PLIX-PLATFORM] Error: {}, Stack Trace: {}\n{}", error->message, "", error->fullText));
  return false;
}

}  // namespace

engine::Routine WaitThen(std::function<bool()> condition, std::function<void()> action) {
  auto failed = std::make_shared<bool>(false);
  // Awaited as a named object: g++ 12 destroys an awaited temporary that owns a function twice.
  engine::WaitUntil wait{[condition = std::move(condition), failed] {
    try {
      return condition();
    } catch (const std::exception& error) {
      engine::Log::Error(std::string("DoAfter: the condition failed: ") + error.what());
    } catch (...) {
      engine::Log::Error("DoAfter: the condition failed");
    }
    *failed = true;
    return true;
  }};
  co_await wait;
  if (*failed || !action) co_return;
  action();
}

void MainThreadQueue::Add(std::function<void()> action, float delaySeconds, bool useScaledTime) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{std::move(action), delaySeconds, useScaledTime});
}

void MainThreadQueue::TakeAll(std::vector<Entry>& into) {
  std::lock_guard lock(mutex_);
  for (auto& entry : entries_) into.push_back(std::move(entry));
  entries_.clear();
}

void PlixMainThreadRunner::AddMainThreadCallback(std::function<void()> action, float delaySeconds, bool useScaledTime) {
  queue_->Add(std::move(action), delaySeconds, useScaledTime);
}

engine::Coroutine PlixMainThreadRunner::DoAfter(std::function<bool()> condition, std::function<void()> action) {
  return StartCoroutine(WaitThen(std::move(condition), std::move(action)));
}

void PlixMainThreadRunner::IsPaused(bool paused) {
  if (paused == _isPaused) return;
  _isPaused = paused;
  pauseStatusChanged_.Invoke(paused);
}

void PlixMainThreadRunner::Update() {
  kept_.clear();
  const float scaled = engine::Time::deltaTime();
  const float unscaled = engine::Time::unscaledDeltaTime();
  for (auto& callback : _callbackList) {
    callback.remainingDelay -= callback.useScaledTime ? scaled : unscaled;
    // A failed action stays, its delay spent, and runs again in the next frame.
    if (callback.remainingDelay > 0 || !RunLogged(callback.action)) kept_.push_back(std::move(callback));
  }
  _callbackList.swap(kept_);
  // Taken in only now, so that nothing queued in this frame runs before the next one.
  queue_->TakeAll(_callbackList);
}

void PlixMainThreadRunner::OnApplicationPause(bool paused) { IsPaused(paused); }

void PlixMainThreadRunner::OnApplicationFocus(bool focused) {
  // Focus says something new only when it agrees with the pause flag.
  if (focused == _isPaused) IsPaused(!focused);
}

void PlixMainThreadRunner::OnApplicationQuit() {
  IsPaused(true);
  applicationQuitting_.Invoke();
}

}  // namespace plix::platform
