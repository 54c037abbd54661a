#pragma once

#include "engine/world.h"

namespace game {

// Base of a scene object of type T that exists once. With `keepAcrossScenes` the first instance is
// kept across scene loads and any later one destroys itself; without it a later instance stays in its
// scene but `Instance` keeps pointing at the first one while that lives. A destroyed instance counts as
// absent, so the next one created takes its place.
template <class T>
class SceneSingletons : public engine::Component {
 public:
  static T* Instance() { return instance_.Get(); }

  // Designer flag.
  bool keepAcrossScenes = false;

 protected:
  // Subclasses that override it call it first.
  void Awake() override {
    T* self = static_cast<T*>(this);
    T* current = Instance();
    if (keepAcrossScenes) {
      if (current && current != self) {
        engine::Destroy(&gameObject());
        return;
      }
      instance_ = engine::Ref<T>(self);
      engine::DontDestroyOnLoad(&gameObject());
      return;
    }
    if (!current) instance_ = engine::Ref<T>(self);
  }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace game
