#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "starlume_sdk/core/i_controller.h"
#include "starlume_sdk/core/i_scene_object.h"

namespace starlume::core {

// The SDK's classes that are made by their no-argument constructors for the interfaces they implement
// (`Extensions::CreateInstancesOfType`), in the SDK's declaration order.
enum class SdkClass {
  StarlumeAnalyticsController,
  StarlumeCallsController,
  StarlumePlixBridgeController,
  StarlumeDataController,
  StarlumeFirebaseController,
  StarlumeRemoteController,
  StarlumeWalletCheckController,
};

// The registered classes that implement `Interface`, each with the way to make one, in declaration order.
// The library that brings a class registers it (`RegisterSdkClass`). Safe from any thread.
template <class Interface>
class SdkClassRegistry {
 public:
  using Make = std::shared_ptr<Interface> (*)();

  static void Add(SdkClass place, std::type_index type, Make make) {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(place, Entry{type, make});
  }
  // Forgets every registered class (tests).
  static void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  // One new instance of every registered class not among `exceptTypes`.
  static std::vector<std::shared_ptr<Interface>> CreateAll(const std::vector<std::type_index>& exceptTypes) {
    std::vector<Make> makers;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [place, entry] : entries_) {
        bool excepted = false;
        for (const auto& type : exceptTypes) excepted = excepted || type == entry.type;
        if (!excepted) makers.push_back(entry.make);
      }
    }
    std::vector<std::shared_ptr<Interface>> instances;
    instances.reserve(makers.size());
    for (auto make : makers) instances.push_back(make());
    return instances;
  }

 private:
  struct Entry {
    std::type_index type;
    Make make;
  };
  static inline std::mutex mutex_;
  static inline std::map<SdkClass, Entry> entries_;
};

// Registers `Class` at its place for each of the SDK's interfaces it implements.
template <class Class>
void RegisterSdkClass(SdkClass place) {
  static_assert(std::is_base_of_v<IController, Class> || std::is_base_of_v<ISceneObject, Class>,
                "an SDK class implements IController or ISceneObject");
  if constexpr (std::is_base_of_v<IController, Class>) {
    SdkClassRegistry<IController>::Add(place, typeid(Class),
                                       [] { return std::static_pointer_cast<IController>(std::make_shared<Class>()); });
  }
  if constexpr (std::is_base_of_v<ISceneObject, Class>) {
    SdkClassRegistry<ISceneObject>::Add(
        place, typeid(Class), [] { return std::static_pointer_cast<ISceneObject>(std::make_shared<Class>()); });
  }
}

}  // namespace starlume::core
