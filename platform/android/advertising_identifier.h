#pragma once

#include <functional>
#include <string>

// The engine's advertising-id request, as this device serves it: through the device's advertising-id
// service, the publisher's plug-in class (platform/android/android_bridge.h).
namespace standin::android {

using AdvertisingIdentifierCallback =
    std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& errorMsg)>;

// Answers at once whether the running platform supports the request: only Android, and only a device
// that has the advertising-id service. When it does, the callback runs once on the main thread in a
// later frame, with the id (empty when the device has none) and the tracking flag, or with an empty id
// and the error text when the lookup failed. Needs a running world; main thread or any other.
bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback);

}  // namespace standin::android
