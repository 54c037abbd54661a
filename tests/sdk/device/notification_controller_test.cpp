#include "sdk/device/notification_controller.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/device.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/device/notification_data_dispatcher.h"
#include "sdk/device/notification_initializer.h"
#include "tests/sdk/device/device_fixture.h"

namespace plix_test {
namespace {

using standin::notifications::Notification;
using standin::notifications::NotificationIntent;
using Texts = std::vector<std::string>;

constexpr const char* kChannel = "Notification_Android_Channel";
// Stored as a session record before the start and expected back in the reports as kSessionIdText,
// so the two must keep the same digits.
constexpr std::int64_t kSessionId = 17100720000004321;
constexpr const char* kSessionIdText = "17100720000004321";

class NotificationTest : public DeviceTest {
 protected:
  // Defaults for a working delay mode. The four texts are alike, so a test can check the body
  // without knowing which one was picked. The two time strings matter once a test turns
  // time-of-day mode on.
  NotificationTest() {
    remote->bools["notificationActive"] = true;
    remote->ints["retentionNotification_delay"] = 24;
    remote->strings["localNotificationTime"] = "20:00";
    remote->strings["localNotificationToleranceTime"] = "01:00";
    for (int i = 1; i <= 4; ++i) {
      remote->strings["retentionNotification" + std::to_string(i) + "_content"] = "The court is waiting";
    }
    // The session the data module loads.
    plix::data::StoreRecord(
        plix::data::TrackingData::storageKey,
        plix::data::TrackingData(1, 0, 0, 1710064800000, -1, 1710064800000, -1, 0, 0, 0, false, kSessionId, 0));
  }

  void Start() { StartSdk(); }

  // Moves the clock first, because the delivery time is worked out from the local time at which
  // the pause arrives.
  void PauseAt(std::string_view localTime) {
    SetLocalNow(localTime);
    tw.world().SendApplicationPause(true);
  }

  std::vector<Texts> Reports(const std::string& name) const {
    std::vector<Texts> found;
    for (auto& data : Sent(GameEventType::OnExternalEventCallback)) {
      if (!data.empty() && data[0] == name) found.push_back(data);
    }
    return found;
  }

  // With none or several pending, returns a count such as "scheduled: 2". That equals no expected
  // time, so the comparison fails with a readable cause.
  std::string OnlyDeliveryTime() {
    auto scheduled = notifications->Scheduled();
    if (scheduled.size() != 1) return "scheduled: " + std::to_string(scheduled.size());
    return engine::LocalTimeText(*scheduled[0].notification.deliveryTime);
  }
};

// With a 24-hour delay, a pause at 10:00 gives 10:00 the next day. A second pause at 10:05 gives
// 10:05 the next day, and one notification is left pending, not two.
TEST_F(NotificationTest, DelayModeSchedulesOneNotificationTheDelayLaterAtEachPause) {
  Start();
  PauseAt("2024-03-10 10:00:00");
  EXPECT_EQ(OnlyDeliveryTime(), "2024-03-11 10:00:00");
  tw.world().SendApplicationPause(false);
  PauseAt("2024-03-10 10:05:00");
  EXPECT_EQ(OnlyDeliveryTime(), "2024-03-11 10:05:00") << "the pending one is replaced";

  auto pending = notifications->Scheduled().at(0);
  EXPECT_EQ(pending.channelId, kChannel);
  EXPECT_TRUE(pending.reschedule);
  EXPECT_EQ(pending.notification.title, "Court Awaits You");
  EXPECT_EQ(pending.notification.body, "The court is waiting");
  auto reports = Reports("Notification_Scheduled");
  ASSERT_EQ(reports.size(), 2u);
  // Both schedules are reported although the first was replaced, and the second carries id 2. The
  // data is the name followed by key and value pairs in a fixed order.
  EXPECT_EQ(reports[1],
            (Texts{"Notification_Scheduled", "session_id", kSessionIdText, "notification_id", "2", "notification_title",
                   "Court Awaits You", "notification_body", "The court is waiting", "notification_delivery_time",
                   "2024-03-11 10:05:00", "notification_type", "constant_delay_based"}));
  EXPECT_TRUE(tw.log().Has("Notifications Enabled for Android:True"));
  EXPECT_TRUE(
      tw.log().Has("[TRACK] Notification schedule event dispathing :id2:titleCourt Awaits You:bodyThe court is "
                   "waiting:delivery_time2024-03-11 10:05:00:notification_type:constant_delay_based"));
  EXPECT_EQ(tw.log().Count("[Notification] New Notification Scheduled"), 2);
}

TEST_F(NotificationTest, TheTitleIsTheProductNameAndTheBodyOneOfTheRemoteTexts) {
  engine::Device::Update([](engine::DeviceFacts& f) { f.productName = "Judge Judy's Court"; });
  remote->strings["retentionNotification1_content"] = "";
  remote->strings["retentionNotification2_content"] = "Two";
  remote->strings.erase("retentionNotification3_content");
  remote->strings["retentionNotification4_content"] = "Four";
  Start();
  std::set<std::string> bodies;
  // One pause shows one body, so many are needed to see them all. If four slots are equally
  // likely, the chance that a given one never comes up in 40 picks is 0.75 to the power 40, about
  // 1 in 100,000.
  for (int i = 0; i < 40; ++i) {
    PauseAt("2024-03-10 10:00:00");
    auto pending = notifications->Scheduled().at(0);
    EXPECT_EQ(pending.notification.title, "Judge Judy's Court Awaits You");
    bodies.insert(pending.notification.body);
  }
  EXPECT_EQ(bodies, (std::set<std::string>{"", "Two", "Four"})) << "empty remote texts are candidates too";
}

// The time left until 20:00 is compared with the one-hour tolerance, and exactly one hour is still
// enough: 19:00:00 leaves 1:00:00 and stays today, while 19:00:01 leaves 0:59:59 and moves to
// tomorrow. At 21:00 the difference is minus one hour, which is below the tolerance too.
TEST_F(NotificationTest, TimeOfDayModeSchedulesTodayUnlessTheTimeIsLessThanTheToleranceAway) {
  remote->bools["localTimeNotificationActive"] = true;
  Start();
  struct Case {
    const char* now;
    const char* delivery;
    const char* difference;
    const char* day;
  };
  for (auto c : {Case{"18:30:00", "2024-03-10 20:00:00", "Hours:1:Minutes30:Seconds:0", "Scheduling today"},
                 Case{"19:00:00", "2024-03-10 20:00:00", "Hours:1:Minutes0:Seconds:0", "Scheduling today"},
                 Case{"19:00:01", "2024-03-11 20:00:00", "Hours:0:Minutes59:Seconds:59", "Scheduling for the next day"},
                 Case{"19:30:00", "2024-03-11 20:00:00", "Hours:0:Minutes30:Seconds:0", "Scheduling for the next day"},
                 Case{"20:00:00", "2024-03-11 20:00:00", "Hours:0:Minutes0:Seconds:0", "Scheduling for the next day"},
                 Case{"21:00:00", "2024-03-11 20:00:00", "Hours:-1:Minutes0:Seconds:0", "Scheduling for the next day"},
                 Case{"00:10:00", "2024-03-10 20:00:00", "Hours:19:Minutes50:Seconds:0", "Scheduling today"}}) {
    // Cleared for each case, or a line logged by an earlier case could satisfy the checks of this
    // one.
    tw.log().Clear();
    PauseAt(std::string("2024-03-10 ") + c.now);
    EXPECT_EQ(OnlyDeliveryTime(), c.delivery) << c.now;
    EXPECT_TRUE(tw.log().Has(std::string("[Notification] Time Difference ") + c.difference)) << c.now;
    EXPECT_TRUE(tw.log().Has(std::string("[Notification] ") + c.day)) << c.now;
    EXPECT_TRUE(tw.log().Has(std::string("[Notification] Notification Scheduled at:") + c.delivery)) << c.now;
    tw.world().SendApplicationPause(false);
  }
  EXPECT_TRUE(tw.log().Has("[Notification] Local Time:2024-03-10 00:10:00"));
  EXPECT_TRUE(tw.log().Has("[Notification] Schedule Time:2024-03-10 20:00:00"));
  auto reports = Reports("Notification_Scheduled");
  ASSERT_FALSE(reports.empty());
  // With the name at index 0, the fifth pair's value, the delivery time, is at 10, and the
  // sixth's, the type, at 12.
  EXPECT_EQ(reports.back().at(10), "2024-03-10 20:00:00");
  EXPECT_EQ(reports.back().at(12), "local_time_based");
}

// One rejected setting and the error expected for it. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct BadTimes {
  const char* name;
  const char* tolerance;
  const char* schedule;
  const char* error;

  friend void PrintTo(const BadTimes& c, std::ostream* out) {
    *out << "tolerance \"" << c.tolerance << "\", schedule \"" << c.schedule << "\"";
  }
};

class BadTimeOfDayTest : public NotificationTest, public ::testing::WithParamInterface<BadTimes> {};

// A time that cannot be used stops this pause from scheduling and reporting. Comparing the whole
// error list also proves that a single error is logged.
TEST_P(BadTimeOfDayTest, SchedulesNothingAtThatPauseAndSaysWhy) {
  remote->bools["localTimeNotificationActive"] = true;
  remote->strings["localNotificationToleranceTime"] = GetParam().tolerance;
  remote->strings["localNotificationTime"] = GetParam().schedule;
  Start();
  PauseAt("2024-03-10 10:00:00");
  EXPECT_TRUE(notifications->Scheduled().empty());
  EXPECT_TRUE(Reports("Notification_Scheduled").empty());
  EXPECT_FALSE(tw.log().Contains("New Notification Scheduled"));
  auto errors = tw.log().texts(engine::LogLevel::Error);
  EXPECT_EQ(errors, Texts{GetParam().error});
}

constexpr const char* kToleranceError = "[Notification] tolerance format should be 'HH:mm', etc '01:00' meaning 1 hour";
constexpr const char* kScheduleError = "[Notification] schedule time format should be 'HH:mm', etc '20:30'";

// Each case spoils one of the two settings and leaves the other valid, so the error shows which
// one was refused.
INSTANTIATE_TEST_SUITE_P(Cases, BadTimeOfDayTest,
                         ::testing::Values(BadTimes{"ToleranceWithoutMinutes", "01", "20:00", kToleranceError},
                                           BadTimes{"EmptyTolerance", "", "20:00", kToleranceError},
                                           BadTimes{"ToleranceHoursNotANumber", "aa:00", "20:00", kToleranceError},
                                           BadTimes{"ToleranceMinutesNotANumber", "01:xx", "20:00", kToleranceError},
                                           BadTimes{"ToleranceHoursAFraction", "1.5:00", "20:00", kToleranceError},
                                           BadTimes{"EmptySchedule", "01:00", "", kScheduleError},
                                           BadTimes{"ScheduleInWords", "01:00", "eight", kScheduleError},
                                           BadTimes{"ScheduleHourOutOfRange", "01:00", "25:00", kScheduleError},
                                           // Past what the clock represents.
                                           BadTimes{"ScheduleDatePastTheClock", "01:00", "9999-12-31 23:59",
                                                    kScheduleError}),
                         [](const auto& info) { return std::string(info.param.name); });

class DelayPastTheClockTest : public NotificationTest, public ::testing::WithParamInterface<int> {};

// The delay is a valid number here, but adding it to the current time leaves the clock's range.
// The message must repeat the number, sign included.
TEST_P(DelayPastTheClockTest, SchedulesNothingAndSaysWhy) {
  remote->ints["retentionNotification_delay"] = GetParam();
  Start();
  PauseAt("2024-03-10 10:00:00");
  EXPECT_TRUE(notifications->Scheduled().empty());
  EXPECT_TRUE(Reports("Notification_Scheduled").empty());
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Error),
            Texts{"[Notification] retentionNotification_delay " + std::to_string(GetParam()) +
                  " hours is past what the clock can represent; no notification is scheduled"});
}

// 2100000 hours is 87500 days, about 239.6 years, which from March 2024 ends in 2263, while the
// clock's range ends in April 2262. The other two overshoot by far, one in each direction.
INSTANTIATE_TEST_SUITE_P(
    Hours, DelayPastTheClockTest, ::testing::Values(2147483647, -2147483647, 2100000), [](const auto& info) {
      // Names go by position: reordering the values would mislabel them, and a fourth would get
      // the third's name, which GoogleTest rejects as a duplicate.
      return std::string(info.index == 0 ? "LargestInt" : info.index == 1 ? "SmallestInt" : "JustPastTheClock");
    });

// At 23:00 the 23:30 slot is 30 minutes away, less than the one-hour tolerance, so the controller
// turns to the next day. The current time still fits the clock, but 23:30 on 12 April 2262 does
// not.
TEST_F(NotificationTest, ANextDayPastTheClocksRangeSchedulesNothing) {
  remote->bools["localTimeNotificationActive"] = true;
  remote->strings["localNotificationTime"] = "23:30";
  Start();
  PauseAt("2262-04-11 23:00:00");
  EXPECT_TRUE(notifications->Scheduled().empty());
  EXPECT_TRUE(
      tw.log().Has("[Notification] The next day is past what the clock can represent; no notification is scheduled"));
}

TEST_F(NotificationTest, AtTheStartClearsTheDisplayedOnesAndReportsTheOpeningNotificationAndTheStatus) {
  notifications->Initialize({{"Old", "Old", "Old"}});
  Notification shown;
  shown.deliveryTime = engine::Clock::LocalTimeNow();
  ASSERT_TRUE(notifications->ScheduleNotification(shown, "Old").ok());
  notifications->DeliverDue();
  Notification tapped{41, "Court Awaits You", "Order in the court", std::nullopt};
  notifications->LaunchIntent(NotificationIntent{kChannel, tapped});

  Start();
  EXPECT_TRUE(notifications->Displayed().empty());
  auto channels = notifications->Channels();
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].id, kChannel);
  EXPECT_EQ(channels[0].name, "Plix_Notifications");
  EXPECT_EQ(channels[0].description, "Plix_Notifications");
  // The full list is compared, which fixes the order, callback before status, and shows that the
  // start sends no other external event.
  EXPECT_EQ(Sent(GameEventType::OnExternalEventCallback),
            (std::vector<Texts>{
                {"Notification_Callback", "session_id", kSessionIdText, "notification_id", "41", "notification_title",
                 "Court Awaits You", "notification_body", "Order in the court", "notification_channel", kChannel},
                {"Notification_Status", "session_id", kSessionIdText, "platform", "Android", "notification_status",
                 "True"}}));
  EXPECT_TRUE(tw.log().Has("[Notification] Notification manager initialized"));
  EXPECT_TRUE(
      tw.log().Has("[TRACK] Notification callback dispathing :id41:titleCourt Awaits You:bodyOrder in the court"));
  EXPECT_TRUE(tw.log().Has("[TRACK] Notification status event dispatching platform:Android:notification_status:True"));
}

TEST_F(NotificationTest, WithoutAnOpeningNotificationOnlyTheStatusIsReported) {
  Start();
  EXPECT_TRUE(tw.log().Has("[Notification] trying to send Notification callback"));
  EXPECT_TRUE(
      tw.log().Has("[Notification] User did not launch app by tapping the notification, therefore there is no "
                   "data for notification"));
  EXPECT_TRUE(Reports("Notification_Callback").empty());
  EXPECT_EQ(Reports("Notification_Status").size(), 1u);
}

struct StatusCase {
  bool removed;
  bool enabled;
  const char* status;

  friend void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << (c.removed ? "plug-in missing" : c.enabled ? "enabled" : "disabled") << ", reported " << c.status;
  }
};

class NotificationStatusTest : public NotificationTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(NotificationStatusTest, IsReportedAtTheStartAndLoggedAtEachPauseAndAFailingPlugInReadsAsOff) {
  auto c = GetParam();
  android->NotificationsEnabled(c.enabled);
  if (c.removed) android->RemoveClass(plix::device::NotificationDataDispatcher::NOTIFICATION_STATUS_CLASS);
  Start();
  auto status = Reports("Notification_Status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].back(), c.status);
  PauseAt("2024-03-10 10:00:00");
  EXPECT_TRUE(tw.log().Has(std::string("Notifications Enabled for Android:") + c.status));
  EXPECT_EQ(Reports("Notification_Scheduled").size(), 1u) << "the pause still schedules and reports";
  EXPECT_EQ(tw.log().Count("[Notification] The notification status cannot be read: java.lang.ClassNotFoundException"),
            c.removed ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotificationStatusTest,
                         ::testing::Values(StatusCase{false, true, "True"}, StatusCase{false, false, "False"},
                                           StatusCase{true, true, "False"}),
                         [](const auto& info) {
                           // The disabled and the missing case both report "False", so the missing
                           // one needs a name of its own to stay unique.
                           return info.param.removed ? std::string("PlugInMissing") : std::string(info.param.status);
                         });

// The inactive setting is logged once in the whole run. The pause and the resume after it each
// find an uninitialized manager and go no further.
TEST_F(NotificationTest, SwitchedOffRemotelyNothingIsSetUpScheduledOrReported) {
  remote->bools["notificationActive"] = false;
  Start();
  PauseAt("2024-03-10 10:00:00");
  tw.world().SendApplicationPause(false);
  EXPECT_FALSE(notifications->Initialized());
  EXPECT_TRUE(notifications->Scheduled().empty());
  EXPECT_TRUE(Sent(GameEventType::OnExternalEventCallback).empty());
  EXPECT_EQ(tw.log().Count("[Notification] Notification remote setting is NOT ACTIVE"), 1);
  EXPECT_EQ(tw.log().Count("[Notification] Notification manager is NOT initialized"), 2)
      << "on the pause and the resume";
  EXPECT_TRUE(android->Created().empty()) << "not even the status is asked";
}

// A resume before the root step has reported finds nothing initialized and just logs that. After
// the start, a resume clears the display and tries the callback, without a new status report.
TEST_F(NotificationTest, AResumeAfterTheStartClearsTheDisplayedOnesAndReportsTheOpeningAgain) {
  StartHubWithDevices();
  tw.world().SendApplicationPause(false);
  EXPECT_EQ(tw.log().Count("[Notification] Notification manager is NOT initialized"), 1) << "before the start";

  root->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return hub->Started(); }, 5));
  PauseAt("2024-03-10 10:00:00");
  // Exactly 24 hours after the pause, which is the delivery time, so the notification is now due.
  SetLocalNow("2024-03-11 10:00:00");
  notifications->DeliverDue();
  ASSERT_EQ(notifications->Displayed().size(), 1u);
  // The start has already made an attempt, so the resume is measured as one more than this count.
  auto tries = tw.log().Count("[Notification] trying to send Notification callback");

  tw.world().SendApplicationPause(false);
  EXPECT_TRUE(notifications->Displayed().empty());
  EXPECT_EQ(tw.log().Count("[Notification] trying to send Notification callback"), tries + 1);
  EXPECT_EQ(Reports("Notification_Status").size(), 1u) << "the status is reported at the start only";
}

TEST_F(NotificationTest, TheTemplateMakesOneControllerKeptAcrossScenes) {
  StartHubWithDevices();
  auto* object = tw.world().Find("PlixNotification");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetComponent<plix::device::NotificationController>(), nullptr);
  EXPECT_EQ(object->sceneHandle(), -1) << "kept across scene loads";

  // Runs the initializer again while the first controller is alive; after a step, one controller
  // must remain. StartSdk then carries on with the hub already made, and a single status report
  // shows that the duplicate took no part.
  plix::device::NotificationInitializer::Init();
  tw.Step();
  EXPECT_EQ(tw.world().FindObjectsOfType<plix::device::NotificationController>(true).size(), 1u);
  StartSdk();
  EXPECT_EQ(Reports("Notification_Status").size(), 1u) << "the second one did nothing";
}

}  // namespace
}  // namespace plix_test
