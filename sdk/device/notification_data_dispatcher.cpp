/*
 * Turns a tapped notification, the permission status or a newly scheduled notification into a log
 * line and a game event. Each constructor gathers its texts and passes them to Dispatch as a flat
 * list, the event's name first and then keys and values in turn. The permission is read through
 * the shared plug-in bridge, whose failures end as false.
 */
#include "sdk/device/notification_data_dispatcher.h"

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/device/plix_android_bridge.h"
#include "sdk/device/tracking.h"

namespace plix::device {
namespace {

using core::TextArray;
using engine::invariant::ToString;

// A notification without an id is reported with an empty text, so the keys and values after it
// keep their places.
std::string IdText(const std::optional<int>& id) { return id ? ToString(*id) : std::string(); }

void Dispatch(TextArray data) {
  auto* hub = core::PlixGameManager::Instance();
  // With no hub or no event module the data is not queued, so a module that appears later will not
  // receive it.
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Error("[Notification] No game event module; the notification event is dropped.");
    return;
  }
  events->DispatchGameEvent(core::GameEventType::OnExternalEventCallback, std::move(data));
}

}  // namespace

NotificationDataDispatcher::NotificationDataDispatcher(
    const standin::notifications::NotificationIntent& androidNotificationIntentData)
    : _androidNotificationIntentData(androidNotificationIntentData) {
  const auto& notification = androidNotificationIntentData.notification;
  engine::Log::Info(fmt::format("[TRACK] Notification callback dispathing :id{}:title{}:body{}",
                                IdText(notification.id), notification.title, notification.body));
  Dispatch({"Notification_Callback", "session_id", CurrentSessionIdText(), "notification_id", IdText(notification.id),
            "notification_title", notification.title, "notification_body", notification.body, "notification_channel",
            androidNotificationIntentData.channelId});
}

NotificationDataDispatcher::NotificationDataDispatcher() {
  std::string platform(engine::EnumName(engine::Application::platform()));
  std::string status(ToString(AreNotificationsEnabledInternal()));
  engine::Log::Info(fmt::format("[TRACK] Notification status event dispatching platform:{}:notification_status:{}",
                                platform, status));
  Dispatch({"Notification_Status", "session_id", CurrentSessionIdText(), "platform", platform, "notification_status",
            status});
}

NotificationDataDispatcher::NotificationDataDispatcher(const standin::notifications::Notification& notification,
                                                       bool isLocalTimeNotificationActive) {
  // The permission goes to the log alone: the event below does not carry it, and a failing plug-in
  // call does not hold the event back.
  engine::Log::Info(fmt::format("Notifications Enabled for Android:{}", ToString(AreNotificationsEnabledInternal())));
  // A notification without a delivery time gets an empty value, which keeps the key paired.
  std::string deliveryTime = notification.deliveryTime ? engine::LocalTimeText(*notification.deliveryTime) : "";
  std::string type(isLocalTimeNotificationActive ? LOCAL_TIME_BASED : CONSTANT_DELAY_BASED);
  engine::Log::Info(fmt::format(
      "[TRACK] Notification schedule event dispathing :id{}:title{}:body{}:delivery_time{}:notification_type:{}",
      IdText(notification.id), notification.title, notification.body, deliveryTime, type));
  Dispatch({"Notification_Scheduled", "session_id", CurrentSessionIdText(), "notification_id", IdText(notification.id),
            "notification_title", notification.title, "notification_body", notification.body,
            "notification_delivery_time", deliveryTime, "notification_type", type});
}

bool NotificationDataDispatcher::AreNotificationsEnabledInternal() {
  // The class name is shared with the vibration code, so it is set right before the object is
  // requested; otherwise the object would be of whichever class was named last.
  PlixAndroidBridge::NATIVE_CLASS_NAME(std::string(NOTIFICATION_STATUS_CLASS));
  auto status = PlixAndroidBridge::UtilsClass();
  // A missing class is turned into the same result type as a failed call, so the single check
  // below handles both.
  auto enabled =
      status ? (*status)->CallBool("areNotificationsEnabled") : engine::Result<bool>(engine::Error{status.error()});
  if (!enabled) {
    engine::Log::Error("[Notification] The notification status cannot be read: " + enabled.error());
    return false;
  }
  return *enabled;
}

}  // namespace plix::device
