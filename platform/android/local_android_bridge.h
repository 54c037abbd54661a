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

#include "platform/android/android_bridge.h"
#include "platform/stand_in.h"

namespace standin::android {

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

}  // namespace standin::android
