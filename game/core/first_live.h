#pragma once

#include "engine/object.h"

namespace game {

// The first live object of type T: it stays T's instance while it lives, and once it has gone the next
// one that claims the place takes it.
template <class T>
class FirstLive {
 public:
  static T* Get() { return instance_.Get(); }
  // Makes `candidate` the instance when none lives; true when it is the instance.
  static bool Claim(T* candidate) {
    if (!instance_) instance_ = engine::Ref<T>(candidate);
    return instance_.Get() == candidate;
  }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace game
