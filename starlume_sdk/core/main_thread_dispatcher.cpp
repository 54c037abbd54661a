#include "starlume_sdk/core/main_thread_dispatcher.h"

#include <memory>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "engine/caught_error.h"
#include "engine/world.h"
#include "sdk/platform/plix_main_thread_runner.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::core {
namespace {

// The class-wide list of entries handed in from any thread, waiting for the next drain.
struct AddBuffer {
  std::mutex mutex;
  std::vector<MainThreadCallback> _addBuffer;
};

// Every thread hands in through here, so it takes one lock and no more. Never destroyed: worker threads
// may still hand in while the process ends.
AddBuffer& TheAddBuffer() {
  static auto* buffer = new AddBuffer;
  return *buffer;
}

// Processes the entry; false, with its error logged, when the action throws.
bool ProcessLogged(MainThreadCallback& callback, bool& done) {
  auto error = engine::RunCatching([&callback, &done] { done = callback.Process(); });
  if (!error) return true;
  SLLogger::LogError(fmt::format("[STARLUME-ERROR] {}, Stack Trace: {}\n{}", error->message, "", error->fullText));
  return false;
}

}  // namespace

bool MainThreadCallback::Process() {
  _delay -= _useScaledTime ? engine::Time::deltaTime() : engine::Time::unscaledDeltaTime();
  if (_delay > 0) return false;
  _action();
  return true;
}

void MainThreadDispatcher::AddMainThreadCallback(std::function<void()> callback, float delay, bool useScaledTime) {
  if (!callback) return;
  auto& buffer = TheAddBuffer();
  std::lock_guard lock(buffer.mutex);
  buffer._addBuffer.emplace_back(delay, useScaledTime, std::move(callback));
}

engine::Coroutine MainThreadDispatcher::DoAfter(std::function<bool()> condition, std::function<void()> callback) {
  return StartCoroutine(plix::platform::WaitThen(std::move(condition), std::move(callback)));
}

std::size_t MainThreadDispatcher::Arrived() {
  auto& buffer = TheAddBuffer();
  std::lock_guard lock(buffer.mutex);
  return buffer._addBuffer.size();
}

void MainThreadDispatcher::Reset() {
  auto& buffer = TheAddBuffer();
  std::lock_guard lock(buffer.mutex);
  buffer._addBuffer.clear();
}

void MainThreadDispatcher::Update() {
  kept_.clear();
  for (auto& callback : _callbackList) {
    bool done = false;
    // An entry whose action failed stays, its delay spent, and runs again in the next frame.
    if (!ProcessLogged(callback, done) || !done) kept_.push_back(std::move(callback));
  }
  _callbackList.swap(kept_);
  // Taken in only now, so that nothing handed in during this frame runs before the next one.
  auto& buffer = TheAddBuffer();
  std::lock_guard lock(buffer.mutex);
  for (auto& callback : buffer._addBuffer) _callbackList.push_back(std::move(callback));
  buffer._addBuffer.clear();
}

}  // namespace starlume::core
