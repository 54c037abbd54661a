#include "engine/input_actions.h"

#include <algorithm>
#include <map>

#include "engine/invariant.h"

namespace engine {
namespace {

struct ActionDescription {
  std::string name;
  std::string id;
  std::string type = "Button";
  std::string expectedControlType;
  std::string processors;
  std::string interactions;

  static constexpr auto JsonFields() {
    using json::Field;
    using A = ActionDescription;
    return std::make_tuple(Field("name", &A::name), Field("id", &A::id), Field("type", &A::type),
                           Field("expectedControlType", &A::expectedControlType), Field("processors", &A::processors),
                           Field("interactions", &A::interactions));
  }
};

struct MapDescription {
  std::string name;
  std::string id;
  std::vector<ActionDescription> actions;
  std::vector<InputBinding> bindings;

  static constexpr auto JsonFields() {
    using json::Field;
    using M = MapDescription;
    return std::make_tuple(Field("name", &M::name), Field("id", &M::id), Field("actions", &M::actions),
                           Field("bindings", &M::bindings));
  }
};

struct AssetDescription {
  std::string name;
  std::vector<MapDescription> maps;
  std::vector<InputControlScheme> controlSchemes;

  static constexpr auto JsonFields() {
    using json::Field;
    using D = AssetDescription;
    return std::make_tuple(Field("name", &D::name), Field("maps", &D::maps),
                           Field("controlSchemes", &D::controlSchemes));
  }
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(Trim(text.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

// The process's control values and the enabled actions that follow them.
struct DeviceState {
  std::map<std::string, float, std::less<>> values;
  std::vector<InputAction*> followers;
};

DeviceState& Devices() {
  static DeviceState state;
  return state;
}

}  // namespace

Result<PressInteraction> ParsePressInteraction(std::string_view interactions) {
  PressInteraction press;
  for (auto entry : Split(interactions, ';')) {
    if (entry.empty()) continue;
    auto open = entry.find('(');
    auto name = Trim(entry.substr(0, open));
    if (name != "Press") return Error{"unknown interaction '" + std::string(name) + "'"};
    press = PressInteraction{};
    if (open == std::string_view::npos) continue;
    auto close = entry.rfind(')');
    if (close == std::string_view::npos || close < open)
      return Error{"interaction '" + std::string(entry) + "' lacks its closing bracket"};
    for (auto parameter : Split(entry.substr(open + 1, close - open - 1), ',')) {
      if (parameter.empty()) continue;
      auto equals = parameter.find('=');
      auto key = Trim(parameter.substr(0, equals));
      auto value = equals == std::string_view::npos ? std::string_view{} : Trim(parameter.substr(equals + 1));
      auto number = invariant::ParseDouble(value);
      if (!number) return Error{"parameter '" + std::string(parameter) + "' of the press interaction is not a number"};
      if (key == "pressPoint") {
        press.pressPoint = static_cast<float>(*number);
      } else if (key == "behavior") {
        int behavior = static_cast<int>(*number);
        if (behavior < 0 || behavior > 2 || behavior != *number)
          return Error{"the press interaction has no behaviour " + std::string(value)};
        press.behavior = static_cast<PressBehavior>(behavior);
      } else {
        return Error{"the press interaction has no parameter '" + std::string(key) + "'"};
      }
    }
  }
  return press;
}

std::string InputBinding::DeviceLayout() const {
  if (path.size() < 2 || path.front() != '<') return {};
  auto close = path.find('>');
  return close == std::string::npos ? std::string{} : path.substr(1, close - 1);
}

bool InputBinding::InGroup(std::string_view group) const {
  auto parts = Split(groups, ';');
  return std::find(parts.begin(), parts.end(), group) != parts.end();
}

// --- actions ---

InputAction::InputAction(InputActionMap& map, std::string name, std::string id, InputActionType type,
                         std::string expectedControlType, std::string processors, std::string interactions)
    : map_(map),
      name_(std::move(name)),
      id_(std::move(id)),
      type_(type),
      expectedControlType_(std::move(expectedControlType)),
      processors_(std::move(processors)),
      interactions_(std::move(interactions)) {}

InputAction::~InputAction() { InputDevices::Unfollow(this); }

std::vector<InputBinding> InputAction::bindings() const {
  std::vector<InputBinding> own;
  for (const auto& control : controls_) own.push_back(control.binding);
  return own;
}

void InputAction::Enable() {
  if (enabled()) return;
  phase_ = InputActionPhase::Waiting;
  InputDevices::Follow(this);
}

void InputAction::Disable() {
  if (!enabled()) return;
  for (auto& control : controls_) {
    if (!control.waitingForRelease) continue;
    control.waitingForRelease = false;
    Cancel(control.binding.path, 0);
  }
  InputDevices::Unfollow(this);
  phase_ = InputActionPhase::Disabled;
}

void InputAction::OnControl(const std::string& path, float value) {
  for (auto& control : controls_) {
    if (!enabled()) return;
    if (control.binding.path != path || !map_.asset().Accepts(control.binding)) continue;
    Process(control, value);
  }
}

void InputAction::Process(BoundControl& control, float value) {
  const auto& path = control.binding.path;
  if (!control.waitingForRelease && value >= control.press.pressPoint) {
    control.waitingForRelease = true;
    Start(path, value);
    if (control.press.behavior != PressBehavior::ReleaseOnly) Perform(path, value, true);
    return;
  }
  if (control.waitingForRelease && value <= control.press.releasePoint()) {
    control.waitingForRelease = false;
    switch (control.press.behavior) {
      case PressBehavior::PressOnly: Cancel(path, value); break;
      case PressBehavior::ReleaseOnly: Perform(path, value, false); break;
      case PressBehavior::PressAndRelease:
        Perform(path, value, true);
        Cancel(path, value);
        break;
    }
  }
}

void InputAction::Start(const std::string& path, float value) {
  Raise(started, InputActionPhase::Started, path, value);
}

void InputAction::Perform(const std::string& path, float value, bool stay) {
  Raise(performed, InputActionPhase::Performed, path, value);
  if (!stay && enabled()) phase_ = InputActionPhase::Waiting;
}

void InputAction::Cancel(const std::string& path, float value) {
  Raise(canceled, InputActionPhase::Canceled, path, value);
  if (enabled()) phase_ = InputActionPhase::Waiting;
}

void InputAction::Raise(Callback& callback, InputActionPhase phase, const std::string& path, float value) {
  phase_ = phase;
  InputActionCallbackContext context{this, phase, path, value};
  callback.Invoke(context);
}

// --- maps ---

InputActionMap::InputActionMap(InputActionAsset& asset, std::string name, std::string id)
    : name_(std::move(name)), id_(std::move(id)), asset_(asset) {}

std::vector<InputAction*> InputActionMap::actions() const {
  std::vector<InputAction*> all;
  for (const auto& action : actions_) all.push_back(action.get());
  return all;
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (const auto& action : actions_) {
    if (action->name() == name) return action.get();
  }
  return nullptr;
}

void InputActionMap::Enable() {
  for (const auto& action : actions_) action->Enable();
}

void InputActionMap::Disable() {
  for (const auto& action : actions_) action->Disable();
}

bool InputActionMap::enabled() const {
  return !actions_.empty() && std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled(); });
}

// --- assets ---

Result<std::shared_ptr<InputActionAsset>> InputActionAsset::FromJson(std::string_view description) {
  auto parsed = json::Deserialize<AssetDescription>(description);
  if (!parsed) return Error{"the action-map description cannot be read: " + parsed.error()};
  if (parsed->name.empty()) return Error{"the action-map description has no name"};
  auto asset = std::make_shared<InputActionAsset>();
  asset->name_ = parsed->name;
  asset->controlSchemes_ = parsed->controlSchemes;
  for (const auto& mapDescription : parsed->maps) {
    if (mapDescription.name.empty()) return Error{"a map of " + parsed->name + " has no name"};
    auto map = std::make_unique<InputActionMap>(*asset, mapDescription.name, mapDescription.id);
    for (const auto& a : mapDescription.actions) {
      if (a.name.empty()) return Error{"an action of the map " + map->name() + " has no name"};
      auto type = ParseEnum<InputActionType>(a.type);
      if (!type) return Error{"the action " + a.name + " has the unknown type '" + a.type + "'"};
      if (auto press = ParsePressInteraction(a.interactions); !press)
        return Error{"the action " + a.name + ": " + press.error()};
      map->actions_.push_back(std::make_unique<InputAction>(*map, a.name, a.id, *type, a.expectedControlType,
                                                            a.processors, a.interactions));
    }
    for (const auto& binding : mapDescription.bindings) {
      auto* action = map->FindAction(binding.action);
      if (!action)
        return Error{"the binding " + binding.path + " names the action '" + binding.action + "', which the map " +
                     map->name() + " does not have"};
      auto press = ParsePressInteraction(binding.interactions.empty() ? action->interactions() : binding.interactions);
      if (!press)
        return Error{"the binding " + binding.path + " of the action " + action->name() + ": " + press.error()};
      action->controls_.push_back({binding, *press, false});
      map->bindings_.push_back(binding);
    }
    asset->maps_.push_back(std::move(map));
  }
  return asset;
}

std::vector<InputActionMap*> InputActionAsset::actionMaps() const {
  std::vector<InputActionMap*> all;
  for (const auto& map : maps_) all.push_back(map.get());
  return all;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
  for (const auto& map : maps_) {
    if (map->name() == name) return map.get();
  }
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    auto* map = FindActionMap(nameOrPath.substr(0, slash));
    return map ? map->FindAction(nameOrPath.substr(slash + 1)) : nullptr;
  }
  for (const auto& map : maps_) {
    if (auto* action = map->FindAction(nameOrPath)) return action;
  }
  return nullptr;
}

bool InputActionAsset::Contains(const InputAction* action) const {
  auto all = actions();
  return std::find(all.begin(), all.end(), action) != all.end();
}

std::vector<InputAction*> InputActionAsset::actions() const {
  std::vector<InputAction*> all;
  for (const auto& map : maps_) {
    for (auto* action : map->actions()) all.push_back(action);
  }
  return all;
}

bool InputActionAsset::Accepts(const InputBinding& binding) const {
  if (bindingMask_ && !binding.InGroup(*bindingMask_)) return false;
  if (devices_) {
    auto layout = binding.DeviceLayout();
    if (std::find(devices_->begin(), devices_->end(), layout) == devices_->end()) return false;
  }
  return true;
}

void InputActionAsset::Enable() {
  for (const auto& map : maps_) map->Enable();
}

void InputActionAsset::Disable() {
  for (const auto& map : maps_) map->Disable();
}

bool InputActionAsset::enabled() const {
  return !maps_.empty() && std::all_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

// --- devices ---

void InputDevices::SetControl(std::string_view path, float value) {
  auto& state = Devices();
  state.values.insert_or_assign(std::string(path), value);
  auto followers = state.followers;
  const std::string key(path);
  for (auto* action : followers) {
    // An action disabled (or destroyed) by an earlier callback of this change no longer follows.
    if (std::find(state.followers.begin(), state.followers.end(), action) == state.followers.end()) continue;
    action->OnControl(key, value);
  }
}

float InputDevices::ControlValue(std::string_view path) {
  auto& values = Devices().values;
  auto it = values.find(path);
  return it == values.end() ? 0.0f : it->second;
}

void InputDevices::Reset() { Devices().values.clear(); }

void InputDevices::Follow(InputAction* action) {
  auto& followers = Devices().followers;
  if (std::find(followers.begin(), followers.end(), action) == followers.end()) followers.push_back(action);
}

void InputDevices::Unfollow(InputAction* action) { std::erase(Devices().followers, action); }

}  // namespace engine
