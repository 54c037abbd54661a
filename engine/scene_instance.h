#pragma once

#include "engine/object.h"

// The one instance of a scene object type: the sibling of engine/process_instance.h for components,
// which the scenes own. It only points at its object, so the place empties by itself when the object is
// destroyed (with its scene, say), and the next claim takes it.
namespace engine {

// Which of several live objects of one type is the instance.
enum class InstancePolicy {
  // The first to claim keeps the place while it lives; a later claim is refused.
  FirstWins,
  // Every claim takes the place from the one before.
  NewestWins,
};

// The instance of T under `Policy`. A class states its policy where it names its holder:
//
//   using Instances = engine::SceneInstance<GameC, engine::InstancePolicy::FirstWins>;
//   void GameC::Awake() { Instances::Claim(this); }
//   GameC* GameC::Instance() { return Instances::Get(); }
//
// Main thread only, as the objects it points at.
template <class T, InstancePolicy Policy>
class SceneInstance {
 public:
  // The instance, or null while none lives.
  static T* Get() { return instance_.Get(); }

  // Offers `candidate` for the place; true when it holds the place afterwards.
  static bool Claim(T* candidate) {
    if (Policy == InstancePolicy::NewestWins || !instance_) instance_ = Ref<T>(candidate);
    return instance_.Get() == candidate;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace engine
