#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// One swappable instance per process: the body behind a static facade (a stand-in SDK, the platform
// bridge, a backend client), made on first use, replaced by tests and put back to a fresh one between
// them, so that no test depends on another's leftovers.
namespace engine {

// Holds the instance. `make` builds one on first use and after a reset; `replaced`, where the instance
// holds something of the process (worker threads, subscriptions), lets a replaced one go, outside the
// lock, before it is dropped. Safe from any thread.
template <class Interface>
class ProcessInstance {
 public:
  using Make = std::function<std::shared_ptr<Interface>()>;
  using Replaced = std::function<void(Interface& replaced)>;

  explicit ProcessInstance(Make make, Replaced replaced = {})
      : make_(std::move(make)), replaced_(std::move(replaced)) {}

  std::shared_ptr<Interface> Get() {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make_();
    return instance_;
  }

  // Installs `instance`; null: a fresh one is made on next use.
  void Set(std::shared_ptr<Interface> instance) {
    std::shared_ptr<Interface> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(instance_, std::move(instance));
    }
    if (old && replaced_) replaced_(*old);
  }

  void Reset() { Set(nullptr); }

 private:
  Make make_;
  Replaced replaced_;
  std::mutex mutex_;
  std::shared_ptr<Interface> instance_;
};

// A fresh `Body` as an `Interface`: the default of a StaticInstance where the body is known.
template <class Interface, class Body>
std::shared_ptr<Interface> MakeShared() {
  return std::make_shared<Body>();
}

// The process's one holder for `Interface`, as a static facade reaches it:
//
//   std::shared_ptr<IAdMediationSdk> MakeLocalAdMediationSdk();  // defined beside the local body
//   using AdMediationSdk = engine::StaticInstance<IAdMediationSdk, &MakeLocalAdMediationSdk>;
//   AdMediationSdk::Get()->InitializeSdk();
//
// Never destroyed: worker threads may still reach the instance while the process ends.
template <class Interface, std::shared_ptr<Interface> (*MakeDefault)(), void (*OnReplaced)(Interface&) = nullptr>
class StaticInstance {
 public:
  static std::shared_ptr<Interface> Get() { return Holder().Get(); }
  static void Set(std::shared_ptr<Interface> instance) { Holder().Set(std::move(instance)); }
  static void Reset() { Holder().Reset(); }

 private:
  static ProcessInstance<Interface>& Holder() {
    static auto* holder = new ProcessInstance<Interface>(MakeDefault, OnReplaced);
    return *holder;
  }
};

}  // namespace engine
