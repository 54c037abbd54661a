#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/json.h"
#include "engine/process_instance.h"
#include "engine/result.h"

// The device's local notifications: channels, notifications scheduled for a local delivery time,
// cancelling the scheduled ones, dismissing the displayed ones, and the notification whose tap opened
// the application.
namespace standin::notifications {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("id", &NotificationChannel::id), Field("name", &NotificationChannel::name),
                           Field("description", &NotificationChannel::description));
  }
};

struct Notification {
  std::optional<int> id;  // given by the manager when scheduled
  std::string title;
  std::string body;
  std::optional<engine::LocalTime> deliveryTime;  // device local time
};

// A scheduled notification as the manager keeps it.
struct PendingNotification {
  std::string channelId;
  Notification notification;
  // Scheduled again when the application returns while it is still pending.
  bool reschedule = false;
};

// What the application was opened with: the tapped notification and its channel.
struct NotificationIntent {
  std::string channelId;
  Notification notification;
};

class ILocalNotifications {
 public:
  virtual ~ILocalNotifications() = default;
  virtual void Initialize(std::vector<NotificationChannel> channels) = 0;
  virtual bool Initialized() const = 0;
  virtual Notification CreateNotification() = 0;
  // Gives the notification its id; fails before `Initialize`, for an unknown channel and without a
  // delivery time.
  virtual engine::Result<int> ScheduleNotification(Notification& notification, std::string_view channelId) = 0;
  virtual void Reschedule(int id, bool reschedule) = 0;
  virtual void CancelAllNotifications() = 0;
  virtual void DismissAllNotifications() = 0;
  virtual std::optional<NotificationIntent> GetLastNotificationIntent() = 0;
};

// The one instance the SDK calls: a fresh `LocalNotifications` unless a test sets another; null puts back a fresh one.
std::shared_ptr<ILocalNotifications> MakeLocalNotifications();
using LocalNotificationManager = engine::StaticInstance<ILocalNotifications, &MakeLocalNotifications>;

}  // namespace standin::notifications
