#include "engine/animator.h"

namespace engine {

void Animator::SetBool(std::string_view name, bool value) {
  auto found = bools_.find(name);
  if (found == bools_.end()) {
    bools_.emplace(std::string(name), value);
  } else {
    found->second = value;
  }
}

bool Animator::GetBool(std::string_view name) const {
  auto found = bools_.find(name);
  return found != bools_.end() && found->second;
}

}  // namespace engine
