#include "tests/sdk/device/device_fixture.h"

#include "sdk/device/device_services.h"

namespace plix_test {
namespace {

constexpr std::chrono::hours kUtcOffset{3};

}  // namespace

DeviceTest::DeviceTest() {
  standin::notifications::LocalNotificationManager::Set(notifications);
  standin::android::AndroidBridge::Set(android);
  remote = Bind<RemoteValues, IABTestingManager>("A/B testing");
  consent = Bind<FakeConsentManager, IConsentManager>("consent");
  tw.clock().SetUtcOffset(kUtcOffset);
  SetLocalNow("2024-03-10 10:00:00");
}

DeviceTest::~DeviceTest() {
  standin::notifications::LocalNotificationManager::Set(nullptr);
  standin::android::AndroidBridge::Set(nullptr);
}

PlixGameManager* DeviceTest::CreateHubWithDevices() {
  plix::device::UseDeviceServices();
  hub = CreateHub(root);
  return hub;
}

PlixGameManager* DeviceTest::StartHubWithDevices() {
  plix::device::UseDeviceServices();
  return StartHub(root);
}

void DeviceTest::StartSdk() {
  if (!hub) StartHubWithDevices();
  root->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return hub->Started(); }, 5));
}

std::vector<std::vector<std::string>> DeviceTest::Sent(GameEventType eventType) const {
  std::vector<std::vector<std::string>> sent;
  for (auto& event : EventsOf({eventType})) {
    std::vector<std::string> texts;
    for (auto& text : event.data.value_or(TextArray{})) texts.push_back(text.value_or("<none>"));
    sent.push_back(std::move(texts));
  }
  return sent;
}

// The text must parse, since the result is dereferenced directly. Taking off the offset gives the
// UTC instant: 10:00 local minus 3 hours is 07:00 UTC.
void DeviceTest::SetLocalNow(std::string_view text) {
  auto local = *engine::ParseLocalTime(text, {});
  tw.clock().SetUtcNow(engine::UtcTime{local.time_since_epoch() - kUtcOffset});
}

}  // namespace plix_test
