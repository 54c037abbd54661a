/*
 * Keeps the object tree and derives world placement, activity and scene from it. The links live in
 * the game objects, and the transform edits them through its owner. World values are computed on
 * each call by walking up the parents, so moving an ancestor needs no update below it. Changes to
 * activity are measured before and after an edit, and the world is told only when the result
 * differs.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Transform

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

std::size_t Transform::childCount() const { return owner_.children_.size(); }

Transform* Transform::GetChild(std::size_t index) const {
  return index < owner_.children_.size() ? &owner_.children_[index]->transform_ : nullptr;
}

void Transform::DetachChildren() {
  // Works on a copy, because SetParent erases each child from the owner's list while this loop
  // runs.
  auto children = owner_.children_;
  for (auto* child : children) child->transform_.SetParent(nullptr);
}

// Walks one level of children per path part: "a/b" takes the first child "a" that is not being
// destroyed, then looks for "b" under it. It does not go back to try a second child named "a".
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto* child : at->owner_.children_) {
      if (child->name() == part && !child->IsDestroying()) {
        next = &child->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    // Without this break, npos + 1 would wrap to 0, the path would never shrink and the loop would
    // go on.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(at);
}

// Recurses to the root through TransformPoint: local x 3 under a parent at x 10 with scale 2 gives
// 16.
Vector3 Transform::position() const {
  if (auto* p = parent()) return p->TransformPoint(localPosition);
  return localPosition;
}

void Transform::position(Vector3 world) {
  if (auto* p = parent()) {
    localPosition = p->InverseTransformPoint(world);
  } else {
    localPosition = world;
  }
}

Vector3 Transform::TransformPoint(Vector3 local) const { return position() + Scale(lossyScale(), local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  auto scale = lossyScale();
  auto offset = world - position();
  // A zero scale has no inverse, so that axis gives 0 instead of infinity or NaN.
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(offset.x, scale.x), div(offset.y, scale.y), div(offset.z, scale.z)};
}

Vector3 Transform::eulerAngles() const {
  // Angles are added per axis and not wrapped: 350 under a parent at 20 reads 370.
  if (auto* p = parent()) return p->eulerAngles() + localEulerAngles;
  return localEulerAngles;
}

void Transform::eulerAngles(Vector3 world) {
  if (auto* p = parent()) {
    localEulerAngles = world - p->eulerAngles();
  } else {
    localEulerAngles = world;
  }
}

Vector3 Transform::lossyScale() const {
  if (auto* p = parent()) return Scale(p->lossyScale(), localScale);
  return localScale;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject* newParent = parent ? &parent->owner_ : nullptr;
  if (newParent == owner_.parent_) return;
  // Starting at the new parent itself also refuses an object as its own parent. A cycle would make
  // the parent walks endless.
  for (auto* p = newParent; p; p = p->parent_) {
    if (p == &owner_) return;  // would make a cycle
  }
  // These values depend on the old parent chain, so they are read before the links change.
  auto worldPos = position();
  auto worldScale = lossyScale();
  auto worldEuler = eulerAngles();
  bool wasActive = owner_.activeInHierarchy();
  int scene = owner_.sceneHandle();
  if (owner_.parent_) std::erase(owner_.parent_->children_, &owner_);
  owner_.parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(&owner_);
  } else {
    // Only a root's scene_ is consulted, so a detached object takes over the scene of its former
    // root.
    owner_.scene_ = scene;
  }
  // Local values are solved again under the new parent: world scale 6 below a parent scale of 2
  // gives localScale 3. Without the flag they stay as they are, and the object moves with its new
  // parent's space.
  if (worldPositionStays) {
    position(worldPos);
    eulerAngles(worldEuler);
    if (auto* p = this->parent()) {
      auto ps = p->lossyScale();
      auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
      localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localScale = worldScale;
    }
  }
  bool nowActive = owner_.activeInHierarchy();
  // Told last, when links and placement are final.
  if (wasActive != nowActive) owner_.world_.OnHierarchyActiveChanged(owner_, nowActive);
}

// ---------------------------------------------------------------------------------------------
// Component

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyRequested_;
}

bool Component::IsDestroying() const { return destroyRequested_; }

void Component::enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // In these states only the flag is recorded, and no hook is due for the change.
  if (!awoken_ || !gameObject_->activeInHierarchy() || destroyRequested_) return;
  if (value) {
    world().Activate(*this);
  } else {
    world().Deactivate(*this);
  }
}

Coroutine Component::StartCoroutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(Coroutine routine) { world().StopRoutine(routine); }
void Component::StopAllCoroutines() { world().StopRoutinesOf(this); }

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (auto* p = this; p; p = p->parent_) {
    if (!p->activeSelf_) return false;
  }
  return true;
}

int GameObject::sceneHandle() const {
  auto* root = this;
  while (root->parent_) root = root->parent_;
  return root->scene_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool before = activeInHierarchy();
  activeSelf_ = active;
  bool after = activeInHierarchy();
  // Under an inactive ancestor both readings are false, so only the object's own flag changes.
  if (before != after && !destroyRequested_) world_.OnHierarchyActiveChanged(*this, after);
}

void GameObject::Attach(std::shared_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  // The back pointer and the weak self handle, from which Ref is built, are set before the world
  // sees the component. The handle is weak so that the component does not keep itself alive.
  c.self_ = component;
  components_.push_back(std::move(component));
  world_.AttachComponent(*this, c);
}

}  // namespace engine
