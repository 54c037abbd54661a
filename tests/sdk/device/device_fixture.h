#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/android/local_android_bridge.h"
#include "platform/notifications/local_notifications.h"
#include "tests/sdk/sdk_fixture.h"

namespace plix_test {

// The hub with the device services over the real game event and data modules, remote values and a
// consent module that the test drives, and fresh notification and plug-in stand-ins.
class DeviceTest : public sdk_test::SdkTest {
 protected:
  DeviceTest();
  ~DeviceTest() override;

  // The hub, not yet stepped, with a root step that reports when `StartSdk` says so.
  PlixGameManager* CreateHubWithDevices();
  // The hub after its first frame, recording every game event from then on.
  PlixGameManager* StartHubWithDevices();
  void StartSdk();

  // The data of every `eventType` event sent so far, each as texts (a missing entry as "<none>").
  std::vector<std::vector<std::string>> Sent(GameEventType eventType) const;

  // Sets the device's local time; the clock's offset stays as the fixture set it.
  void SetLocalNow(std::string_view text);

  std::shared_ptr<RemoteValues> remote;
  std::shared_ptr<FakeConsentManager> consent;
  std::shared_ptr<standin::notifications::LocalNotifications> notifications =
      std::make_shared<standin::notifications::LocalNotifications>();
  std::shared_ptr<standin::android::LocalAndroidBridge> android =
      std::make_shared<standin::android::LocalAndroidBridge>();
  std::shared_ptr<HeldStep> root = std::make_shared<HeldStep>("Root");
};

}  // namespace plix_test
