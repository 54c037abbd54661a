/*
 * Imitates Android plug-in classes in memory. A class is an entry that builds a table of methods,
 * and each object owns the table built for it. A call finds the method by name and return kind,
 * logs it and runs its body, which works on state shared by all objects of the bridge. The
 * advertising-id state sits in a separate shared block with its own mutex, because its answer can
 * arrive after the call that asked for it has returned. Failures come back as error results worded
 * like Java exceptions.
 */
#include "platform/android/local_android_bridge.h"

#include <fmt/format.h>

#include "engine/random.h"

namespace standin::android {
namespace {

// These are positions in the AndroidValue variant, compared with `index()`. Reordering its
// alternatives means changing these constants and the bare 2 and 4 in KindName as well.
constexpr std::size_t kVoid = 0;
constexpr std::size_t kBool = 1;
constexpr std::size_t kLong = 3;
constexpr std::size_t kText = 5;
constexpr std::size_t kObject = 6;

std::string_view KindName(std::size_t kind) {
  switch (kind) {
    case kVoid: return "void";
    case kBool: return "boolean";
    case 2: return "int";
    case kLong: return "long";
    case 4: return "float";
    case kText: return "String";
    default: return "Object";
  }
}

// A 32-bit integer followed by a text gives "(int, String)", and no arguments give "()".
std::string Signature(const AndroidArgs& args) {
  std::string text = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += KindName(args[i].index());
  }
  return text + ")";
}

// Kinds must match exactly, with no widening: an int (index 2) is refused where a long (index 3)
// is expected. Comparing the sizes first keeps the indexing below in range.
bool Takes(const AndroidArgs& args, std::initializer_list<std::size_t> kinds) {
  if (args.size() != kinds.size()) return false;
  std::size_t i = 0;
  for (auto kind : kinds) {
    if (args[i++].index() != kind) return false;
  }
  return true;
}

}  // namespace

// An object of one of the device's classes: its methods by name, each with the kind it returns.
class LocalAndroidBridge::PluginObject : public AndroidObject {
 public:
  // The bridge is held weakly because it stores the activity, itself such an object; a strong
  // pointer would form a cycle and neither would be freed.
  PluginObject(std::string className, ClassMethods methods, std::weak_ptr<LocalAndroidBridge> bridge)
      : className_(std::move(className)), methods_(std::move(methods)), bridge_(std::move(bridge)) {}

  const std::string& ClassName() const override { return className_; }

  engine::Status Call(std::string_view method, const AndroidArgs& args) override {
    auto result = Invoke(method, args, kVoid);
    if (!result) return engine::Error{result.error()};
    return engine::Status::Ok();
  }
  engine::Result<bool> CallBool(std::string_view method, const AndroidArgs& args) override {
    auto result = Invoke(method, args, kBool);
    if (!result) return engine::Error{result.error()};
    // Invoke compares only the declared kind. A body returning another alternative would make
    // `std::get` throw, so each table entry's kind has to agree with its body.
    return std::get<bool>(*result);
  }
  engine::Result<std::string> CallString(std::string_view method, const AndroidArgs& args) override {
    auto result = Invoke(method, args, kText);
    if (!result) return engine::Error{result.error()};
    return std::get<std::string>(*result);
  }

 private:
  // The return kind is part of the lookup, so asking for a text from a boolean method fails as if
  // the method did not exist. Such a failure is not logged, while a call whose arguments the body
  // refuses is.
  engine::Result<AndroidValue> Invoke(std::string_view method, const AndroidArgs& args, std::size_t kind) {
    auto it = methods_.find(method);
    if (it == methods_.end() || it->second.kind != kind) {
      return engine::Error{fmt::format("java.lang.NoSuchMethodError: no {} method '{}' in class {}", KindName(kind),
                                       method, className_)};
    }
    if (auto bridge = bridge_.lock()) {
      // Arguments and results are left out, which keeps the advertising id out of the log.
      bridge->sent_.Append("call", {{"class", className_}, {"method", std::string(method)}});
    }
    return it->second.body(args);
  }

  std::string className_;
  ClassMethods methods_;
  std::weak_ptr<LocalAndroidBridge> bridge_;
};

// Classes map to builder functions rather than finished tables, so every new object gets its own
// table. The advertising id is a new GUID for each bridge until a test replaces it.
LocalAndroidBridge::LocalAndroidBridge() : advertisingId_(engine::Guid::NewGuid()) {
  classes_.emplace(classes::NotificationStatus, [this] { return NotificationStatusMethods(); });
  classes_.emplace(classes::Vibration, [this] { return VibrationMethods(); });
  classes_.emplace(classes::AdvertisingId, [this] { return AdvertisingIdMethods(); });
}

// The activity is made on first use because `weak_from_this()` is still empty in the constructor.
// Its table has no methods, so every call on it is an error; later requests return the same
// object.
engine::Result<std::shared_ptr<AndroidObject>> LocalAndroidBridge::CurrentActivity() {
  std::lock_guard lock(mutex_);
  if (!activity_)
    activity_ = std::make_shared<PluginObject>(std::string(ActivityClass), ClassMethods{}, weak_from_this());
  return activity_;
}

engine::Result<std::shared_ptr<AndroidObject>> LocalAndroidBridge::NewObject(std::string_view className,
                                                                             const AndroidArgs& args) {
  // Copied under the lock and run after it is released, so a RemoveClass in between cannot destroy
  // the builder while it is in use.
  std::function<ClassMethods()> methods;
  {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(className);
    if (it == classes_.end()) return engine::Error{"java.lang.ClassNotFoundException: " + std::string(className)};
    methods = it->second;
  }
  // Each plug-in class has one constructor, taking the activity.
  if (!Takes(args, {kObject}) || !std::get<std::shared_ptr<AndroidObject>>(args[0])) {
    // A null activity has the right kind but is refused too, and its text then ends in "(Object)".
    return engine::Error{fmt::format("java.lang.NoSuchMethodError: no constructor {}{}", className, Signature(args))};
  }
  auto object = std::make_shared<PluginObject>(std::string(className), methods(), weak_from_this());
  {
    // Recorded only once construction has succeeded, so refused attempts do not appear in
    // Created().
    std::lock_guard lock(mutex_);
    created_.emplace_back(className);
  }
  sent_.Append("new", {{"class", std::string(className)}});
  return std::shared_ptr<AndroidObject>(object);
}

LocalAndroidBridge::ClassMethods LocalAndroidBridge::NotificationStatusMethods() {
  ClassMethods methods;
  methods["areNotificationsEnabled"] = {[this](const AndroidArgs& args) -> engine::Result<AndroidValue> {
                                          if (!args.empty())
                                            return engine::Error{"areNotificationsEnabled takes no arguments"};
                                          // The flag is read at each call, so a change by a test
                                          // also reaches objects made earlier.
                                          std::lock_guard lock(mutex_);
                                          return AndroidValue{notificationsEnabled_};
                                        },
                                        kBool};
  return methods;
}

LocalAndroidBridge::ClassMethods LocalAndroidBridge::VibrationMethods() {
  ClassMethods methods;
  methods["VibrateDevice"] = {[this](const AndroidArgs& args) -> engine::Result<AndroidValue> {
                                // The duration has to be passed as a 64-bit integer; a plain `int`
                                // argument ends up here as an error.
                                if (!Takes(args, {kLong})) {
                                  return engine::Error{"java.lang.NoSuchMethodError: VibrateDevice" + Signature(args)};
                                }
                                auto milliseconds = std::get<std::int64_t>(args[0]);
                                {
                                  std::lock_guard lock(mutex_);
                                  vibrations_.push_back(milliseconds);
                                }
                                sent_.Append("vibrate", {{"milliseconds", milliseconds}});
                                // An empty value holds `std::monostate`, index 0, which is what
                                // kVoid stands for.
                                return AndroidValue{};
                              },
                              kVoid};
  return methods;
}

LocalAndroidBridge::ClassMethods LocalAndroidBridge::AdvertisingIdMethods() {
  // The lookup's state belongs to the class, as the plug-in keeps it: every object sees the one
  // lookup. "getAdId" starts it; the answer arrives as the test controls say.
  auto lookup = adIdLookup_;
  ClassMethods methods;
  methods["getAdId"] = {[this, lookup](const AndroidArgs&) -> engine::Result<AndroidValue> {
                          std::string id;
                          bool limited;
                          {
                            // Both values are copied as the lookup starts, so a test changing them
                            // afterwards affects only the next "getAdId".
                            std::lock_guard lock(mutex_);
                            id = advertisingId_;
                            limited = limitAdTracking_;
                          }
                          {
                            // Cleared before the answer is handed over, so this reset cannot wipe
                            // out a new answer and a poll does not mistake the previous one for
                            // it. The lock is released first because the answer takes the same
                            // mutex.
                            std::lock_guard lock(lookup->mutex);
                            lookup->returned = false;
                          }
                          // The answer owns the shared lookup and its own copies and does not
                          // touch the bridge, so it stays valid if the bridge is destroyed first.
                          answers_.Deliver([lookup, id, limited] {
                            std::lock_guard lock(lookup->mutex);
                            lookup->returned = true;
                            lookup->id = id;
                            lookup->limited = limited;
                          });
                          return AndroidValue{};
                        },
                        kVoid};
  methods["idfaReturned"] = {[lookup](const AndroidArgs&) -> engine::Result<AndroidValue> {
                               std::lock_guard lock(lookup->mutex);
                               return AndroidValue{lookup->returned};
                             },
                             kBool};
  methods["returnIDFA"] = {[lookup](const AndroidArgs&) -> engine::Result<AndroidValue> {
                             std::lock_guard lock(lookup->mutex);
                             // The id of an earlier lookup stays stored while a new one is
                             // pending; this check keeps it from being returned as the new answer.
                             if (!lookup->returned) return engine::Error{"returnIDFA called before the answer arrived"};
                             return AndroidValue{lookup->id};
                           },
                           kText};
  methods["isLimitAdTrackingEnabled"] = {[lookup](const AndroidArgs&) -> engine::Result<AndroidValue> {
                                           std::lock_guard lock(lookup->mutex);
                                           // There is no check for a pending answer here: the flag
                                           // is false before the first answer and the previous one
                                           // during a repeated lookup, so callers wait for
                                           // "idfaReturned" first.
                                           return AndroidValue{lookup->limited};
                                         },
                                         kBool};
  return methods;
}

void LocalAndroidBridge::NotificationsEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  notificationsEnabled_ = enabled;
}

// Objects already made keep working, since they own their tables. An unknown name changes nothing.
void LocalAndroidBridge::RemoveClass(std::string_view className) {
  std::lock_guard lock(mutex_);
  if (auto it = classes_.find(className); it != classes_.end()) classes_.erase(it);
}

void LocalAndroidBridge::AdvertisingId(std::string id) {
  std::lock_guard lock(mutex_);
  advertisingId_ = std::move(id);
}

void LocalAndroidBridge::LimitAdTracking(bool limited) {
  std::lock_guard lock(mutex_);
  limitAdTracking_ = limited;
}

// Returns a copy, since a reference would be read after the lock is released.
std::vector<std::string> LocalAndroidBridge::Created() const {
  std::lock_guard lock(mutex_);
  return created_;
}

std::vector<std::int64_t> LocalAndroidBridge::Vibrations() const {
  std::lock_guard lock(mutex_);
  return vibrations_;
}

std::shared_ptr<IAndroidBridge> MakeLocalAndroidBridge() { return std::make_shared<LocalAndroidBridge>(); }

}  // namespace standin::android
