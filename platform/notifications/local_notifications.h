#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/json.h"
#include "engine/process_instance.h"
#include "engine/result.h"
#include "platform/stand_in.h"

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

// Keeps the scheduled and displayed notifications in <data-dir>/local_notifications.json, so that a
// later start knows them and which of them opened it (in memory only when no data folder is set).
// Calls are also noted in local_notifications.jsonl.
class LocalNotifications : public ILocalNotifications {
 public:
  static constexpr std::string_view StateFile = "local_notifications.json";

  void Initialize(std::vector<NotificationChannel> channels) override;
  bool Initialized() const override;
  Notification CreateNotification() override;
  engine::Result<int> ScheduleNotification(Notification& notification, std::string_view channelId) override;
  void Reschedule(int id, bool reschedule) override;
  void CancelAllNotifications() override;
  void DismissAllNotifications() override;
  std::optional<NotificationIntent> GetLastNotificationIntent() override;

  // --- test controls ---
  std::vector<NotificationChannel> Channels() const;
  std::vector<PendingNotification> Scheduled();
  std::vector<PendingNotification> Displayed();
  // Shows every scheduled notification whose delivery time has come (device local time).
  void DeliverDue();
  // The player taps a scheduled or displayed notification while the game is closed: it goes away and
  // opens the next start. Fails for an unknown id.
  engine::Status TapForNextStart(int id);
  // The intent this start was opened with.
  void LaunchIntent(std::optional<NotificationIntent> intent);
  const SentLog& sent() const { return sent_; }

 private:
  void LoadOnce();
  void Store();

  mutable std::mutex mutex_;
  bool loaded_ = false;
  bool initialized_ = false;
  int nextId_ = 1;
  std::vector<NotificationChannel> channels_;
  std::vector<PendingNotification> scheduled_;
  std::vector<PendingNotification> displayed_;
  std::optional<NotificationIntent> launchIntent_;
  std::optional<NotificationIntent> nextLaunchIntent_;
  SentLog sent_{"local_notifications.jsonl"};
};

// The process's instance: a fresh `LocalNotifications` unless a test sets another (null: a fresh one again).
std::shared_ptr<ILocalNotifications> MakeLocalNotifications();
using LocalNotificationManager = engine::StaticInstance<ILocalNotifications, &MakeLocalNotifications>;

}  // namespace standin::notifications
