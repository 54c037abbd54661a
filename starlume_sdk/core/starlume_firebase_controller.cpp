/*
 * Reports itself initialized once the publisher SDK's analytics module has started. Init hands the
 * module to a wait whose completion sets the flag and raises the event. Flag, event and wait share
 * one process-wide state.
 */
#include "starlume_sdk/core/starlume_firebase_controller.h"

#include "engine/process_instance.h"
#include "starlume_sdk/core/init_state.h"
#include "starlume_sdk/core/module_start_wait.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::core {
namespace {

struct State {
  InitState init;
  ModuleStartWait analyticsStart;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// The flag is set first, so handlers of the event already see the controller as initialized.
void Complete() {
  auto state = StateInstance::Get();
  state->init.IsInitialized(true);
  state->init.Initialized().Invoke();
}

}  // namespace

engine::Event<>& StarlumeFirebaseController::Initialized() { return StateInstance::Get()->init.Initialized(); }

void StarlumeFirebaseController::SubscribeToInit(std::function<void()> action) {
  StateInstance::Get()->init.SubscribeToInit(std::move(action));
}

bool StarlumeFirebaseController::IsInitialized() const { return StateInstance::Get()->init.IsInitialized(); }

void StarlumeFirebaseController::Init() {
  auto module = PlixAnalyticsModule();
  if (!module) {
    SLLogger::Log("StarlumeFirebaseController", "The publisher SDK has no analytics module to wait for");
    // Without a module the controller stays uninitialized, and actions given to SubscribeToInit
    // keep waiting.
    return;
  }
  StateInstance::Get()->analyticsStart.Start(module, &Complete);
}

void StarlumeFirebaseController::Dispose() {
  auto state = StateInstance::Get();
  // Cancelled before the flag is cleared, so a pending wait cannot set it again.
  state->analyticsStart.Cancel();
  state->init.IsInitialized(false);
}

void StarlumeFirebaseController::Reset() {
  // Complete looks the state up when it runs, so a wait left pending would mark the fresh state as
  // initialized.
  StateInstance::Get()->analyticsStart.Cancel();
  StateInstance::Reset();
}

}  // namespace starlume::core
