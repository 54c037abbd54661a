/*
 * Forwards the class name and the object requests to one plug-in holder shared by all callers.
 */
#include "sdk/device/plix_android_bridge.h"

#include <utility>

#include "sdk/platform/plugin_class.h"

namespace plix::device {
namespace {

platform::PluginClass& Plugin() {
  // Made on first use and then kept, so a name set by one caller stays until another replaces it.
  static platform::PluginClass plugin;
  return plugin;
}

}  // namespace

std::string PlixAndroidBridge::NATIVE_CLASS_NAME() { return Plugin().Name(); }

void PlixAndroidBridge::NATIVE_CLASS_NAME(std::string className) { Plugin().Name(std::move(className)); }

engine::Result<std::shared_ptr<standin::android::AndroidObject>> PlixAndroidBridge::UtilsClass() {
  return Plugin().NewObject();
}

}  // namespace plix::device
