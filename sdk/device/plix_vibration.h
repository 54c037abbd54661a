#pragma once

#include <cstdint>
#include <string_view>

#include "engine/object.h"

namespace plix::device {

// One vibration of the device, done by the publisher's Android plug-in. A device without the plug-in
// gives an error line and no vibration.
class PlixVibration {
 public:
  static constexpr std::string_view VIBRATION_CLASS = "dez.uriderezoviv.plixvibrationlibrary.PlixVibrationClass";

  // Intensity and sharpness are not passed on: the plug-in vibrates at the device's strength.
  static void Vibrate(std::int64_t vibrationDuration, float intensity = 1.0f, float sharpness = 1.0f);
  static void VibrateSoft() { Vibrate(100); }
  static void VibrateMedium() { Vibrate(250); }
  static void VibrateHard() { Vibrate(500); }
};

// The iOS side's bridge: on Android it has nothing to do.
class PlixVibrationiOSBridge : public engine::Component {};

// Run by the hub when it wakes; vibration needs no object of its own.
class PlixVibrationInitializer {
 public:
  static void Init() {}
};

}  // namespace plix::device
