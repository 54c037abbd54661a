#pragma once

#include <string_view>

namespace plix::device {

// Creates the notification controller from its template; called by the hub when it wakes.
class NotificationInitializer {
 public:
  static constexpr std::string_view TemplatePath = "Notification/PlixNotification";
  static constexpr std::string_view TemplateName = "PlixNotification";

  static void Init();
  // The template: the controller on its own object, over the platform's notification manager.
  static void RegisterTemplate();
};

}  // namespace plix::device
