#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/routine.h"

namespace engine {

class World;
class GameObject;
class Component;
class Container;
class Collider;
class TriggerVolumes;

// Implemented by components that receive their dependencies from the container before Awake.
class IInjectable {
 public:
  virtual ~IInjectable() = default;
  virtual void Inject(Container& container) = 0;
};

// Position, rotation (Euler angles in degrees) and scale of an object, relative to its parent.
// World values compose positions and scales along the parent chain; rotations do not turn child
// positions (nothing here needs that).
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale = Vector3::one();

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const;
  Transform* GetChild(std::size_t index) const;
  Transform* Find(std::string_view childName) const;
  // Makes every child a root object, each staying where it is in the world.
  void DetachChildren();

  Vector3 position() const;
  void position(Vector3 world);
  Vector3 eulerAngles() const;
  void eulerAngles(Vector3 world);
  Vector3 lossyScale() const;
  // A point of this transform's space in world space, and back (scale and position; see above).
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

 private:
  GameObject& owner_;
};

// Base of every behaviour attached to an object. The world calls the hooks:
// Awake (when first active), OnEnable, Start (before the first Update, in the next frame),
// Update, LateUpdate, OnDisable, OnDestroy, the application notices, and the trigger notices (before the
// frame's Update hooks).
class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void enabled(bool value);
  bool isActiveAndEnabled() const;
  // True once Destroy was requested for this component or its object.
  bool IsDestroying() const;

  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine routine);
  void StopAllCoroutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  // Another collider began or stopped overlapping one of this object's colliders, one of them a trigger.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

 private:
  friend class World;
  friend class GameObject;
  friend class TriggerVolumes;
  template <class T>
  friend class Ref;

  GameObject* gameObject_ = nullptr;
  std::weak_ptr<Component> self_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  bool creating_ = false;
  bool silent_ = false;  // destroyed while being created: no later hook
};

// A weak handle to a component or object: it never keeps it alive, and `IsAlive` turns false once
// the world has destroyed it, so code that outlives an object never touches freed memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<Component, T>) {
      weak_ = std::static_pointer_cast<T>(static_cast<Component*>(target)->self_.lock());
    } else {
      weak_ = target->weak_from_this();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : weak_(other.weak()) {}

  bool IsAlive() const { return !weak_.expired(); }
  explicit operator bool() const { return IsAlive(); }
  T* Get() const {
    auto shared = weak_.lock();
    return shared.get();
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  const std::weak_ptr<T>& weak() const { return weak_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  void Reset() { weak_.reset(); }

 private:
  std::weak_ptr<T> weak_;
};

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(World& world, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void name(std::string value) { name_ = std::move(value); }
  // A designer label that finds objects and tells colliders apart ("Untagged" by default).
  const std::string& tag() const { return tag_; }
  void tag(std::string value) { tag_ = std::move(value); }
  bool CompareTag(std::string_view value) const { return tag_ == value; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroying() const { return destroyRequested_; }
  // Handle of the scene the object's root belongs to.
  int sceneHandle() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
    }
    return found;
  }

  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;

  void Attach(std::shared_ptr<Component> component);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  int scene_ = 0;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  Attach(std::move(component));
  return raw;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* own = GetComponent<T>()) return own;
  for (auto* child : children_) {
    if (auto* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (!includeInactive && !activeInHierarchy()) return found;
  for (auto* c : GetComponents<T>()) found.push_back(c);
  for (auto* child : children_) {
    for (auto* c : child->GetComponentsInChildren<T>(includeInactive)) found.push_back(c);
  }
  return found;
}

}  // namespace engine
