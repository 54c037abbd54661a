#pragma once

#include "engine/scene_instance.h"
#include "engine/world.h"

namespace game {

// Base of a scene object of type T that exists once. With `keepAcrossScenes` the first instance is
// kept across scene loads and any later one destroys itself; without it a later instance stays in its
// scene but `Instance` keeps pointing at the first one while that lives. A destroyed instance counts as
// absent, so the next one created takes its place.
template <class T>
class SceneSingletons : public engine::Component {
 public:
  static T* Instance() { return Holder::Get(); }

  // Designer flag.
  bool keepAcrossScenes = false;

 protected:
  // Subclasses that override it call it first.
  void Awake() override {
    bool isInstance = Holder::Claim(static_cast<T*>(this));
    if (!keepAcrossScenes) return;
    if (isInstance) {
      engine::DontDestroyOnLoad(&gameObject());
    } else {
      engine::Destroy(&gameObject());
    }
  }

 private:
  using Holder = engine::SceneInstance<T, engine::InstancePolicy::FirstWins>;
};

}  // namespace game
