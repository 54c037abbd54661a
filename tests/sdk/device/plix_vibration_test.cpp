#include "sdk/device/plix_vibration.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "engine/json.h"
#include "platform/android/local_android_bridge.h"
#include "sdk/device/notification_data_dispatcher.h"
#include "sdk/device/plix_android_bridge.h"
#include "sdk/device/plix_notification_settings.h"
#include "tests/support/test_world.h"

namespace {

using plix::device::NotificationDataDispatcher;
using plix::device::PlixAndroidBridge;
using plix::device::PlixVibration;

class VibrationTest : public ::testing::Test {
 protected:
  VibrationTest() { standin::android::AndroidBridge::Set(android); }
  ~VibrationTest() override { standin::android::AndroidBridge::Set(nullptr); }

  testing_support::TestWorld tw;
  std::shared_ptr<standin::android::LocalAndroidBridge> android =
      std::make_shared<standin::android::LocalAndroidBridge>();
};

TEST_F(VibrationTest, EachVibrationMakesOnePlugInObjectAndOneCallWithItsDuration) {
  struct Case {
    const char* name;
    std::function<void()> vibrate;
    std::int64_t milliseconds;
  };
  for (const auto& c :
       {Case{"soft", PlixVibration::VibrateSoft, 100}, Case{"medium", PlixVibration::VibrateMedium, 250},
        Case{"hard", PlixVibration::VibrateHard, 500},
        Case{"given", [] { PlixVibration::Vibrate(1234, 0.2f, 0.9f); }, 1234}}) {
    auto made = android->Created().size();
    auto calls = android->Vibrations().size();
    c.vibrate();
    ASSERT_EQ(android->Created().size(), made + 1) << c.name;
    EXPECT_EQ(android->Created().back(), PlixVibration::VIBRATION_CLASS) << c.name;
    ASSERT_EQ(android->Vibrations().size(), calls + 1) << c.name;
    EXPECT_EQ(android->Vibrations().back(), c.milliseconds) << c.name;
  }
}

// The class name is shared state. The status check between the two vibrations changes it, so the
// second vibration must name its own class again or it would make the wrong object.
TEST_F(VibrationTest, TheBridgeMakesAnObjectOfTheClassNamedLast) {
  PlixVibration::VibrateMedium();
  EXPECT_TRUE(NotificationDataDispatcher::AreNotificationsEnabledInternal());
  PlixVibration::VibrateSoft();
  EXPECT_EQ(android->Created(),
            (std::vector<std::string>{std::string(PlixVibration::VIBRATION_CLASS),
                                      std::string(NotificationDataDispatcher::NOTIFICATION_STATUS_CLASS),
                                      std::string(PlixVibration::VIBRATION_CLASS)}));
  EXPECT_EQ(android->Vibrations(), (std::vector<std::int64_t>{250, 100}));

  PlixAndroidBridge::NATIVE_CLASS_NAME("com.example.NotOnThisDevice");
  auto missing = PlixAndroidBridge::UtilsClass();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "java.lang.ClassNotFoundException: com.example.NotOnThisDevice");
}

TEST_F(VibrationTest, ADeviceWithoutThePlugInDoesNotVibrateAndSaysWhy) {
  android->RemoveClass(PlixVibration::VIBRATION_CLASS);
  PlixVibration::VibrateHard();
  EXPECT_TRUE(android->Vibrations().empty());
  EXPECT_TRUE(
      tw.log().Has("[Vibration] The device cannot vibrate: java.lang.ClassNotFoundException: "
                   "dez.uriderezoviv.plixvibrationlibrary.PlixVibrationClass"));
}

TEST_F(VibrationTest, TheIOSBridgeIsAComponentWithNothingOfItsOwn) {
  static_assert(std::is_base_of_v<engine::Component, plix::device::PlixVibrationiOSBridge>);
  // Equal size means that no data member has been added to the base.
  static_assert(sizeof(plix::device::PlixVibrationiOSBridge) == sizeof(engine::Component));
  auto* object = tw.world().CreateGameObject("Vibration");
  EXPECT_NE(object->AddComponent<plix::device::PlixVibrationiOSBridge>(), nullptr);
  tw.Step(2);
  EXPECT_TRUE(android->Created().empty()) << "it makes no plug-in object";
}

TEST(PlixNotificationSettings, AnAssetOfItReadsWhateverItHoldsAsNothing) {
  // Unknown keys are ignored, not refused: the empty object and the one with two keys both read
  // successfully and write back as an empty object.
  for (const char* text : {"{}", R"({"channel": "Plix_Notifications", "delay": 24})"}) {
    plix::device::PlixNotificationSettings settings;
    auto json = engine::json::Parse(text);
    ASSERT_TRUE(json) << text;
    EXPECT_TRUE(engine::json::FromJson(*json, settings)) << text;
    EXPECT_EQ(engine::json::Serialize(settings), "{}") << text;
  }
}

}  // namespace
