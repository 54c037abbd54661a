#pragma once

#include <memory>
#include <string>

#include "engine/result.h"
#include "platform/android/android_bridge.h"

namespace plix::device {

// Makes the publisher's Android plug-in objects: each caller names its class just before asking, and
// every request makes a new object of that class with the current activity. Main thread only.
class PlixAndroidBridge {
 public:
  static std::string NATIVE_CLASS_NAME();
  static void NATIVE_CLASS_NAME(std::string className);

  // A new object of class `NATIVE_CLASS_NAME`; an error when the device lacks the class.
  static engine::Result<std::shared_ptr<standin::android::AndroidObject>> UtilsClass();
};

}  // namespace plix::device
