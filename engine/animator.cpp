#include "engine/animator.h"

#include "engine/name_id.h"

namespace engine {

int Animator::StringToHash(std::string_view name) { return NameToId(name); }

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
