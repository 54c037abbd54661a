#include "sdk/device/plix_android_bridge.h"

namespace plix::device {
namespace {

struct BridgeState {
  std::string nativeClassName;
  std::shared_ptr<::platform::android::AndroidObject> utilsClass;
};

BridgeState& State() {
  static BridgeState state;
  return state;
}

}  // namespace

const std::string& PlixAndroidBridge::NATIVE_CLASS_NAME() { return State().nativeClassName; }

void PlixAndroidBridge::NATIVE_CLASS_NAME(std::string className) { State().nativeClassName = std::move(className); }

engine::Result<std::shared_ptr<::platform::android::AndroidObject>> PlixAndroidBridge::UtilsClass() {
  auto object = ::platform::android::NewPluginObject(State().nativeClassName);
  if (!object) return engine::Error{object.error()};
  State().utilsClass = *object;
  return *object;
}

}  // namespace plix::device
