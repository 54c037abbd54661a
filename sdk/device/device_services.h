#pragma once

namespace plix::device {

// Hands the hub the device services of this library (local notifications, vibration and adaptive
// quality) and registers the notification template, so that the first hub creates them when it wakes.
void UseDeviceServices();

}  // namespace plix::device
