/*
 * Runs the notification cycle around the SDK's start and the application's pauses. Awake keeps a
 * single controller and subscribes it to the SDK start; OnSDKStarted reads the remote values and
 * initialises the manager. After that a pause replaces the pending notification with a new one,
 * built by the delay or the time-of-day method, and a resume clears and reports. While the manager
 * is not initialised, pauses and resumes do nothing but log. The build methods fill _notification,
 * which ScheduleNotification hands over only when they return true.
 */
#include "sdk/device/notification_controller.h"

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/device/notification_data_dispatcher.h"

namespace plix::device {
namespace {

using standin::notifications::Notification;
using standin::notifications::NotificationChannel;

constexpr std::string_view kNotActive = "[Notification] Notification remote setting is NOT ACTIVE";
constexpr std::string_view kToleranceFormat =
    "[Notification] tolerance format should be 'HH:mm', etc '01:00' meaning 1 hour";
constexpr std::string_view kScheduleFormat = "[Notification] schedule time format should be 'HH:mm', etc '20:30'";
constexpr std::string_view kCreated = "[Notification] New Notification Object Created";

// "HH:mm" as hours and minutes; none unless there are at least two parts and both are integers.
std::optional<std::chrono::minutes> Tolerance(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto rest = text.substr(colon + 1);
  auto hours = engine::invariant::ParseInt(text.substr(0, colon));
  // The text is cut at a second colon, so a further part is ignored: '01:30:15' gives 90 minutes.
  // The parts are not limited to clock ranges, so '1:90' gives 150 minutes.
  auto minutes = engine::invariant::ParseInt(rest.substr(0, rest.find(':')));
  if (!hours || !minutes) return std::nullopt;
  return std::chrono::hours{*hours} + std::chrono::minutes{*minutes};
}

core::PlixGameManager::OnPlixSDKStartedDelegate StartedDelegate(NotificationController* self,
                                                                std::function<void()> body = nullptr) {
  // Unsubscribing passes no body, so the owner and the name have to identify the subscription.
  // Building both delegates here keeps those two equal.
  return {self, "OnSDKStarted", std::move(body)};
}

}  // namespace

void NotificationController::Awake() {
  for (auto* other : world().FindObjectsOfType<NotificationController>(true)) {
    if (other != this) {
      // The newcomer gives way and returns before subscribing, which leaves subscribed_ false, so
      // its OnDestroy does not unsubscribe anything.
      world().Destroy(&gameObject());
      return;
    }
  }
  world().DontDestroyOnLoad(&gameObject());
  auto* hub = core::PlixGameManager::Instance();
  if (!hub) {
    engine::Log::Error("[Notification] No PlixGameManager; no notification will be scheduled.");
    return;
  }
  subscribed_ = true;
  hub->SubscribeToPlixSDKStartedEvent(StartedDelegate(this, [this] { OnSDKStarted(); }));
}

void NotificationController::OnDestroy() {
  auto* hub = core::PlixGameManager::Instance();
  if (subscribed_ && hub) hub->UnSubscribeToPlixSDKStartedEvent(StartedDelegate(this));
}

void NotificationController::OnSDKStarted() {
  // A second run would append the four contents again and initialise the manager once more.
  if (sdkStarted_) return;
  sdkStarted_ = true;
  auto* hub = core::PlixGameManager::Instance();
  if (auto remote = hub ? hub->ABTestingManager() : nullptr) {
    _notificationDelay = remote->GetInt("retentionNotification_delay");
    _notificationActive = remote->GetBool("notificationActive");
    _localTimeNotificationActive = remote->GetBool("localTimeNotificationActive");
    _localNotificationTime = remote->GetString("localNotificationTime");
    _localNotificationToleranceTime = remote->GetString("localNotificationToleranceTime");
    for (int i = 1; i <= 4; ++i) {
      _notificationContents.push_back(remote->GetString(fmt::format("retentionNotification{}_content", i)));
    }
  } else {
    engine::Log::Error("[Notification] No A/B testing module; the notification settings cannot be read.");
  }

  // A missing A/B testing module ends here too, since _notificationActive is false by default and
  // the settings were not read.
  if (!_notificationActive) {
    engine::Log::Info(kNotActive);
    return;
  }
  if (!_notificationsManager) {
    engine::Log::Error("[Notification] No notification manager is set; no notification will be scheduled.");
    return;
  }
  // The channel carries the id that ScheduleNotification passes later, so it has to be set up
  // before the first notification is scheduled.
  _notificationsManager->Initialize(
      {NotificationChannel{std::string(ChannelId), std::string(ChannelName), std::string(ChannelDescription)}});
  engine::Log::Info("[Notification] Notification manager initialized");
  ClearNotificationIcons();
  SendNotificationCallback();
  // The constructor sends the status report; the object has no further use.
  NotificationDataDispatcher status;
}

bool NotificationController::ManagerInitialized() const {
  return _notificationsManager && _notificationsManager->Initialized();
}

void NotificationController::OnApplicationPause(bool pauseStatus) {
  if (!ManagerInitialized()) {
    engine::Log::Info("[Notification] Notification manager is NOT initialized");
    return;
  }
  if (pauseStatus) {
    if (!_notificationActive) {
      engine::Log::Info(kNotActive);
      return;
    }
    ScheduleNotification();
    return;
  }
  auto* hub = core::PlixGameManager::Instance();
  // On a resume before the SDK has started, these two steps are left to OnSDKStarted, which does
  // them itself.
  if (hub && hub->Started()) {
    ClearNotificationIcons();
    SendNotificationCallback();
  }
}

void NotificationController::ClearNotificationIcons() {
  if (_notificationsManager) _notificationsManager->DismissAllNotifications();
}

bool NotificationController::NotificationDataExist() {
  return standin::notifications::LocalNotificationManager::Get()->GetLastNotificationIntent().has_value();
}

void NotificationController::SendNotificationCallback() {
  engine::Log::Info("[Notification] trying to send Notification callback");
  // The manager is used without a check here: both callers have already made sure that it is set.
  auto intent = _notificationsManager->GetLastNotificationIntent();
  if (!intent) {
    engine::Log::Info(
        "[Notification] User did not launch app by tapping the notification, therefore there is no data for "
        "notification");
    return;
  }
  NotificationDataDispatcher callback(*intent);
}

void NotificationController::ScheduleNotification() {
  // Each pause starts with nothing pending, so repeated pauses do not pile up notifications. If
  // the build below fails, none is scheduled until a later pause.
  _notificationsManager->CancelAllNotifications();
  // Whole seconds, so that a time of day is met exactly.
  auto now = std::chrono::floor<std::chrono::seconds>(engine::Clock::LocalTimeNow());
  bool built = _localTimeNotificationActive ? BuildLocalTimeNotification(now) : BuildDelayNotification(now);
  if (!built) return;
  auto id = _notificationsManager->ScheduleNotification(*_notification, ChannelId);
  if (!id) {
    engine::Log::Error("[Notification] The notification cannot be scheduled: " + id.error());
    return;
  }
  _notificationsManager->Reschedule(*id, true);
  NotificationDataDispatcher scheduled(*_notification, _localTimeNotificationActive);
  engine::Log::Info("[Notification] New Notification Scheduled");
}

// The returned reference points into _notification, so the next call replaces what it refers to.
Notification& NotificationController::NewNotification() {
  _notification = _notificationsManager->CreateNotification();
  _notification->title = engine::Application::productName() + " Awaits You";
  _notification->body = core::PlixExtensions::GetRandom(_notificationContents);
  return *_notification;
}

bool NotificationController::BuildDelayNotification(engine::LocalTime now) {
  // The time is computed before a notification is created, so a delay beyond the clock's range
  // leaves _notification as it was.
  auto delivery = engine::LocalTimeAfter(now, std::chrono::hours{_notificationDelay});
  if (!delivery) {
    engine::Log::Error(fmt::format(
        "[Notification] retentionNotification_delay {} hours is past what the clock can represent; no notification "
        "is scheduled",
        _notificationDelay));
    return false;
  }
  NewNotification().deliveryTime = *delivery;
  engine::Log::Info(kCreated);
  return true;
}

bool NotificationController::BuildLocalTimeNotification(engine::LocalTime now) {
  using namespace std::chrono;
  // Created before the settings are parsed. When a parse fails it stays unused in _notification,
  // because the caller stops on false.
  auto& notification = NewNotification();
  auto tolerance = Tolerance(_localNotificationToleranceTime);
  if (!tolerance) {
    engine::Log::Error(kToleranceFormat);
    return false;
  }
  engine::Log::Info("[Notification] Local Time:" + engine::LocalTimeText(now));
  auto schedule = engine::ParseLocalTime(_localNotificationTime, now);
  if (!schedule) {
    engine::Log::Error(kScheduleFormat);
    return false;
  }
  engine::Log::Info("[Notification] Schedule Time:" + engine::LocalTimeText(*schedule));
  auto difference = duration_cast<seconds>(*schedule - now);
  // The components of the difference, each with its sign, as a time span gives them.
  auto total = difference.count();
  // Division and remainder truncate toward zero, so -5400 seconds, a time that passed 90 minutes
  // ago, prints as -1, -30 and 0.
  engine::Log::Info(fmt::format("[Notification] Time Difference Hours:{}:Minutes{}:Seconds:{}", total / 3600 % 24,
                                total / 60 % 60, total % 60));
  std::optional<engine::LocalTime> delivery = *schedule;
  // With 20:30 and a tolerance of 01:00, a pause at 20:00 is 30 minutes ahead and goes to the next
  // day, as does one at 21:00 with -30 minutes. At 19:30 the difference is exactly 60 minutes and
  // today is kept.
  if (difference < *tolerance) {
    delivery = engine::LocalTimeAfter(*schedule, hours{24});
    engine::Log::Info("[Notification] Scheduling for the next day");
  } else {
    engine::Log::Info("[Notification] Scheduling today");
  }
  // Empty only if adding the day failed; the schedule time assigned above is a value.
  if (!delivery) {
    engine::Log::Error(
        "[Notification] The next day is past what the clock can represent; no notification is scheduled");
    return false;
  }
  notification.deliveryTime = *delivery;
  engine::Log::Info("[Notification] Notification Scheduled at:" + engine::LocalTimeText(*delivery));
  engine::Log::Info(kCreated);
  return true;
}

}  // namespace plix::device
