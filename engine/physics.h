#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

// A volume of an object that tells when other volumes meet it. A pair in which at least one is a
// trigger raises OnTriggerEnter on the components of both objects (each told of the other's collider)
// in the first frame they overlap, and OnTriggerExit in the first frame they no longer do. A collider
// that is destroyed or switched off leaves its pairs without a notice.
class Collider : public Component {
 public:
  enum class Shape { Sphere, Box };

  Shape shape = Shape::Sphere;
  bool isTrigger = false;
  // Offset from the object's position, in its scaled space.
  Vector3 center;
  float radius = 0.5f;
  // Edge lengths of the box (axis-aligned in world space).
  Vector3 size = Vector3::one();

  // The volumes, as they are now in world space, share a point.
  bool Overlaps(const Collider& other) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The world's enabled colliders and the pairs that overlap; the world steps it once per frame.
class TriggerVolumes {
 public:
  void Add(Collider& collider);
  void Remove(Collider& collider);
  bool empty() const { return colliders_.empty(); }
  void Step();

 private:
  struct Pair {
    Ref<Collider> a, b;
  };
  static void Notify(Collider& at, Collider& other, bool enter);

  std::vector<Ref<Collider>> colliders_;
  std::vector<Pair> touching_;
};

}  // namespace engine
