/*
 * Drives registered components from one Update. They add themselves in Start if a system exists by
 * then, and a repeated subscription is ignored, so an object gets one call per frame.
 */
#include "game/core/update_system.h"

#include <algorithm>

namespace game {

void IUpdatable::Start() {
  if (auto* system = UpdateSystem::Instance()) system->SubscribeToUpdate(this);
}

void UpdateSystem::SubscribeToUpdate(IUpdatable* updatable) {
  if (!updatable) return;
  engine::Ref<IUpdatable> ref(updatable);
  if (std::find(_objectsToUpdate.begin(), _objectsToUpdate.end(), ref) == _objectsToUpdate.end()) {
    _objectsToUpdate.push_back(ref);
  }
}

void UpdateSystem::DeSubscribeToUpdate(IUpdatable* updatable) {
  std::erase_if(_objectsToUpdate, [updatable](const engine::Ref<IUpdatable>& r) { return r.Get() == updatable; });
}

void UpdateSystem::Update() {
  std::erase_if(_objectsToUpdate, [](const engine::Ref<IUpdatable>& r) { return !r.IsAlive(); });
  if (_objectsToUpdate.empty()) return;
  float deltaTime = engine::Time::deltaTime();
  // Indexed, with the size read again each pass, because OnUpdate may subscribe another object and
  // reallocate the vector; the newcomer is then called in this same frame.
  for (std::size_t i = 0; i < _objectsToUpdate.size(); ++i) {
    if (auto* updatable = _objectsToUpdate[i].Get()) updatable->OnUpdate(deltaTime);
  }
}

}  // namespace game
