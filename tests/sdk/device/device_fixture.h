#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/android/android_bridge.h"
#include "platform/notifications/local_notifications.h"
#include "tests/sdk/core/plix_fixture.h"

namespace plix_test {

// Remote values as the test sets them; complete once the test says so.
class RemoteValues : public FakeABTestingManager {
 public:
  using FakeABTestingManager::FakeABTestingManager;
  std::string GetString(const std::string& key) override { return strings.count(key) ? strings[key] : ""; }
  int GetInt(const std::string& key) override { return ints.count(key) ? ints[key] : 0; }
  bool GetBool(const std::string& key) override { return bools.count(key) && bools[key]; }

  std::map<std::string, std::string> strings;
  std::map<std::string, int> ints;
  std::map<std::string, bool> bools;
};

// The hub with the modules the device services use, over fresh notification and plug-in stand-ins.
class DeviceTest : public PlixTest {
 protected:
  DeviceTest();
  ~DeviceTest() override;

  // The hub with a root step that reports when `StartSdk` is called.
  PlixGameManager* CreateHubWithDevices();
  void StartSdk();

  // The data of every `eventType` event sent so far, each as texts (a missing entry as "<none>").
  std::vector<std::vector<std::string>> Sent(GameEventType eventType) const;

  // Sets the device's local time; the clock's offset stays as the fixture set it.
  void SetLocalNow(std::string_view text);

  std::shared_ptr<RemoteValues> remote;
  std::shared_ptr<FakeGameEventManager> gameEvents;
  std::shared_ptr<FakeConsentManager> consent;
  std::shared_ptr<platform::notifications::LocalNotifications> notifications =
      std::make_shared<platform::notifications::LocalNotifications>();
  std::shared_ptr<platform::android::LocalAndroidBridge> android =
      std::make_shared<platform::android::LocalAndroidBridge>();
  std::shared_ptr<HeldStep> root = std::make_shared<HeldStep>("Root");
  PlixGameManager* hub = nullptr;
};

}  // namespace plix_test
