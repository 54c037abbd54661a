#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/result.h"
#include "platform/android/android_bridge.h"

namespace plix::platform {

// The last advertising-id answer the platform bridge had: the id (empty when the answer had none) and
// whether the player limits ad tracking.
struct AdvertisingInfo {
  std::string IDFA;
  bool IsLimitAdTrackingEnabled = false;
};

// The publisher's own Android plug-in for the advertising id, and the ad networks' switches that have
// no effect on this platform.
class FrameworkBridge {
 public:
  static constexpr std::string_view IDFA_CLASS_NAME = "dez.uriderezoviv.plixidfaplugin.PlixIDFAClass";

  // The plug-in's answer, as it gives it.
  struct AdvertisingInfo {
    std::string IDFA;
    bool IsLimitAdTrackingEnabled = false;
  };

  // The class `UtilsClass` makes objects of; empty until `GetAdvertisingInfo` starts.
  static std::string NATIVE_CLASS_NAME();
  static void NATIVE_CLASS_NAME(std::string className);
  // A new plug-in object of class `NATIVE_CLASS_NAME` with the current activity, kept as the last one
  // made; every call makes another.
  static engine::Result<std::shared_ptr<standin::android::AndroidObject>> UtilsClass();

  // Starts the plug-in's lookup and asks once a frame whether it has finished; `done` runs once, on the
  // main thread in a later frame, with the id and the limit flag, or with the plug-in's first error (at
  // once when no world runs). There is no time-out: a lookup that never finishes is polled for as long
  // as the world runs.
  static void GetAdvertisingInfo(std::function<void(engine::Result<AdvertisingInfo>)> done);

  // No effect on this platform.
  static void ToggleChartboostMute(bool toggle);
  static void ToggleFacebookTracking(bool toggle);
  static void ToggleVungleBackgroundDownloading(bool toggle);
  static bool VungleBackgroundDownloadingStatus();
};

}  // namespace plix::platform
