#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/world.h"
#include "starlume_sdk/core/sdk_classes.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::core {

// Utilities the whole SDK uses.
class Extensions {
 public:
  // One new instance of every SDK class that implements `T` and is not among `exceptTypes`, in the SDK's
  // declaration order (`SdkClassRegistry`).
  template <class T>
  static std::vector<std::shared_ptr<T>> CreateInstancesOfType(const std::vector<std::type_index>& exceptTypes = {}) {
    return SdkClassRegistry<T>::CreateAll(exceptTypes);
  }

  // Every component of type `T`, inactive ones included, on the active scene's root objects and then on
  // the objects kept across scene loads, each root depth-first. Main thread.
  template <class T>
  static std::vector<T*> GetAllSceneObjectsOfType() {
    std::vector<T*> found;
    auto& world = engine::World::Get();
    auto roots = world.RootObjects(world.GetActiveScene().handle);
    for (auto* kept : GetKeptAcrossScenesObjects()) roots.push_back(kept);
    for (auto* root : roots) {
      for (auto* component : root->GetComponentsInChildren<T>(true)) found.push_back(component);
    }
    return found;
  }

  // Every component of type `T`, inactive ones included, below `parent`: child by child, each child
  // depth-first.
  template <class T>
  static std::vector<T*> GetAllSceneObjectsOfType(engine::Transform& parent) {
    std::vector<T*> found;
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
      for (auto* component : parent.GetChild(i)->gameObject().GetComponentsInChildren<T>(true)) {
        found.push_back(component);
      }
    }
    return found;
  }

  // The root objects that live across scene loads. Main thread.
  static std::vector<engine::GameObject*> GetKeptAcrossScenesObjects();

  // Adds the pair unless the key is there already; then the old value stays and a warning says so.
  // Returns whether it added.
  // Any map with `contains` and `operator[]` (a std::map, or the wire's insertion-ordered map).
  template <class Map>
  static bool TryAdd(Map& dictionary, const typename Map::key_type& key, const typename Map::mapped_type& value) {
    if (dictionary.contains(key)) {
      SLLogger::LogWarning("Extensions", fmt::format("key:{} already exist with the value:{}, not adding", key, value));
      return false;
    }
    dictionary[key] = value;
    return true;
  }

  // The balance text itself when it is a number above 0, otherwise "0".
  static std::string ZeroIfEmptyOrNull(const std::optional<std::string>& joqBalanceString);

  // 1970-01-01 00:00:00 UTC plus `timestamp` milliseconds.
  static engine::UtcTime ToDateTime(std::int64_t timestamp);

  // Checks `condition` now and then again after each wait of `delayBetweenEachAttempt` milliseconds of
  // real time, at most `maxAttempCount` times after the first; then, whether or not it came true, runs
  // `action` once. Returns at once; the waits pass on the main thread, which runs the later checks and the
  // action (the first check, and the action when it holds at once, run in this call).
  static void StartTimeOut(int maxAttempCount, int delayBetweenEachAttempt, std::function<bool()> condition,
                           std::function<void()> action);
};

}  // namespace starlume::core
