#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/camera.h"
#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/input_actions.h"
#include "engine/result.h"
#include "engine/scene_instance.h"
#include "engine/ui/pointer.h"
#include "engine/world.h"
#include "game/core/scene_singletons.h"

namespace game {

enum class SwipeDirection { Up, Down, Right, Left };

// Turns a press, a release and a drag on the screen element it sits on into touch, release, swipe and
// drag events. Any movement between press and release swipes along its longer axis; a movement as long
// on both axes, or none, swipes nowhere.
class InputSystem : public engine::Component,
                    public engine::ui::IPointerDownHandler,
                    public engine::ui::IPointerUpHandler,
                    public engine::ui::IDragHandler {
 public:
  // The first live one.
  static InputSystem* Instance();

  engine::Event<> OnTouch;
  engine::Event<> OnRelease;
  engine::Event<SwipeDirection> OnSwipe;
  engine::Event<engine::Vector2> OnDragAction;

  void OnPointerDown(const engine::ui::PointerEventData& data) override;
  void OnPointerUp(const engine::ui::PointerEventData& data) override;
  void OnDrag(const engine::ui::PointerEventData& data) override;

  // The swipe of a movement from `start` to `end`, when there is one.
  static std::optional<SwipeDirection> Classify(engine::Vector3 start, engine::Vector3 end);

 protected:
  void Awake() override;
  void Start() override;

 private:
  using Holder = engine::SceneInstance<InputSystem, engine::InstancePolicy::FirstWins>;

  engine::Vector3 ToWorld(engine::Vector2 screen) const;

  engine::Ref<engine::Camera> _mainCamera;
  engine::Vector3 _startTouchPosition;
  engine::Vector3 _endTouchPosition;
};

// What listens to the touch actions.
class ITouchesActions {
 public:
  virtual ~ITouchesActions() = default;
  virtual void OnOnTouch(const engine::InputActionCallbackContext& context) = 0;
  virtual void OnOnRelease(const engine::InputActionCallbackContext& context) = 0;
  virtual void OnOnHold(const engine::InputActionCallbackContext& context) = 0;
};

class TouchInputs_Actions;

// The "Touches" map of the touch actions.
class TouchesActions {
 public:
  explicit TouchesActions(TouchInputs_Actions& wrapper) : wrapper_(&wrapper) {}
  engine::InputAction* OnTouch() const;
  engine::InputAction* OnRelease() const;
  engine::InputAction* OnHold() const;
  engine::InputActionMap* Get() const;
  operator engine::InputActionMap*() const { return Get(); }  // NOLINT(google-explicit-constructor)
  void Enable() const;
  void Disable() const;
  bool enabled() const;
  // Moves the three actions' started, performed and canceled callbacks from the listener set before to
  // this one (none: removes them).
  void SetCallbacks(ITouchesActions* instance) const;

 private:
  TouchInputs_Actions* wrapper_;
};

// The touch actions, built from the embedded action-map description "TouchInputs".
class TouchInputs_Actions {
 public:
  static const std::string_view EmbeddedDescription;

  // The actions of a description: an error naming the action when the description cannot be read or
  // lacks one of the three.
  static engine::Result<std::unique_ptr<TouchInputs_Actions>> Create(
      std::string_view description = EmbeddedDescription);

  const std::shared_ptr<engine::InputActionAsset>& asset() const { return asset_; }
  void Dispose();

  const std::optional<std::string>& bindingMask() const { return asset_->bindingMask(); }
  void bindingMask(std::optional<std::string> group) { asset_->bindingMask(std::move(group)); }
  const std::optional<std::vector<std::string>>& devices() const { return asset_->devices(); }
  void devices(std::optional<std::vector<std::string>> layouts) { asset_->devices(std::move(layouts)); }
  const std::vector<engine::InputControlScheme>& controlSchemes() const { return asset_->controlSchemes(); }
  bool Contains(const engine::InputAction* action) const { return asset_->Contains(action); }
  std::vector<engine::InputAction*> actions() const { return asset_->actions(); }
  void Enable() { asset_->Enable(); }
  void Disable() { asset_->Disable(); }
  TouchesActions Touches() { return TouchesActions(*this); }

 private:
  friend class TouchesActions;
  TouchInputs_Actions() = default;

  std::shared_ptr<engine::InputActionAsset> asset_;
  engine::InputActionMap* m_Touches = nullptr;
  engine::InputAction* m_Touches_OnTouch = nullptr;
  engine::InputAction* m_Touches_OnRelease = nullptr;
  engine::InputAction* m_Touches_OnHold = nullptr;
  ITouchesActions* m_TouchesActionsCallbackInterface = nullptr;
};

// The touch actions as callbacks: a touch's press and its release, and the hold for whoever polls
// `UpdateAction`. Without usable actions (an error in the log) input stays off.
class CustomInputSystem : public SceneSingletons<CustomInputSystem> {
 public:
  // The action-map description the actions are built from when the object wakes.
  std::string actionMapDescription{TouchInputs_Actions::EmbeddedDescription};
  engine::Event<> OnTouchAction;
  engine::Event<> OnReleaseAction;
  engine::Event<> OnHoldAction;

  TouchInputs_Actions* touchInputsAction() const { return touchInputsAction_.get(); }
  void SubscribeToTouchEvents(std::function<void()> touchAction, std::function<void()> releaseAction,
                              std::function<void()> holdAction);
  // Raises OnHoldAction while the hold is performed.
  void UpdateAction();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<TouchInputs_Actions> touchInputsAction_;
};

}  // namespace game

template <>
struct engine::EnumNames<game::SwipeDirection> {
  static constexpr std::array<std::string_view, 4> names{"Up", "Down", "Right", "Left"};
};
