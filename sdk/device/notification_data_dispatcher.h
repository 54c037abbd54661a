#pragma once

#include <optional>
#include <string_view>

#include "platform/notifications/notification_manager.h"

namespace plix::device {

// Reports one notification fact as the game event `OnExternalEventCallback`; each constructor sends
// its own report at once.
class NotificationDataDispatcher {
 public:
  static constexpr std::string_view NOTIFICATION_STATUS_CLASS =
      "dez.uriderezoviv.notificationstatuslibrary.NotificationStatusClass";
  static constexpr std::string_view LOCAL_TIME_BASED = "local_time_based";
  static constexpr std::string_view CONSTANT_DELAY_BASED = "constant_delay_based";

  // "Notification_Callback": the notification whose tap opened the application.
  explicit NotificationDataDispatcher(const standin::notifications::NotificationIntent& androidNotificationIntentData);
  // "Notification_Status": whether the device lets the application show notifications.
  NotificationDataDispatcher();
  // "Notification_Scheduled".
  NotificationDataDispatcher(const standin::notifications::Notification& notification,
                             bool isLocalTimeNotificationActive);

  // Asks the publisher's status plug-in. A device without it, or a failing call, gives an error line
  // and false: the status is then reported as off.
  static bool AreNotificationsEnabledInternal();

 private:
  std::optional<standin::notifications::NotificationIntent> _androidNotificationIntentData;
};

}  // namespace plix::device
