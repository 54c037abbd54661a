/*
 * Helpers for scenes, balance text, timestamps and timed waits. `StartTimeOut` puts its arguments
 * in a shared `TimedWait`, whose `Check` either runs the action or queues the next check with the
 * main-thread dispatcher.
 */
#include "starlume_sdk/core/extensions.h"

#include "engine/invariant.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"

namespace starlume::core {
namespace {

// One `StartTimeOut`: its attempts so far, kept alive by the dispatcher entry of its next check.
struct TimedWait : std::enable_shared_from_this<TimedWait> {
  int maxAttempts = 0;
  float delaySeconds = 0;
  std::function<bool()> condition;
  std::function<void()> action;
  int attempts = 0;

  void Check() {
    // `attempts` counts the checks after the first, so a limit of 3 allows four: with 0, 1, 2 and
    // 3. A limit of 0 runs the action right after the first check.
    if (condition() || attempts >= maxAttempts) {
      action();
      return;
    }
    MainThreadDispatcher::AddMainThreadCallback(
        [self = shared_from_this()] {
          ++self->attempts;
          self->Check();
        },
        delaySeconds, false);
  }
};

}  // namespace

std::vector<engine::GameObject*> Extensions::GetKeptAcrossScenesObjects() {
  auto& world = engine::World::Get();
  return world.RootObjects(world.KeptSceneHandle());
}

std::string Extensions::ZeroIfEmptyOrNull(const std::optional<std::string>& joqBalanceString) {
  if (!joqBalanceString) return "0";
  auto balance = engine::invariant::ParseDouble(*joqBalanceString);
  // Unreadable text, zero and negative numbers all give "0"; "12.50" comes back as written, not
  // reformatted.
  return balance && *balance > 0 ? *joqBalanceString : "0";
}

engine::UtcTime Extensions::ToDateTime(std::int64_t timestamp) { return engine::FromUnixMilliseconds(timestamp); }

void Extensions::StartTimeOut(int maxAttempCount, int delayBetweenEachAttempt, std::function<bool()> condition,
                              std::function<void()> action) {
  auto wait = std::make_shared<TimedWait>();
  wait->maxAttempts = maxAttempCount;
  // Divided as floats: 1500 ms must become 1.5 s, not 1.
  wait->delaySeconds = static_cast<float>(delayBetweenEachAttempt) / 1000.0f;
  wait->condition = std::move(condition);
  wait->action = std::move(action);
  wait->Check();
}

}  // namespace starlume::core
