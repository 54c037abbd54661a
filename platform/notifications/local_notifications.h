#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notifications/notification_manager.h"
#include "platform/stand_in.h"

namespace standin::notifications {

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

}  // namespace standin::notifications
