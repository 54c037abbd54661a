#include "starlume_sdk/core/starlume_firebase_controller.h"

#include "starlume_sdk/core/init_state.h"
#include "starlume_sdk/core/module_start_wait.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::core {
namespace {

struct State {
  InitState init;
  ModuleStartWait analyticsStart;
};

State& TheState() {
  static auto* state = new State;
  return *state;
}

void Complete() {
  auto& state = TheState();
  state.init.IsInitialized(true);
  state.init.Initialized().Invoke();
}

}  // namespace

engine::Event<>& StarlumeFirebaseController::Initialized() { return TheState().init.Initialized(); }

void StarlumeFirebaseController::SubscribeToInit(std::function<void()> action) {
  TheState().init.SubscribeToInit(std::move(action));
}

bool StarlumeFirebaseController::IsInitialized() const { return TheState().init.IsInitialized(); }

void StarlumeFirebaseController::Init() {
  auto module = PlixAnalyticsModule();
  if (!module) {
    SLLogger::Log("StarlumeFirebaseController", "The publisher SDK has no analytics module to wait for");
    return;
  }
  TheState().analyticsStart.Start(module, &Complete);
}

void StarlumeFirebaseController::Dispose() {
  auto& state = TheState();
  state.analyticsStart.Cancel();
  state.init.IsInitialized(false);
}

void StarlumeFirebaseController::Reset() {
  auto& state = TheState();
  state.analyticsStart.Cancel();
  state.init.Reset();
}

}  // namespace starlume::core
