/*
 * Fetches the current activity and builds a plug-in object around it, returning the activity's
 * error before attempting construction.
 */
#include "platform/android/android_bridge.h"

namespace standin::android {

engine::Result<std::shared_ptr<AndroidObject>> NewPluginObject(std::string_view className) {
  auto bridge = AndroidBridge::Get();
  auto activity = bridge->CurrentActivity();
  if (!activity) return engine::Error{activity.error()};
  return bridge->NewObject(className, {*activity});
}

}  // namespace standin::android
