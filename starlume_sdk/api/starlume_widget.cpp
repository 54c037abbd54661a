/*
 * Applies the game's banner calls to the movable parts of the scene and passes its top-side widget
 * switches on as an event. Banner calls become a closure over the parts, which runs at once or
 * waits in the shared state until the SDK controller initialises. Top-side switches take a
 * separate path: they depend on the platform client and are never held.
 */
#include "starlume_sdk/api/starlume_widget.h"

#include <functional>
#include <vector>

#include "backend/sl/wavro_platform_client.h"
#include "engine/object.h"
#include "engine/process_instance.h"
#include "starlume_sdk/api/i_movable_for_banner.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::api {
namespace {

using core::SLLogger;

struct State {
  bool used = false;
  // The SDK controller has initialised once; from then on banner calls act at once.
  bool initialized = false;
  std::vector<IMovableForBanner*> _movableForBanners;
  // The one banner call being held; empty when none was made before initialisation.
  std::function<void()> _action;
  engine::Event<bool> changeTopSideWidgetStatus;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

void OnStarlumeInitialized() {
  auto state = StateInstance::Get();
  state->initialized = true;
  if (state->_action) state->_action();
}

State& FirstUse() {
  auto state = StateInstance::Get();
  if (!state->used) {
    state->used = true;
    state->_movableForBanners = core::Extensions::GetAllSceneObjectsOfType<IMovableForBanner>();
    // The callback holds the state weakly, so the subscription does not keep a replaced state
    // alive.
    core::StarlumeController::SubscribeToInit([weak = std::weak_ptr<State>(state)] {
      // A state that tests replaced meanwhile hears nothing.
      if (weak.lock() == StateInstance::Get()) OnStarlumeInitialized();
    });
  }
  return *state;
}

// Calls on the parts still alive.
std::function<void()> OnEveryPart(std::function<void(IMovableForBanner&)> call) {
  std::vector<engine::Ref<engine::Component>> parts;
  for (auto* part : FirstUse()._movableForBanners) parts.emplace_back(dynamic_cast<engine::Component*>(part));
  return [parts = std::move(parts), call = std::move(call)] {
    for (const auto& part : parts) {
      // The reference gives back the component, so the interface has to be cast out of it again
      // for each call.
      if (auto* component = part.Get()) call(*dynamic_cast<IMovableForBanner*>(component));
    }
  };
}

void ActOrHold(std::function<void()> action, const char* heldLine) {
  auto& state = FirstUse();
  if (state.initialized) {
    action();
    return;
  }
  // There is a single slot, so the last call wins: AdjustHeightForBanner(50) followed by
  // ResetStarlumeUI() before initialisation runs only the reset.
  state._action = std::move(action);
  SLLogger::Log(heldLine);
}

void ChangeTopSide(bool on) {
  if (!backend::sl::WavroPlatformClient::Initialized()) {
    SLLogger::Log("StarlumeWidget", "Wavro Platform not initialized yet.");
    return;
  }
  StateInstance::Get()->changeTopSideWidgetStatus.Invoke(on);
}

}  // namespace

engine::Event<bool>& StarlumeWidget::ChangeTopSideWidgetStatus() {
  return StateInstance::Get()->changeTopSideWidgetStatus;
}

void StarlumeWidget::AdjustHeightForBanner(float bannerHeight) {
  ActOrHold(OnEveryPart([bannerHeight](IMovableForBanner& part) { part.AdjustPosition(bannerHeight); }),
            "Starlume not initialized yet, holding AdjustHeightForBanner to run after initialization");
}

void StarlumeWidget::ResetStarlumeUI() {
  ActOrHold(OnEveryPart([](IMovableForBanner& part) { part.ResetPosition(); }),
            "Starlume not initialized yet, holding ResetStarlumeUI to run after initialization");
}

void StarlumeWidget::EnableTopSideWidget() { ChangeTopSide(true); }

void StarlumeWidget::DisableTopSideWidget() { ChangeTopSide(false); }

// The fresh state starts with used false, so the next banner call collects the parts and
// subscribes again.
void StarlumeWidget::Reset() { StateInstance::Reset(); }

}  // namespace starlume::api
