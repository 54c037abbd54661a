/*
 * Imitates a device's notification tray whose state outlives the process. One mutex guards the
 * lists, the state file is read at most once per object, and changes to the lists write the whole
 * state back. A notification moves from scheduled to displayed when DeliverDue finds its time
 * reached; a tap takes it out of either list and saves it as the opener of the next start. That
 * start turns it into the launch intent and removes it from the file. Initialize must come before
 * scheduling, since it supplies the channels.
 */
#include "platform/notifications/local_notifications.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace standin::notifications {
namespace {

// The flat JSON form of a pending notification: an absent id is written as 0 and an absent
// delivery time as an empty string.
struct StoredNotification {
  int id = 0;
  std::string channelId;
  std::string title;
  std::string body;
  std::string deliveryTime;
  bool reschedule = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using T = StoredNotification;
    return std::make_tuple(Field("id", &T::id), Field("channelId", &T::channelId), Field("title", &T::title),
                           Field("body", &T::body), Field("deliveryTime", &T::deliveryTime),
                           Field("reschedule", &T::reschedule));
  }
};

// The whole content of the state file. nextId is saved too, so that ids go on after a restart
// instead of repeating those still listed.
struct StoredState {
  int nextId = 1;
  std::vector<StoredNotification> scheduled;
  std::vector<StoredNotification> displayed;
  // The notification tapped while the game was closed: the next start is opened by it.
  std::optional<StoredNotification> openNextStart;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("nextId", &StoredState::nextId), Field("scheduled", &StoredState::scheduled),
                           Field("displayed", &StoredState::displayed),
                           Field("openNextStart", &StoredState::openNextStart));
  }
};

StoredNotification ToStored(const PendingNotification& pending) {
  const auto& n = pending.notification;
  // The values are matched to fields by position, so the order must follow StoredNotification;
  // swapped strings would still compile.
  return {n.id.value_or(0),
          pending.channelId,
          n.title,
          n.body,
          n.deliveryTime ? engine::LocalTimeText(*n.deliveryTime) : std::string(),
          pending.reschedule};
}

PendingNotification FromStored(const StoredNotification& stored) {
  PendingNotification pending;
  pending.channelId = stored.channelId;
  pending.reschedule = stored.reschedule;
  pending.notification.id = stored.id;
  pending.notification.title = stored.title;
  pending.notification.body = stored.body;
  pending.notification.deliveryTime = engine::ParseLocalTime(stored.deliveryTime, engine::LocalTime{});
  return pending;
}

std::vector<StoredNotification> ToStored(const std::vector<PendingNotification>& list) {
  std::vector<StoredNotification> stored;
  for (auto& pending : list) stored.push_back(ToStored(pending));
  return stored;
}

std::vector<PendingNotification> FromStored(const std::vector<StoredNotification>& list) {
  std::vector<PendingNotification> pending;
  for (auto& stored : list) pending.push_back(FromStored(stored));
  return pending;
}

engine::json::Json Details(const PendingNotification& pending) { return engine::json::ToJson(ToStored(pending)); }

// Empty when no data folder is set, which LoadOnce and Store take as the sign to stay in memory.
std::filesystem::path StatePath() {
  auto folder = engine::Application::persistentDataPath();
  if (folder.empty()) return {};
  return std::filesystem::path(folder) / LocalNotifications::StateFile;
}

}  // namespace

// Needs mutex_ held by the caller. The mutex is not recursive, so neither this nor Store may lock
// it.
void LocalNotifications::LoadOnce() {
  if (loaded_) return;
  // Set before reading, so that a missing or broken file is not tried again by each later call.
  loaded_ = true;
  auto path = StatePath();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return;
  // A file that cannot be opened reads as empty, so it is reported and moved aside like a broken one.
  auto text = engine::ReadFileText(path).value_or("");
  StoredState state;
  auto json = engine::json::Parse(text);
  // Parse errors and field errors end up in one status, so both take the same path below.
  auto status = json ? engine::json::FromJson(*json, state) : engine::Status(engine::Error{json.error()});
  if (!status) {
    // Kept aside for a person to look at; the device starts with no notifications.
    auto aside = engine::MoveAside(path);
    engine::Log::Error("Local notifications: " + path.string() + " cannot be read (" + status.error() + "); " +
                       (aside ? "moved to " + aside->string() : aside.error()));
    return;
  }
  // Ids start at 1 whatever the file says: a saved -5 gives 1, a saved 8 stays 8.
  nextId_ = std::max(1, state.nextId);
  scheduled_ = FromStored(state.scheduled);
  displayed_ = FromStored(state.displayed);
  // nextLaunchIntent_ is still empty at this point, so the Store below writes no openNextStart and
  // the same tap does not open the start after this one too.
  if (state.openNextStart) {
    auto opened = FromStored(*state.openNextStart);
    launchIntent_ = NotificationIntent{opened.channelId, opened.notification};
    // This start consumes it.
    Store();
  }
}

// Writes to a temporary file and renames it over the old one, so a write that fails midway leaves
// the previous state in place. Failures are only logged; the lists in memory stand.
void LocalNotifications::Store() {
  auto path = StatePath();
  if (path.empty()) return;
  StoredState state;
  state.nextId = nextId_;
  state.scheduled = ToStored(scheduled_);
  state.displayed = ToStored(displayed_);
  // Stays set for the rest of this run, so each later Store writes it again and the tap is not
  // lost.
  if (nextLaunchIntent_) {
    state.openNextStart = ToStored(PendingNotification{nextLaunchIntent_->channelId, nextLaunchIntent_->notification});
  }
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << engine::json::ToJson(state).dump(2) << '\n';
    if (!out) {
      engine::Log::Warning("Local notifications: cannot write " + temporary.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) engine::Log::Warning("Local notifications: cannot write " + path.string() + ": " + ec.message());
}

void LocalNotifications::Initialize(std::vector<NotificationChannel> channels) {
  std::lock_guard lock(mutex_);
  LoadOnce();
  // The ids are copied out first because channels is moved from below.
  engine::json::Json names = engine::json::Json::array();
  for (auto& channel : channels) names.push_back(channel.id);
  channels_ = std::move(channels);
  initialized_ = true;
  sent_.Append("initialize", {{"channels", names}});
}

bool LocalNotifications::Initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

Notification LocalNotifications::CreateNotification() { return Notification{}; }

engine::Result<int> LocalNotifications::ScheduleNotification(Notification& notification, std::string_view channelId) {
  std::lock_guard lock(mutex_);
  LoadOnce();
  // All checks come before the first change, so a refused call uses up no id and leaves the
  // caller's notification as it was.
  if (!initialized_) return engine::Error{"the notification manager is not initialised"};
  bool known = std::any_of(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channelId; });
  if (!known) return engine::Error{"unknown notification channel '" + std::string(channelId) + "'"};
  if (!notification.deliveryTime) return engine::Error{"a notification needs a delivery time"};
  // Stopping here keeps nextId_++ from overflowing; the largest int is itself not given out.
  if (nextId_ == std::numeric_limits<int>::max()) return engine::Error{"every notification id is used up"};
  // The id goes into the caller's object and, through it, into the stored copy: with nextId_ at 5,
  // the call returns 5 and the file keeps 6.
  notification.id = nextId_++;
  PendingNotification pending{std::string(channelId), notification, false};
  scheduled_.push_back(pending);
  Store();
  sent_.Append("schedule", Details(pending));
  return *notification.id;
}

void LocalNotifications::Reschedule(int id, bool reschedule) {
  std::lock_guard lock(mutex_);
  for (auto& pending : scheduled_) {
    if (pending.notification.id == id) pending.reschedule = reschedule;
  }
  Store();
}

void LocalNotifications::CancelAllNotifications() {
  std::lock_guard lock(mutex_);
  LoadOnce();
  scheduled_.clear();
  Store();
  sent_.Append("cancelAll");
}

void LocalNotifications::DismissAllNotifications() {
  std::lock_guard lock(mutex_);
  LoadOnce();
  displayed_.clear();
  Store();
  sent_.Append("dismissAll");
}

std::optional<NotificationIntent> LocalNotifications::GetLastNotificationIntent() {
  std::lock_guard lock(mutex_);
  LoadOnce();
  // What opened this start. A tap made during this run goes to nextLaunchIntent_ and does not show
  // here.
  return launchIntent_;
}

std::vector<NotificationChannel> LocalNotifications::Channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

std::vector<PendingNotification> LocalNotifications::Scheduled() {
  std::lock_guard lock(mutex_);
  LoadOnce();
  return scheduled_;
}

std::vector<PendingNotification> LocalNotifications::Displayed() {
  std::lock_guard lock(mutex_);
  LoadOnce();
  return displayed_;
}

void LocalNotifications::DeliverDue() {
  std::lock_guard lock(mutex_);
  LoadOnce();
  auto now = engine::Clock::LocalTimeNow();
  // Puts those still waiting first and those due last, each group in its old order. With times
  // 9:00, 12:00 and 10:00 and now 10:00, 12:00 stays and 9:00 and 10:00 are displayed; one without
  // a time keeps waiting.
  auto due = std::stable_partition(scheduled_.begin(), scheduled_.end(), [now](auto& p) {
    return !p.notification.deliveryTime || *p.notification.deliveryTime > now;
  });
  // Must precede the erase, since due points into scheduled_.
  displayed_.insert(displayed_.end(), due, scheduled_.end());
  scheduled_.erase(due, scheduled_.end());
  Store();
}

engine::Status LocalNotifications::TapForNextStart(int id) {
  std::lock_guard lock(mutex_);
  LoadOnce();
  for (auto* list : {&displayed_, &scheduled_}) {
    auto it = std::find_if(list->begin(), list->end(), [id](auto& p) { return p.notification.id == id; });
    if (it == list->end()) continue;
    // Copied before the erase makes the iterator invalid. A second tap replaces the first as the
    // opener.
    nextLaunchIntent_ = NotificationIntent{it->channelId, it->notification};
    list->erase(it);
    Store();
    return engine::Status::Ok();
  }
  return engine::Error{"no notification has the id " + std::to_string(id)};
}

void LocalNotifications::LaunchIntent(std::optional<NotificationIntent> intent) {
  std::lock_guard lock(mutex_);
  // Loading first matters: a load after this call could replace the given intent with the one from
  // the file.
  LoadOnce();
  launchIntent_ = std::move(intent);
}

std::shared_ptr<ILocalNotifications> MakeLocalNotifications() { return std::make_shared<LocalNotifications>(); }

}  // namespace standin::notifications
