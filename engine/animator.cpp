#include "engine/animator.h"

#include "engine/name_id.h"

namespace engine {

int Animator::StringToHash(std::string_view name) { return NameToId(name); }

std::vector<AnimatorControllerParameter> Animator::parameters() const {
  const RuntimeAnimatorController* controller = runtimeAnimatorController.get();
  // An override of an override is followed down to the controller that declares the states; a loop of
  // overrides declares nothing.
  for (int depth = 0; controller && depth < 16; ++depth) {
    auto* overrides = dynamic_cast<const AnimatorOverrideController*>(controller);
    if (!overrides) return controller->parameters;
    controller = overrides->runtimeAnimatorController.get();
  }
  return {};
}

void Animator::SetTrigger(int id) {
  triggers_[id] = true;
  fired_.push_back(NameOfId(id).value_or("#" + std::to_string(id)));
}

void Animator::ResetTrigger(int id) { triggers_.erase(id); }

bool Animator::GetTrigger(int id) const { return triggers_.contains(id); }

bool Animator::GetBool(int id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

}  // namespace engine
