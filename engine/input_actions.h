#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/json.h"
#include "engine/result.h"

// Input actions: named actions bound to device controls by control path ("<Touchscreen>/press"),
// grouped in maps, built from an action-map description in JSON:
//
//   {"name": "TouchInputs", "maps": [{"name": "Touches", "id": "...",
//     "actions": [{"name": "OnTouch", "type": "Button", "id": "...", "expectedControlType": "Button",
//                  "processors": "", "interactions": ""}],
//     "bindings": [{"name": "", "id": "...", "path": "<Touchscreen>/press",
//                   "interactions": "Press(pressPoint=0.1)", "processors": "", "groups": "Touches",
//                   "action": "OnTouch", "isComposite": false, "isPartOfComposite": false}]}],
//    "controlSchemes": []}
//
// An enabled action follows the values of its bound controls (`InputDevices::SetControl`) and raises
// its started, performed and canceled callbacks as its interaction decides. The one interaction is
// "Press", with a press point (the actuation that counts as pressed, 0.5 when not given; released again
// below three quarters of it) and a behaviour:
//   0 press only         press: started, performed; release: canceled
//   1 release only       press: started; release: performed
//   2 press and release  press: started, performed; release: performed, canceled
// A binding without an interaction acts as press only. Processors are kept as text and not applied.
// Main thread only.
namespace engine {

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };
enum class PressBehavior { PressOnly, ReleaseOnly, PressAndRelease };

template <>
struct EnumNames<InputActionType> {
  static constexpr std::array<std::string_view, 3> names{"Value", "Button", "PassThrough"};
};
template <>
struct EnumNames<InputActionPhase> {
  static constexpr std::array<std::string_view, 5> names{"Disabled", "Waiting", "Started", "Performed", "Canceled"};
};

// The press interaction of a binding.
struct PressInteraction {
  static constexpr float DefaultPressPoint = 0.5f;
  float pressPoint = DefaultPressPoint;
  PressBehavior behavior = PressBehavior::PressOnly;
  float releasePoint() const { return pressPoint * 0.75f; }
};

// Reads "Press", "Press(pressPoint=0.1,behavior=1)"; several interactions are separated by ';' and the
// last press wins. An unknown interaction or parameter is an error naming it.
Result<PressInteraction> ParsePressInteraction(std::string_view interactions);

struct InputBinding {
  std::string name;
  std::string id;
  std::string path;
  std::string interactions;
  std::string processors;
  // Binding groups, separated by ';'.
  std::string groups;
  std::string action;
  bool isComposite = false;
  bool isPartOfComposite = false;

  // The device layout of the path: "Touchscreen" for "<Touchscreen>/press".
  std::string DeviceLayout() const;
  bool InGroup(std::string_view group) const;

  static constexpr auto JsonFields() {
    using json::Field;
    using B = InputBinding;
    return std::make_tuple(Field("name", &B::name), Field("id", &B::id), Field("path", &B::path),
                           Field("interactions", &B::interactions), Field("processors", &B::processors),
                           Field("groups", &B::groups), Field("action", &B::action),
                           Field("isComposite", &B::isComposite), Field("isPartOfComposite", &B::isPartOfComposite));
  }
};

struct InputControlScheme {
  std::string name;
  std::string bindingGroup;

  static constexpr auto JsonFields() {
    return std::make_tuple(json::Field("name", &InputControlScheme::name),
                           json::Field("bindingGroup", &InputControlScheme::bindingGroup));
  }
};

class InputAction;
class InputActionMap;
class InputActionAsset;

// What a callback of an action is told.
struct InputActionCallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  // The path of the control that moved, and its value.
  std::string control;
  float value = 0;

  float ReadValue() const { return value; }
  bool started() const { return phase == InputActionPhase::Started; }
  bool performed() const { return phase == InputActionPhase::Performed; }
  bool canceled() const { return phase == InputActionPhase::Canceled; }
};

class InputAction {
 public:
  using Callback = Event<const InputActionCallbackContext&>;

  InputAction(InputActionMap& map, std::string name, std::string id, InputActionType type,
              std::string expectedControlType, std::string processors, std::string interactions);
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;
  ~InputAction();

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionType type() const { return type_; }
  const std::string& expectedControlType() const { return expectedControlType_; }
  const std::string& processors() const { return processors_; }
  const std::string& interactions() const { return interactions_; }
  InputActionMap& actionMap() const { return map_; }
  // The bindings of this action in its map.
  std::vector<InputBinding> bindings() const;

  InputActionPhase phase() const { return phase_; }
  bool enabled() const { return phase_ != InputActionPhase::Disabled; }
  void Enable();
  // Stops following the controls; an action in the middle of a press is canceled first.
  void Disable();

  Callback started;
  Callback performed;
  Callback canceled;

 private:
  friend class InputActionMap;
  friend class InputActionAsset;
  friend class InputDevices;
  struct BoundControl {
    InputBinding binding;
    PressInteraction press;
    bool waitingForRelease = false;
  };

  // A bound control changed; only bindings the asset's mask and device list let through count.
  void OnControl(const std::string& path, float value);
  void Process(BoundControl& control, float value);
  void Start(const std::string& path, float value);
  void Perform(const std::string& path, float value, bool stay);
  void Cancel(const std::string& path, float value);
  void Raise(Callback& callback, InputActionPhase phase, const std::string& path, float value);

  InputActionMap& map_;
  std::string name_;
  std::string id_;
  InputActionType type_;
  std::string expectedControlType_;
  std::string processors_;
  std::string interactions_;
  std::vector<BoundControl> controls_;
  InputActionPhase phase_ = InputActionPhase::Disabled;
};

class InputActionMap {
 public:
  InputActionMap(InputActionAsset& asset, std::string name, std::string id);
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionAsset& asset() const { return asset_; }
  std::vector<InputAction*> actions() const;
  const std::vector<InputBinding>& bindings() const { return bindings_; }
  // The action of that name, or null.
  InputAction* FindAction(std::string_view name) const;

  // Every action enabled; enabled() is true when all are.
  void Enable();
  void Disable();
  bool enabled() const;

 private:
  friend class InputActionAsset;
  std::string name_;
  std::string id_;
  InputActionAsset& asset_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  std::vector<InputBinding> bindings_;
};

class InputActionAsset {
 public:
  // The asset a description builds; an error (naming the map, action or binding) when it is not JSON,
  // lacks a name, or a binding names an action its map does not have.
  static Result<std::shared_ptr<InputActionAsset>> FromJson(std::string_view description);

  InputActionAsset() = default;
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  const std::string& name() const { return name_; }
  std::vector<InputActionMap*> actionMaps() const;
  InputActionMap* FindActionMap(std::string_view name) const;
  // "Map/Action", or an action name looked up in every map; null when none matches.
  InputAction* FindAction(std::string_view nameOrPath) const;
  bool Contains(const InputAction* action) const;
  std::vector<InputAction*> actions() const;
  const std::vector<InputControlScheme>& controlSchemes() const { return controlSchemes_; }

  // Only bindings in this group count while it is set.
  const std::optional<std::string>& bindingMask() const { return bindingMask_; }
  void bindingMask(std::optional<std::string> group) { bindingMask_ = std::move(group); }
  // Only controls of these device layouts count while it is set.
  const std::optional<std::vector<std::string>>& devices() const { return devices_; }
  void devices(std::optional<std::vector<std::string>> layouts) { devices_ = std::move(layouts); }
  // Whether a binding counts under the mask and the device list.
  bool Accepts(const InputBinding& binding) const;

  void Enable();
  void Disable();
  bool enabled() const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputControlScheme> controlSchemes_;
  std::optional<std::string> bindingMask_;
  std::optional<std::vector<std::string>> devices_;
};

// The values of the device controls, by control path, and the enabled actions that follow them.
class InputDevices {
 public:
  // Sets a control's value (1 pressed, 0 released for a button); every enabled action bound to it
  // reacts at once.
  static void SetControl(std::string_view path, float value);
  static float ControlValue(std::string_view path);
  // Forgets every control value (tests).
  static void Reset();

 private:
  friend class InputAction;
  static void Follow(InputAction* action);
  static void Unfollow(InputAction* action);
};

}  // namespace engine
