#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/result.h"
#include "platform/android/android_bridge.h"

namespace plix::platform {

// The class a plug-in facade makes its objects of, named by each caller just before asking, and the
// last object made. Safe from any thread.
class PluginClass {
 public:
  std::string Name() const {
    std::lock_guard lock(mutex_);
    return name_;
  }
  void Name(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
  }

  // A new object of class `Name()` with the current activity, kept as the last one made; an error when
  // the device lacks the class.
  engine::Result<std::shared_ptr<standin::android::AndroidObject>> NewObject() {
    auto object = standin::android::NewPluginObject(Name());
    if (!object) return engine::Error{object.error()};
    std::lock_guard lock(mutex_);
    last_ = *object;
    return *object;
  }

 private:
  mutable std::mutex mutex_;
  std::string name_;
  std::shared_ptr<standin::android::AndroidObject> last_;
};

}  // namespace plix::platform
