/*
 * Exercises scheduling, delivery, cancelling and restart of local notifications with a controlled
 * clock. Local time is fixed at two hours ahead of UTC, and a notification appears when DeliverDue
 * runs at or after its delivery time. Channels must be initialized before anything can be
 * scheduled. Restart is simulated by constructing another manager over the same data folder, where
 * a state file carries the schedule, the next id and a pending tap.
 */
#include "platform/notifications/local_notifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/device.h"
#include "tests/support/test_world.h"

namespace {

using standin::notifications::LocalNotifications;
using standin::notifications::Notification;
using standin::notifications::NotificationChannel;
using standin::notifications::NotificationIntent;

// The text must be a valid local time, because the parse result is dereferenced unchecked.
engine::LocalTime At(std::string_view text) { return *engine::ParseLocalTime(text, {}); }

Notification Due(std::string_view when, std::string title = "Title") {
  Notification n;
  n.title = std::move(title);
  n.body = "Body";
  n.deliveryTime = At(when);
  return n;
}

class LocalNotificationsTest : public ::testing::Test {
 protected:
  LocalNotificationsTest() {
    tw.clock().SetUtcOffset(std::chrono::hours{2});
    SetLocalNow("2024-03-10 12:00:00");
  }

  void SetLocalNow(std::string_view text) {
    // Turns local time into UTC by taking off the two-hour offset set in the constructor: 12:00
    // local becomes 10:00 UTC. The two offsets must stay equal.
    tw.clock().SetUtcNow(engine::UtcTime{At(text).time_since_epoch() - std::chrono::hours{2}});
  }

  // Points the device at the temporary folder. Tests that go through the state file call this
  // before they construct a manager, so that the manager finds the file there.
  void UseDataFolder() {
    engine::Device::Update([this](engine::DeviceFacts& f) { f.persistentDataPath = dir.path(); });
  }

  static void Initialize(LocalNotifications& manager) {
    manager.Initialize({NotificationChannel{"Main", "Main", "Main"}});
  }

  testing_support::TestWorld tw;
  testing_support::TempDir dir;
};

TEST_F(LocalNotificationsTest, SchedulesOnlyWhenItCan) {
  LocalNotifications manager;
  auto early = Due("2024-03-10 20:00:00");
  EXPECT_FALSE(manager.ScheduleNotification(early, "Main").ok()) << "before the channels are set up";
  Initialize(manager);

  auto unknown = Due("2024-03-10 20:00:00");
  EXPECT_FALSE(manager.ScheduleNotification(unknown, "Other").ok());
  auto timeless = manager.CreateNotification();
  // A notification fresh from CreateNotification has no delivery time, so there is no moment to
  // schedule it for.
  EXPECT_FALSE(manager.ScheduleNotification(timeless, "Main").ok());
  EXPECT_TRUE(manager.Scheduled().empty());
  // A refused request leaves the caller's notification without an id.
  EXPECT_FALSE(unknown.id);

  auto first = Due("2024-03-10 20:00:00");
  auto second = Due("2024-03-11 09:00:00");
  EXPECT_EQ(*manager.ScheduleNotification(first, "Main"), 1);
  EXPECT_EQ(*manager.ScheduleNotification(second, "Main"), 2);
  // Scheduling also writes the new id into the notification passed in, so that argument must be a
  // variable and not a temporary.
  EXPECT_EQ(first.id, 1);
  // Addresses the notification by its id, 2, which is the second entry at index 1 below.
  manager.Reschedule(2, true);
  auto scheduled = manager.Scheduled();
  ASSERT_EQ(scheduled.size(), 2u);
  EXPECT_FALSE(scheduled[0].reschedule);
  EXPECT_TRUE(scheduled[1].reschedule);
}

TEST_F(LocalNotificationsTest, ShowsDueNotificationsAndCancelsOrDismissesThemAll) {
  LocalNotifications manager;
  Initialize(manager);
  for (auto when : {"2024-03-10 13:00:00", "2024-03-10 15:00:00", "2024-03-11 13:00:00"}) {
    auto n = Due(when);
    ASSERT_TRUE(manager.ScheduleNotification(n, "Main").ok());
  }
  SetLocalNow("2024-03-10 15:00:00");
  // Moving the clock shows nothing by itself; delivery happens in this call. At 15:00 the
  // notifications due at 13:00 and 15:00 are shown, and the one for the next day stays scheduled.
  manager.DeliverDue();
  EXPECT_EQ(manager.Displayed().size(), 2u) << "a delivery time that has come, inclusive";
  EXPECT_EQ(manager.Scheduled().size(), 1u);

  manager.CancelAllNotifications();
  EXPECT_TRUE(manager.Scheduled().empty());
  EXPECT_EQ(manager.Displayed().size(), 2u) << "cancelling leaves the displayed ones";
  manager.DismissAllNotifications();
  EXPECT_TRUE(manager.Displayed().empty());
}

TEST_F(LocalNotificationsTest, ALaterStartKnowsTheNotificationsAndWhichOneOpenedIt) {
  UseDataFolder();
  {
    // This manager lives in its own scope and is destroyed before the next one is made, as when an
    // app ends and starts again. What the next one knows must come from the stored state.
    LocalNotifications running;
    Initialize(running);
    auto first = Due("2024-03-10 20:00:00", "First");
    auto second = Due("2024-03-11 20:00:00", "Second");
    ASSERT_TRUE(running.ScheduleNotification(first, "Main").ok());
    ASSERT_TRUE(running.ScheduleNotification(second, "Main").ok());
    EXPECT_FALSE(running.GetLastNotificationIntent());
    // Ids 1 and 2 were handed out, so a tap on 7 has nothing to refer to.
    EXPECT_FALSE(running.TapForNextStart(7).ok());
    ASSERT_TRUE(running.TapForNextStart(*second.id).ok());
    EXPECT_FALSE(running.GetLastNotificationIntent()) << "the tap opens the next start, not this one";
  }

  LocalNotifications next;
  // Read before Initialize, since the opening notification must be known without setting up
  // channels.
  auto intent = next.GetLastNotificationIntent();
  ASSERT_TRUE(intent);
  EXPECT_EQ(intent->channelId, "Main");
  EXPECT_EQ(intent->notification.id, 2);
  EXPECT_EQ(intent->notification.title, "Second");
  EXPECT_EQ(engine::LocalTimeText(*intent->notification.deliveryTime), "2024-03-11 20:00:00");
  ASSERT_EQ(next.Scheduled().size(), 1u) << "the tapped one is gone";
  EXPECT_EQ(next.Scheduled()[0].notification.title, "First");
  Initialize(next);
  auto third = Due("2024-03-12 20:00:00");
  EXPECT_EQ(*next.ScheduleNotification(third, "Main"), 3) << "ids go on from the stored ones";

  // A third start finds no intent, because the second one used the tap up.
  EXPECT_FALSE(LocalNotifications().GetLastNotificationIntent()) << "only the start after the tap is opened by it";
}

TEST_F(LocalNotificationsTest, AnUnreadableStateFileIsKeptAsideAndTheDeviceStartsEmpty) {
  UseDataFolder();
  // The JSON is cut off inside the list, as after an interrupted write.
  std::ofstream(dir.File(LocalNotifications::StateFile)) << "{\"scheduled\": [";
  LocalNotifications manager;
  EXPECT_TRUE(manager.Scheduled().empty());
  EXPECT_TRUE(tw.log().Contains("local_notifications.json cannot be read"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("local_notifications.json.unreadable")));
}

}  // namespace

namespace {

TEST_F(LocalNotificationsTest, AStoredNextIdAtTheTopOfItsRangeRefusesANewNotification) {
  UseDataFolder();
  // 2147483646 is one below the largest 32-bit signed integer. It is still handed out; the next id
  // would be the maximum itself, and that is refused, so the counter never has to step past the
  // range.
  std::ofstream(dir.File(LocalNotifications::StateFile)) << R"({"nextId": 2147483646, "scheduled": []})";
  LocalNotifications manager;
  Initialize(manager);
  auto last = Due("2024-03-10 20:00:00");
  EXPECT_EQ(*manager.ScheduleNotification(last, "Main"), 2147483646);
  auto past = Due("2024-03-10 21:00:00");
  auto refused = manager.ScheduleNotification(past, "Main");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "every notification id is used up");
  EXPECT_EQ(manager.Scheduled().size(), 1u);
  EXPECT_FALSE(past.id);
}

// A plain open of a FIFO for reading blocks until a writer appears. The manager must therefore
// notice the file's kind before opening it, or this test would hang.
TEST_F(LocalNotificationsTest, AStateFileThatIsNotAFileIsKeptAsideWithoutWaiting) {
  UseDataFolder();
  std::ofstream(dir.File(LocalNotifications::StateFile)) << "[";
  // The first broken state goes aside as local_notifications.json.unreadable.
  EXPECT_TRUE(LocalNotifications().Scheduled().empty());
  // mkfifo fails if the name exists, so its success also shows that the first broken file was
  // moved away and not copied.
  ASSERT_EQ(mkfifo(dir.File(LocalNotifications::StateFile).c_str(), 0600), 0);
  LocalNotifications manager;
  EXPECT_TRUE(manager.Scheduled().empty());
  // The plain aside name is taken by the first file, so the second gets a number and neither
  // overwrites the other.
  EXPECT_TRUE(std::filesystem::exists(dir.File("local_notifications.json.unreadable-2")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("local_notifications.json.unreadable-2")));
}

}  // namespace
