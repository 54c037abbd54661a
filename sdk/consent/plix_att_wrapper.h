#pragma once

#include <functional>
#include <string>

namespace plix::consent {

// The app-tracking permission, which only iOS 14 and later has: on Android no permission exists.
class PlixATTWrapper {
 public:
  using ATTCallback = std::function<void(const std::string& status)>;

  // Logs an error; no callback follows.
  static void RequestATTPermission(const std::string& objectName, ATTCallback callback);
  static int RequestATTStatus() { return -1; }
  static bool RequestATTApplicable() { return false; }
};

}  // namespace plix::consent
