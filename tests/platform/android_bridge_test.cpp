/*
 * Drives the in-process Android bridge through its object interface: an object is made from a
 * class name and constructor arguments, then its methods are called by name. Each test builds its
 * own bridge, so settings and records are not carried from one to the next. The tests set the
 * device's side on the bridge, call through the object, and read the effect back from the object
 * or from what the bridge recorded.
 */
#include "platform/android/local_android_bridge.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

using standin::AnswerMode;
using standin::android::AndroidArgs;
using standin::android::AndroidObject;
using standin::android::LocalAndroidBridge;
namespace classes = standin::android::classes;

// Passes the current activity as the sole constructor argument. A refusal is recorded as a test
// failure and gives nullptr.
std::shared_ptr<AndroidObject> Make(LocalAndroidBridge& bridge, std::string_view className) {
  auto object = bridge.NewObject(className, {*bridge.CurrentActivity()});
  EXPECT_TRUE(object.ok()) << object.error();
  return object ? *object : nullptr;
}

TEST(AndroidBridgeStandIn, MakesThePublishersClassesWithTheActivityAndNothingElse) {
  auto bridge = std::make_shared<LocalAndroidBridge>();
  auto activity = *bridge->CurrentActivity();
  EXPECT_EQ(activity, *bridge->CurrentActivity()) << "one activity";
  for (auto name : {classes::NotificationStatus, classes::Vibration, classes::AdvertisingId}) {
    EXPECT_EQ(Make(*bridge, name)->ClassName(), name);
  }
  EXPECT_EQ(bridge->Created().size(), 3u);

  struct Case {
    std::string_view className;
    AndroidArgs args;
    std::string_view error;
  };
  // An unknown class is reported under its Java exception name. A known class still refuses an
  // empty list, a number, and a null object, so the argument's type alone is not enough.
  for (const auto& c :
       {Case{"com.example.Missing", {activity}, "java.lang.ClassNotFoundException: com.example.Missing"},
        Case{classes::Vibration, {}, "no constructor"}, Case{classes::Vibration, {std::int64_t{5}}, "no constructor"},
        Case{classes::Vibration, {std::shared_ptr<AndroidObject>()}, "no constructor"}}) {
    auto made = bridge->NewObject(c.className, c.args);
    ASSERT_FALSE(made.ok()) << c.className;
    EXPECT_NE(made.error().find(c.error), std::string::npos) << made.error();
  }
  EXPECT_EQ(bridge->Created().size(), 3u) << "a failed request makes nothing";

  bridge->RemoveClass(classes::NotificationStatus);
  EXPECT_FALSE(bridge->NewObject(classes::NotificationStatus, {activity}).ok()) << "a plug-in missing on the device";
}

TEST(AndroidBridgeStandIn, CallsMethodsByNameWithTheirReturnKindAndArguments) {
  auto bridge = std::make_shared<LocalAndroidBridge>();
  auto status = Make(*bridge, classes::NotificationStatus);
  EXPECT_TRUE(*status->CallBool("areNotificationsEnabled"));
  bridge->NotificationsEnabled(false);
  // The object was made before the switch, so the answer has to be looked up at call time and not
  // stored at construction.
  EXPECT_FALSE(*status->CallBool("areNotificationsEnabled"));

  auto vibration = Make(*bridge, classes::Vibration);
  EXPECT_TRUE(vibration->Call("VibrateDevice", {std::int64_t{250}}).ok());
  EXPECT_EQ(bridge->Vibrations(), std::vector<std::int64_t>{250});

  // Each of these asks for a method the class does not declare with that return kind or those arguments.
  EXPECT_FALSE(status->Call("areNotificationsEnabled").ok());
  EXPECT_FALSE(status->CallString("areNotificationsEnabled").ok());
  EXPECT_FALSE(status->CallBool("vibrate").ok());
  // The same value 250 is accepted above as a 64-bit integer and refused here as a 32-bit one:
  // arguments match by exact type, with no widening.
  EXPECT_FALSE(vibration->Call("VibrateDevice", {std::int32_t{250}}).ok()) << "the duration is a long";
  EXPECT_FALSE(vibration->Call("VibrateDevice").ok());
  // The refused calls left no trace: one vibration and one record remain from the accepted call.
  EXPECT_EQ(bridge->Vibrations().size(), 1u);
  EXPECT_EQ(bridge->sent().Calls("vibrate").size(), 1u);
}

TEST(AndroidBridgeStandIn, AnswersTheAdvertisingIdOnceTheRequestHasItsAnswer) {
  testing_support::TestWorld tw;
  auto bridge = std::make_shared<LocalAndroidBridge>();
  // With answers held, the request stays pending until ReleaseHeld, which makes the state between
  // asking and answering observable.
  bridge->answers().Mode(AnswerMode::Held);
  bridge->AdvertisingId("38400000-8cf0-11bd-b23e-10b96e40000d");
  bridge->LimitAdTracking(true);
  auto plugin = Make(*bridge, classes::AdvertisingId);

  ASSERT_TRUE(plugin->Call("getAdId").ok());
  EXPECT_FALSE(*plugin->CallBool("idfaReturned"));
  EXPECT_FALSE(plugin->CallString("returnIDFA").ok()) << "nothing to return yet";
  bridge->answers().ReleaseHeld();
  EXPECT_TRUE(*plugin->CallBool("idfaReturned"));
  EXPECT_EQ(*plugin->CallString("returnIDFA"), "38400000-8cf0-11bd-b23e-10b96e40000d");
  EXPECT_TRUE(*plugin->CallBool("isLimitAdTrackingEnabled"));
  // The search uses the first eight characters of the id, so a record holding just part of it
  // would be caught too.
  for (auto& entry : bridge->sent().Entries()) {
    EXPECT_EQ(entry.dump().find("38400000"), std::string::npos) << "the id is never written down";
  }
  EXPECT_TRUE(*Make(*bridge, classes::AdvertisingId)->CallBool("idfaReturned"))
      << "the lookup belongs to the class, so a new object sees its answer";
}

}  // namespace
