#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/world.h"
#include "platform/notifications/notification_manager.h"

namespace plix::device {

// Invites the player back with one local notification scheduled at every pause: a number of hours
// later, or at a local time of day. Everything is switched and tuned by remote values read once, when
// the SDK starts. At the start and at every resume it clears the displayed notifications and reports
// whether a notification opened the game; at the start it also reports whether notifications are
// allowed. One per process, kept across scenes.
class NotificationController : public engine::Component {
 public:
  static constexpr std::string_view ChannelId = "Notification_Android_Channel";
  static constexpr std::string_view ChannelName = "Plix_Notifications";
  static constexpr std::string_view ChannelDescription = "Plix_Notifications";

  // Designer data: the platform's notification manager.
  void NotificationsManager(std::shared_ptr<standin::notifications::ILocalNotifications> manager) {
    _notificationsManager = std::move(manager);
  }

  // Dismisses every displayed notification of the application.
  void ClearNotificationIcons();
  // Whether the application was opened through a notification.
  static bool NotificationDataExist();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool pauseStatus) override;

 private:
  void OnSDKStarted();
  bool ManagerInitialized() const;
  void SendNotificationCallback();
  void ScheduleNotification();
  // The common part: a new notification with its title and a body drawn from the contents.
  standin::notifications::Notification& NewNotification();
  bool BuildDelayNotification(engine::LocalTime now);
  bool BuildLocalTimeNotification(engine::LocalTime now);

  std::shared_ptr<standin::notifications::ILocalNotifications> _notificationsManager;
  std::optional<standin::notifications::Notification> _notification;
  std::vector<std::string> _notificationContents;
  bool _notificationActive = false;
  bool _localTimeNotificationActive = false;
  int _notificationDelay = 0;
  std::string _localNotificationTime;
  std::string _localNotificationToleranceTime;
  bool subscribed_ = false;
  bool sdkStarted_ = false;
};

}  // namespace plix::device
