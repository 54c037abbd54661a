/*
 * Turns raw pointer and touch input into game events, along two separate paths. InputSystem takes
 * UI pointer events, reports touch, drag and release, and compares the press and release points to
 * recognise a swipe. CustomInputSystem builds an action asset from a JSON description, forwards
 * its touch callbacks to its own events and polls the hold action. TouchInputs_Actions owns that
 * asset, while TouchesActions is a thin view that reads the map and actions through the wrapper.
 * The asset must be created in Awake before OnEnable can switch it on; if that fails, touch input
 * stays off.
 */
#include "game/input/input_system.h"

#include <cmath>

#include "engine/log.h"
#include "game/level/game_c.h"

namespace game {

// --- pointer ---

InputSystem* InputSystem::Instance() { return Holder::Get(); }

void InputSystem::Awake() { Holder::Claim(this); }

void InputSystem::Start() {
  if (auto* controller = GameC::Instance()) _mainCamera = controller->MainCamera();
}

engine::Vector3 InputSystem::ToWorld(engine::Vector2 screen) const {
  // Without a camera the screen coordinates stand in for world ones, and swipes can still be told
  // apart because only the difference between two points counts.
  if (!_mainCamera) return {screen.x, screen.y, 0};
  // The near plane supplies the depth. With a perspective camera a depth of zero would map every
  // screen point to the camera's own position, and no swipe would ever be seen.
  return _mainCamera->ScreenToWorldPoint({screen.x, screen.y, _mainCamera->nearClipPlane});
}

void InputSystem::OnPointerDown(const engine::ui::PointerEventData& data) {
  OnTouch.Invoke();
  _startTouchPosition = ToWorld(data.position);
}

void InputSystem::OnPointerUp(const engine::ui::PointerEventData& data) {
  // Listeners hear of the release before any swipe, so a swipe handler can count on the release
  // having been dealt with.
  OnRelease.Invoke();
  _endTouchPosition = ToWorld(data.position);
  if (auto swipe = Classify(_startTouchPosition, _endTouchPosition)) OnSwipe.Invoke(*swipe);
}

void InputSystem::OnDrag(const engine::ui::PointerEventData& data) { OnDragAction.Invoke(data.delta); }

// The longer axis decides: a move of (3, 1) is Right and (1, -3) is Down. A tap without movement
// and an exact diagonal such as (2, 2) have no longer axis and give nothing.
std::optional<SwipeDirection> InputSystem::Classify(engine::Vector3 start, engine::Vector3 end) {
  auto d = end - start;
  float a = std::abs(d.x);
  float b = std::abs(d.y);
  if (d.x > 0 && a > b) return SwipeDirection::Right;
  if (d.x < 0 && a > b) return SwipeDirection::Left;
  if (d.y > 0 && a < b) return SwipeDirection::Up;
  if (d.y < 0 && a < b) return SwipeDirection::Down;
  return std::nullopt;
}

// --- touch actions ---

const std::string_view TouchInputs_Actions::EmbeddedDescription = R"json({
  "name": "TouchInputs",
  "maps": [
    {
      "name": "Touches",
      "id": "8f3c2a4e-5b1d-4c7a-9e26-1d0b7f9a4c31",
      "actions": [
        {"name": "OnTouch", "type": "Button", "id": "2b6e9d14-7a3f-4e85-b0c2-6f1a8d3e5b70",
         "expectedControlType": "Button", "processors": "", "interactions": ""},
        {"name": "OnRelease", "type": "Button", "id": "c4a1f7e2-93d6-4b08-8e5a-0d2c6b9f1a47",
         "expectedControlType": "Button", "processors": "", "interactions": ""},
        {"name": "OnHold", "type": "Button", "id": "5e0d3b8a-1c72-4f96-a4e1-9b7c2d6f0e13",
         "expectedControlType": "Button", "processors": "", "interactions": ""}
      ],
      "bindings": [
        {"name": "", "id": "a9f2c6d1-4e3b-4a70-8d15-7c0e2b9f6a84", "path": "<Touchscreen>/press",
         "interactions": "Press(pressPoint=0.1)", "processors": "", "groups": "Touches", "action": "OnTouch",
         "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "3d7b1e9f-6c2a-4f58-b0e4-2a9d5c8f1b36", "path": "<Mouse>/leftButton",
         "interactions": "Press(pressPoint=0.1,behavior=1)", "processors": "", "groups": "", "action": "OnRelease",
         "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "e1c8a5f3-0b9d-4e27-9a6c-4f3b7d2e8c05", "path": "<Touchscreen>/press",
         "interactions": "Press(behavior=2)", "processors": "", "groups": "", "action": "OnHold",
         "isComposite": false, "isPartOfComposite": false}
      ]
    }
  ],
  "controlSchemes": []
})json";

// Succeeds only when the map and all three actions are found, so whoever holds a fresh result can
// use the actions without null checks. On an error the half-built object is freed with its
// unique_ptr.
engine::Result<std::unique_ptr<TouchInputs_Actions>> TouchInputs_Actions::Create(std::string_view description) {
  auto asset = engine::InputActionAsset::FromJson(description);
  if (!asset) return engine::Error{"TouchInputs: " + asset.error()};
  // Plain new is used here inside the class's own member function; the unique_ptr takes ownership
  // at once, so the early returns below leak nothing.
  std::unique_ptr<TouchInputs_Actions> actions(new TouchInputs_Actions());
  actions->asset_ = *asset;
  actions->m_Touches = actions->asset_->FindActionMap("Touches");
  if (!actions->m_Touches) return engine::Error{"TouchInputs: the map 'Touches' is missing"};
  for (auto [name, slot] :
       {std::pair{"OnTouch", &actions->m_Touches_OnTouch}, std::pair{"OnRelease", &actions->m_Touches_OnRelease},
        std::pair{"OnHold", &actions->m_Touches_OnHold}}) {
    *slot = actions->m_Touches->FindAction(name);
    if (!*slot) return engine::Error{std::string("TouchInputs: the action 'Touches/") + name + "' is missing"};
  }
  return actions;
}

// The map and action pointers come from the asset, so they are cleared along with it. Afterwards
// the accessors return null, and Enable and Disable on the view do nothing.
void TouchInputs_Actions::Dispose() {
  if (asset_) asset_->Disable();
  asset_.reset();
  m_Touches = nullptr;
  m_Touches_OnTouch = m_Touches_OnRelease = m_Touches_OnHold = nullptr;
}

engine::InputAction* TouchesActions::OnTouch() const { return wrapper_->m_Touches_OnTouch; }
engine::InputAction* TouchesActions::OnRelease() const { return wrapper_->m_Touches_OnRelease; }
engine::InputAction* TouchesActions::OnHold() const { return wrapper_->m_Touches_OnHold; }
engine::InputActionMap* TouchesActions::Get() const { return wrapper_->m_Touches; }

void TouchesActions::Enable() const {
  if (Get()) Get()->Enable();
}

void TouchesActions::Disable() const {
  if (Get()) Get()->Disable();
}

bool TouchesActions::enabled() const { return Get() && Get()->enabled(); }

namespace {

using Handler = void (ITouchesActions::*)(const engine::InputActionCallbackContext&);

// Adds or removes one handler for all three phases of an action; the handler has to look at the
// context to tell them apart. The listener and the name "touches" form the key by which the
// removal finds what was added.
void Hook(engine::InputAction* action, ITouchesActions* listener, Handler handler, bool add) {
  if (!action || !listener) return;
  for (auto* callback : {&action->started, &action->performed, &action->canceled}) {
    if (add) {
      callback->Subscribe(listener, "touches", [listener, handler](const engine::InputActionCallbackContext& c) {
        (listener->*handler)(c);
      });
    } else {
      callback->Unsubscribe(listener, "touches");
    }
  }
}

}  // namespace

// The first pass detaches the current listener and the second attaches the new one, so setting the
// same listener twice does not make it hear events twice. Passing null just detaches.
void TouchesActions::SetCallbacks(ITouchesActions* instance) const {
  auto& current = wrapper_->m_TouchesActionsCallbackInterface;
  for (bool add : {false, true}) {
    auto* listener = add ? instance : current;
    Hook(OnTouch(), listener, &ITouchesActions::OnOnTouch, add);
    Hook(OnRelease(), listener, &ITouchesActions::OnOnRelease, add);
    Hook(OnHold(), listener, &ITouchesActions::OnOnHold, add);
    // Stored only after the old listener is unhooked from all three actions, since that pass still
    // reads it.
    if (!add) current = instance;
  }
}

void CustomInputSystem::Awake() {
  SceneSingletons<CustomInputSystem>::Awake();
  // The base class may have marked this object for destruction; it must then not build a second
  // set of actions.
  if (IsDestroying()) return;
  auto actions = TouchInputs_Actions::Create(actionMapDescription);
  if (!actions) {
    engine::Log::Error("CustomInputSystem: touch input stays off: " + actions.error());
    // touchInputsAction_ stays null from here on, which is why the later methods check it.
    return;
  }
  touchInputsAction_ = std::move(*actions);
  engine::Ref<CustomInputSystem> self(this);
  auto touches = touchInputsAction_->Touches();
  touches.OnTouch()->started.Subscribe([self](const auto&) {
    if (self) self->OnTouchAction.Invoke();
  });
  // A release is reported when the OnTouch action is cancelled, so both events come from the same
  // action and the same touch binding.
  touches.OnTouch()->canceled.Subscribe([self](const auto&) {
    if (self) self->OnReleaseAction.Invoke();
  });
}

void CustomInputSystem::OnEnable() {
  if (touchInputsAction_) touchInputsAction_->Enable();
}

void CustomInputSystem::OnDestroy() {
  if (touchInputsAction_) touchInputsAction_->Disable();
}

// An empty function is skipped, so a caller can listen to just the events it needs by passing
// nullptr for the others.
void CustomInputSystem::SubscribeToTouchEvents(std::function<void()> touchAction, std::function<void()> releaseAction,
                                               std::function<void()> holdAction) {
  if (touchAction) OnTouchAction.Subscribe(std::move(touchAction));
  if (releaseAction) OnReleaseAction.Subscribe(std::move(releaseAction));
  if (holdAction) OnHoldAction.Subscribe(std::move(holdAction));
}

void CustomInputSystem::UpdateAction() {
  if (!touchInputsAction_) return;
  auto* hold = touchInputsAction_->Touches().OnHold();
  // The hold is polled rather than subscribed to, so its event repeats with every call of this
  // method for as long as the action stays in the performed phase.
  if (hold && hold->phase() == engine::InputActionPhase::Performed) OnHoldAction.Invoke();
}

}  // namespace game
