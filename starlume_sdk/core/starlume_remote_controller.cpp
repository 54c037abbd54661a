/*
 * Reaches readiness through two waits in a row: Init subscribes to the analytics controller,
 * WaitForABTesting then starts the wait on the A/B module, and Complete raises the events. All of
 * it works on one process-wide State, looked up anew at each call, so instances hold nothing
 * themselves. IsStarlumeActive stands apart from that chain and asks the remote configuration
 * directly.
 */
#include "starlume_sdk/core/starlume_remote_controller.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/process_instance.h"
#include "platform/app_analytics/remote_config.h"
#include "starlume_sdk/core/init_state.h"
#include "starlume_sdk/core/module_start_wait.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_firebase_controller.h"

namespace starlume::core {
namespace {

constexpr const char* kTag = "StarlumeRemoteController";

struct State {
  engine::Event<> remoteValuesActivated;
  InitState init;
  ModuleStartWait abTestingStart;
  std::atomic<bool> isDisposed{false};
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// The flag goes up before either event, so a handler that asks IsInitialized already gets true.
// RemoteValuesActivated comes ahead of Initialized.
void Complete() {
  auto state = StateInstance::Get();
  state->init.IsInitialized(true);
  state->remoteValuesActivated.Invoke();
  state->init.Initialized().Invoke();
}

void WaitForABTesting() {
  auto module = PlixABTestingModule();
  // Without a module Complete is not called from here, so the controller stays uninitialised.
  if (!module) {
    SLLogger::Log(kTag, "The publisher SDK has no A/B testing module to wait for");
    return;
  }
  StateInstance::Get()->abTestingStart.Start(module, &Complete);
}

}  // namespace

engine::Event<>& StarlumeRemoteController::RemoteValuesActivated() {
  return StateInstance::Get()->remoteValuesActivated;
}

engine::Event<>& StarlumeRemoteController::Initialized() { return StateInstance::Get()->init.Initialized(); }

void StarlumeRemoteController::SubscribeToInit(std::function<void()> action) {
  StateInstance::Get()->init.SubscribeToInit(std::move(action));
}

bool StarlumeRemoteController::IsStarlumeActive() {
  using standin::app_analytics::ValueSource;
  auto value = standin::app_analytics::RemoteConfig::Get()->GetValue(StarlumeActiveKey);
  // A static value means the configuration has nothing for the key, which is told apart from a
  // stored false only in the log.
  if (value.Source() == ValueSource::StaticValue) {
    SLLogger::Log(kTag, fmt::format("{} has neither a fetched value nor a default: False", StarlumeActiveKey));
    return false;
  }
  auto active = value.BooleanValue();
  if (!active) {
    SLLogger::LogWarning(
        kTag, fmt::format("{} is not a boolean, reading it as False: {}", StarlumeActiveKey, active.error()));
    return false;
  }
  SLLogger::Log(kTag, fmt::format("{}:{} from the {}", StarlumeActiveKey, engine::invariant::ToString(*active),
                                  value.Source() == ValueSource::RemoteValue ? "fetched remote values" : "defaults"));
  return *active;
}

bool StarlumeRemoteController::IsDisposed() { return StateInstance::Get()->isDisposed.load(); }

bool StarlumeRemoteController::IsInitialized() const { return StateInstance::Get()->init.IsInitialized(); }

void StarlumeRemoteController::Init() { StarlumeFirebaseController::SubscribeToInit(&WaitForABTesting); }

void StarlumeRemoteController::Dispose() {
  auto state = StateInstance::Get();
  state->abTestingStart.Cancel();
  state->init.IsInitialized(false);
  state->isDisposed.store(true);
}

// The old wait is cancelled before the swap because Complete looks the state up when it runs, and
// a leftover wait could mark the fresh state as initialised.
void StarlumeRemoteController::Reset() {
  StateInstance::Get()->abTestingStart.Cancel();
  StateInstance::Reset();
}

}  // namespace starlume::core
