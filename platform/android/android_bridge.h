#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/process_instance.h"
#include "engine/result.h"
#include "platform/stand_in.h"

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

// The device with the publisher's three plug-ins, each constructed with the activity:
// - notification status: "areNotificationsEnabled"() -> bool;
// - vibration: "VibrateDevice"(long milliseconds);
// - advertising id: "getAdId"() starts the lookup, "idfaReturned"() -> bool once the answer is in
//   (delivered as `answers()` says), then "returnIDFA"() -> text and "isLimitAdTrackingEnabled"() -> bool;
//   the lookup belongs to the class, so every object of it sees the same one.
// Every object made and every call is noted in <data-dir>/android_plugins.jsonl (never the id itself).
class LocalAndroidBridge : public IAndroidBridge, public std::enable_shared_from_this<LocalAndroidBridge> {
 public:
  static constexpr std::string_view ActivityClass = "court.app.GameActivity";

  LocalAndroidBridge();

  engine::Result<std::shared_ptr<AndroidObject>> CurrentActivity() override;
  engine::Result<std::shared_ptr<AndroidObject>> NewObject(std::string_view className,
                                                           const AndroidArgs& args) override;

  // --- test controls ---
  void NotificationsEnabled(bool enabled);
  // Takes a plug-in class off the device: making one of its objects fails from then on.
  void RemoveClass(std::string_view className);
  // The id "returnIDFA" answers; an empty one for a device that has none.
  void AdvertisingId(std::string id);
  void LimitAdTracking(bool limited);
  // When the advertising-id answer arrives after "getAdId".
  AnswerControl& answers() { return answers_; }
  // Class names of the objects made, oldest first.
  std::vector<std::string> Created() const;
  // Durations of every "VibrateDevice" call, in milliseconds.
  std::vector<std::int64_t> Vibrations() const;
  const SentLog& sent() const { return sent_; }

 private:
  class PluginObject;
  struct Method {
    std::function<engine::Result<AndroidValue>(const AndroidArgs&)> body;
    std::size_t kind;  // index of the AndroidValue alternative it returns
  };
  using ClassMethods = std::map<std::string, Method, std::less<>>;

  ClassMethods NotificationStatusMethods();
  ClassMethods VibrationMethods();
  ClassMethods AdvertisingIdMethods();

  mutable std::mutex mutex_;
  std::map<std::string, std::function<ClassMethods()>, std::less<>> classes_;
  std::shared_ptr<AndroidObject> activity_;
  std::vector<std::string> created_;
  std::vector<std::int64_t> vibrations_;
  bool notificationsEnabled_ = true;
  std::string advertisingId_;
  bool limitAdTracking_ = false;
  struct AdIdLookup {
    std::mutex mutex;
    bool returned = false;
    std::string id;
    bool limited = false;
  };
  std::shared_ptr<AdIdLookup> adIdLookup_ = std::make_shared<AdIdLookup>();
  AnswerControl answers_;
  SentLog sent_{"android_plugins.jsonl"};
};

// The process's instance: a fresh `LocalAndroidBridge` unless a test sets another (null: a fresh one again).
std::shared_ptr<IAndroidBridge> MakeLocalAndroidBridge();
using AndroidBridge = engine::StaticInstance<IAndroidBridge, &MakeLocalAndroidBridge>;

// A new object of the plug-in class `className`, made with the current activity as the plug-in
// classes' one constructor takes it; an error when the device lacks the class.
engine::Result<std::shared_ptr<AndroidObject>> NewPluginObject(std::string_view className);

}  // namespace standin::android
