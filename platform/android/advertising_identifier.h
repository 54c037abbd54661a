#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/result.h"
#include "platform/android/android_bridge.h"

namespace engine {
class World;
}

// The advertising-id lookup through the publisher's plug-in class (platform/android/android_bridge.h),
// and the engine's advertising-id request built on it.
namespace standin::android {

// What the plug-in answers once its lookup has finished.
struct AdvertisingIdAnswer {
  std::string id;  // empty when the device has none
  bool limitAdTracking = false;
};
// Where each call of a lookup goes: an object of the plug-in class (the same one or a new one).
using PluginObjects = std::function<engine::Result<std::shared_ptr<AndroidObject>>()>;
using AdvertisingIdLookupDone = std::function<void(engine::Result<AdvertisingIdAnswer> answer)>;

// Calls "getAdId" now, then "idfaReturned" once a frame, on the main thread of `world`, until it answers
// true; then "returnIDFA" and "isLimitAdTrackingEnabled". Each call goes to an object from `objects`.
// `done` runs once, on the main thread in a later frame, with the answer or the first error.
void LookUpAdvertisingId(engine::World& world, PluginObjects objects, AdvertisingIdLookupDone done);

using AdvertisingIdentifierCallback =
    std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& errorMsg)>;

// The engine's request. Answers at once whether the running platform supports it: only Android, and
// only a device that has the advertising-id service. When it does, the callback runs once on the main
// thread in a later frame, with the id (empty when the device has none) and the tracking flag, or with
// an empty id and the error text when the lookup failed. Every call of the lookup goes to one object.
// Needs a running world; main thread or any other.
bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback);

}  // namespace standin::android
