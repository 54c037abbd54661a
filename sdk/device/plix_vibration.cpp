/*
 * Asks the plug-in bridge for a vibration object and calls it with the duration.
 */
#include "sdk/device/plix_vibration.h"

#include "engine/log.h"
#include "sdk/device/plix_android_bridge.h"

namespace plix::device {

void PlixVibration::Vibrate(std::int64_t vibrationDuration, float, float) {
  PlixAndroidBridge::NATIVE_CLASS_NAME(std::string(VIBRATION_CLASS));
  auto vibration = PlixAndroidBridge::UtilsClass();
  // An object that could not be made becomes an error status, so both kinds of failure reach the
  // one log line below.
  auto status = vibration ? (*vibration)->Call("VibrateDevice", {vibrationDuration})
                          : engine::Status(engine::Error{vibration.error()});
  if (!status) engine::Log::Error("[Vibration] The device cannot vibrate: " + status.error());
}

}  // namespace plix::device
