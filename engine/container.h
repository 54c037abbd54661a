/*
 * Maps interface types to shared instances, with the concrete type erased to void and restored
 * when resolved. Binding only records how to build an object; the first resolve builds it,
 * converts it to the interface and caches the result. One mutex guards both maps, and it stays
 * held while an implementation is constructed, so constructors must not call back into the same
 * container.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Container;

// Binds what one part of the system offers into the container.
class Installer {
 public:
  virtual ~Installer() = default;
  virtual void InstallBindings(Container& container) = 0;
};

// A small dependency-injection container: interfaces bound to one shared instance (created on first
// resolve, or given), and settings objects bound as instances. Resolving an unbound type gives null.
class Container {
 public:
  template <class Interface, class Implementation>
  void BindSingle() {
    static_assert(std::is_base_of_v<Interface, Implementation>);
    std::lock_guard lock(mutex_);
    // One instance per implementation, however many interfaces it is bound to.
    auto& made = singles_[typeid(Implementation)];
    // The cell starts out holding null and is shared by each binding of this implementation, so
    // whichever interface is resolved first fills it for the others.
    if (!made) made = std::make_shared<std::shared_ptr<void>>();
    Binding binding;
    binding.made = made;
    binding.make = [] { return std::static_pointer_cast<void>(std::make_shared<Implementation>()); };
    // The interface pointer can differ in address from the implementation pointer, as with
    // multiple inheritance. Resolve casts void straight to Interface, so the adjustment must
    // happen here, where both types are known.
    binding.upcast = [](const std::shared_ptr<void>& p) {
      auto impl = std::static_pointer_cast<Implementation>(p);
      return std::static_pointer_cast<void>(std::shared_ptr<Interface>(impl, static_cast<Interface*>(impl.get())));
    };
    bindings_[typeid(Interface)] = std::move(binding);
  }

  template <class Interface>
  void BindInstance(std::shared_ptr<Interface> instance) {
    std::lock_guard lock(mutex_);
    Binding binding;
    binding.instance = std::static_pointer_cast<void>(std::move(instance));
    bindings_[typeid(Interface)] = std::move(binding);
  }

  template <class Interface>
  std::shared_ptr<Interface> Resolve() {
    std::lock_guard lock(mutex_);
    auto it = bindings_.find(typeid(Interface));
    if (it == bindings_.end()) return nullptr;
    auto& binding = it->second;
    if (!binding.instance && binding.made) {
      if (!*binding.made) *binding.made = binding.make();
      binding.instance = binding.upcast(*binding.made);
    }
    return std::static_pointer_cast<Interface>(binding.instance);
  }

  template <class Interface>
  bool HasBinding() const {
    std::lock_guard lock(mutex_);
    return bindings_.count(typeid(Interface)) != 0;
  }

  template <class Interface>
  void Unbind() {
    std::lock_guard lock(mutex_);
    // The cell in singles_ stays, so binding the same implementation again later yields the object
    // already made.
    bindings_.erase(typeid(Interface));
  }

  // Takes no lock, because the installer's own bind calls each take it.
  void Install(Installer& installer) { installer.InstallBindings(*this); }

 private:
  struct Binding {
    std::shared_ptr<std::shared_ptr<void>> made;
    std::function<std::shared_ptr<void>()> make;
    std::function<std::shared_ptr<void>(const std::shared_ptr<void>&)> upcast;
    std::shared_ptr<void> instance;
  };

  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, Binding> bindings_;
  std::unordered_map<std::type_index, std::shared_ptr<std::shared_ptr<void>>> singles_;
};

}  // namespace engine
