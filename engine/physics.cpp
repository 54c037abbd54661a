/*
 * Tests colliders as world-space spheres and axis-aligned boxes and turns changes in overlap into
 * enter and exit notices. Colliders join the world's list when enabled and leave it when disabled.
 * Each step compares the pairs with those remembered from the step before, updates that memory,
 * and only then calls the hooks, since a hook may destroy or disable colliders.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {
namespace {

struct Volume {
  Collider::Shape shape;
  Vector3 center;
  Vector3 half;  // box half extents
  float radius;  // sphere radius
};

Volume WorldVolume(const Collider& c) {
  auto& t = c.gameObject().transform();
  auto scale = t.lossyScale();
  // Extents use absolute scales so that a mirrored object keeps positive sizes; the centre offset
  // keeps the sign and is mirrored.
  Vector3 absScale{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
  Volume v{c.shape, t.position() + Scale(scale, c.center), {}, 0};
  if (c.shape == Collider::Shape::Box) {
    v.half = Scale(absScale, c.size) * 0.5f;
  } else {
    // A sphere stays a sphere by taking the largest axis: radius 0.5 at scale (1, 3, 2) gives 1.5.
    v.radius = c.radius * std::max({absScale.x, absScale.y, absScale.z});
  }
  return v;
}

float SquaredDistanceToBox(Vector3 point, const Volume& box) {
  // The gap between the point and the box on one axis, squared, or 0 within its extent: p 3, c 0,
  // h 1 gives 4.
  auto axis = [](float p, float c, float h) {
    float d = std::abs(p - c) - h;
    return d > 0 ? d * d : 0.0f;
  };
  return axis(point.x, box.center.x, box.half.x) + axis(point.y, box.center.y, box.half.y) +
         axis(point.z, box.center.z, box.half.z);
}

bool Overlap(const Volume& a, const Volume& b) {
  using S = Collider::Shape;
  if (a.shape == S::Sphere && b.shape == S::Sphere) {
    float reach = a.radius + b.radius;
    auto d = a.center - b.center;
    // Squares are compared to avoid a root, and volumes that just touch count as overlapping.
    return d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach;
  }
  if (a.shape == S::Box && b.shape == S::Box) {
    return std::abs(a.center.x - b.center.x) <= a.half.x + b.half.x &&
           std::abs(a.center.y - b.center.y) <= a.half.y + b.half.y &&
           std::abs(a.center.z - b.center.z) <= a.half.z + b.half.z;
  }
  const Volume& sphere = a.shape == S::Sphere ? a : b;
  const Volume& box = a.shape == S::Sphere ? b : a;
  return SquaredDistanceToBox(sphere.center, box) <= sphere.radius * sphere.radius;
}

}  // namespace

bool Collider::Overlaps(const Collider& other) const { return Overlap(WorldVolume(*this), WorldVolume(other)); }

void Collider::OnEnable() { world().triggers().Add(*this); }

void Collider::OnDisable() { world().triggers().Remove(*this); }

void TriggerVolumes::Add(Collider& collider) {
  Ref<Collider> ref(&collider);
  if (std::find(colliders_.begin(), colliders_.end(), ref) == colliders_.end()) colliders_.push_back(ref);
}

void TriggerVolumes::Remove(Collider& collider) {
  std::erase_if(colliders_, [&collider](const Ref<Collider>& c) { return c.Get() == &collider || !c.IsAlive(); });
  // Since its pairs are forgotten, a collider enabled again while still overlapping raises a new
  // enter.
  std::erase_if(touching_, [&collider](const Pair& p) { return p.a.Get() == &collider || p.b.Get() == &collider; });
}

void TriggerVolumes::Notify(Collider& at, Collider& other, bool enter) {
  // The copy holds shared pointers, so a hook may change the object's component list without
  // breaking this loop or freeing a component in use.
  auto components = at.gameObject().components();
  for (auto& c : components) {
    if (c->IsDestroying()) continue;
    if (enter) {
      c->OnTriggerEnter(other);
    } else {
      c->OnTriggerExit(other);
    }
  }
}

void TriggerVolumes::Step() {
  std::erase_if(colliders_, [](const Ref<Collider>& c) { return !c.IsAlive() || c->IsDestroying(); });
  auto live = [](const Pair& p) {
    return p.a.IsAlive() && p.b.IsAlive() && !p.a->IsDestroying() && !p.b->IsDestroying();
  };
  std::erase_if(touching_, [&live](const Pair& p) { return !live(p); });

  auto known = [this](Collider* a, Collider* b) {
    return std::find_if(touching_.begin(), touching_.end(), [a, b](const Pair& p) {
             return (p.a.Get() == a && p.b.Get() == b) || (p.a.Get() == b && p.b.Get() == a);
           }) != touching_.end();
  };

  auto colliders = colliders_;
  std::vector<Pair> entered;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    // Starting at i + 1 visits each pair once.
    for (std::size_t j = i + 1; j < colliders.size(); ++j) {
      auto* a = colliders[i].Get();
      auto* b = colliders[j].Get();
      if (!a || !b || (!a->isTrigger && !b->isTrigger) || &a->gameObject() == &b->gameObject()) continue;
      if (!known(a, b) && a->Overlaps(*b)) entered.push_back({colliders[i], colliders[j]});
    }
  }
  std::vector<Pair> left;
  std::erase_if(touching_, [&left](const Pair& p) {
    // Both ends can be followed unchecked, because dead pairs were purged at the start of the
    // step.
    if (p.a->Overlaps(*p.b)) return false;
    left.push_back(p);
    return true;
  });
  // Added before any hook runs, so that a collider removed by a hook also takes its new pairs out
  // of the list.
  for (auto& p : entered) touching_.push_back(p);

  for (auto& p : left) {
    if (!live(p)) continue;
    Notify(*p.a, *p.b, false);
    // Checked again, because the first notice may have destroyed either collider.
    if (live(p)) Notify(*p.b, *p.a, false);
  }
  for (auto& p : entered) {
    if (!live(p)) continue;
    Notify(*p.a, *p.b, true);
    if (live(p)) Notify(*p.b, *p.a, true);
  }
}

}  // namespace engine
