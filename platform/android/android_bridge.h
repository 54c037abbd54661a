#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/process_instance.h"
#include "engine/result.h"

// The engine's bridge to Android plug-in classes: the current activity, objects of a class named at
// run time, and calls by method name that return nothing, a boolean or a text. A class the device does
// not have, a method it does not declare or arguments that do not fit are errors.
namespace standin::android {

class AndroidObject;

using AndroidValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string, std::shared_ptr<AndroidObject>>;
using AndroidArgs = std::vector<AndroidValue>;

class AndroidObject {
 public:
  virtual ~AndroidObject() = default;
  virtual const std::string& ClassName() const = 0;
  virtual engine::Status Call(std::string_view method, const AndroidArgs& args = {}) = 0;
  virtual engine::Result<bool> CallBool(std::string_view method, const AndroidArgs& args = {}) = 0;
  virtual engine::Result<std::string> CallString(std::string_view method, const AndroidArgs& args = {}) = 0;
};

class IAndroidBridge {
 public:
  virtual ~IAndroidBridge() = default;
  // The activity the game runs in.
  virtual engine::Result<std::shared_ptr<AndroidObject>> CurrentActivity() = 0;
  virtual engine::Result<std::shared_ptr<AndroidObject>> NewObject(std::string_view className,
                                                                   const AndroidArgs& args) = 0;
};

// The publisher's plug-in classes as this device has them.
namespace classes {
inline constexpr std::string_view NotificationStatus =
    "dez.uriderezoviv.notificationstatuslibrary.NotificationStatusClass";
inline constexpr std::string_view Vibration = "dez.uriderezoviv.plixvibrationlibrary.PlixVibrationClass";
inline constexpr std::string_view AdvertisingId = "dez.uriderezoviv.plixidfaplugin.PlixIDFAClass";
}  // namespace classes

// The one instance the SDK calls: a fresh `LocalAndroidBridge` unless a test sets another; null puts back a fresh one.
std::shared_ptr<IAndroidBridge> MakeLocalAndroidBridge();
using AndroidBridge = engine::StaticInstance<IAndroidBridge, &MakeLocalAndroidBridge>;

// A new object of the plug-in class `className`, made with the current activity as the plug-in
// classes' one constructor takes it; an error when the device lacks the class.
engine::Result<std::shared_ptr<AndroidObject>> NewPluginObject(std::string_view className);

}  // namespace standin::android
