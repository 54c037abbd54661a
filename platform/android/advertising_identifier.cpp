#include "platform/android/advertising_identifier.h"

#include <memory>

#include "engine/device.h"
#include "engine/world.h"
#include "platform/android/android_bridge.h"

namespace standin::android {
namespace {

// Looks once per frame whether the lookup has finished, as the engine polls its platform requests.
void PollNextFrame(engine::World* world, std::shared_ptr<AndroidObject> plugin,
                   AdvertisingIdentifierCallback callback) {
  world->Post([world, plugin = std::move(plugin), callback = std::move(callback)]() mutable {
    auto returned = plugin->CallBool("idfaReturned");
    if (!returned) {
      callback("", false, returned.error());
      return;
    }
    if (!*returned) {
      PollNextFrame(world, std::move(plugin), std::move(callback));
      return;
    }
    auto id = plugin->CallString("returnIDFA");
    auto limited = plugin->CallBool("isLimitAdTrackingEnabled");
    if (!id) {
      callback("", false, id.error());
    } else if (!limited) {
      callback("", false, limited.error());
    } else {
      callback(*id, !*limited, "");
    }
  });
}

}  // namespace

bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback) {
  auto* world = engine::World::Current();
  if (!callback || !world || engine::Application::platform() != engine::RuntimePlatform::Android) return false;
  auto plugin = NewPluginObject(classes::AdvertisingId);
  if (!plugin) return false;
  if (auto started = (*plugin)->Call("getAdId"); !started) {
    world->Post([callback = std::move(callback), error = started.error()] { callback("", false, error); });
    return true;
  }
  PollNextFrame(world, std::move(*plugin), std::move(callback));
  return true;
}

}  // namespace standin::android
