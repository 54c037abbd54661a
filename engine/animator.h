#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

// The kinds of value an animator parameter holds.
enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
};

// A designer's state machine of animations, known here by its name and the parameters it declares.
class RuntimeAnimatorController {
 public:
  explicit RuntimeAnimatorController(std::string name = {}, std::vector<AnimatorControllerParameter> parameters = {})
      : name(std::move(name)), parameters(std::move(parameters)) {}
  virtual ~RuntimeAnimatorController() = default;
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
};

// Plays the states of another controller with some of its clips replaced (clip name to clip name); the
// parameters are those of the controller it plays.
class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  explicit AnimatorOverrideController(std::string name = {}) : RuntimeAnimatorController(std::move(name)) {}
  std::shared_ptr<RuntimeAnimatorController> runtimeAnimatorController;
  std::map<std::string, std::string> overrides;
};

// Drives an object's animations through named parameters. Nothing is animated: the animator keeps its
// parameters and a record of the triggers fired, which the game and tests read.
class Animator : public Component {
 public:
  // The id of a parameter or state name.
  static int StringToHash(std::string_view name);

  std::shared_ptr<RuntimeAnimatorController> runtimeAnimatorController;

  // The parameters the controller declares (through an override controller, those of the one it
  // plays); none without a controller.
  std::vector<AnimatorControllerParameter> parameters() const;

  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  // Whether the trigger is set and not yet reset.
  bool GetTrigger(int id) const;
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int id, bool value) { bools_[id] = value; }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;

  // Every trigger fired, by name (or "#id" for an id made from no known name), in order.
  const std::vector<std::string>& firedTriggers() const { return fired_; }

 private:
  std::map<int, bool> triggers_;
  std::map<int, bool> bools_;
  std::vector<std::string> fired_;
};

}  // namespace engine
