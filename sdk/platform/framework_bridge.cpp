/*
 * Gets the advertising id from the publisher's Android plug-in, through one shared PluginClass
 * that holds the class name and makes the objects. GetAdvertisingInfo sets the name before it
 * starts the lookup, because UtilsClass makes objects of whichever class is named at that moment.
 * The switches for the ad networks do nothing here.
 */
#include "sdk/platform/framework_bridge.h"

#include <utility>

#include "engine/world.h"
#include "platform/android/advertising_identifier.h"
#include "sdk/platform/plugin_class.h"

namespace plix::platform {
namespace {

using standin::android::AndroidObject;

PluginClass& Plugin() {
  // One object for the whole process, never deleted, so a name set once holds for later UtilsClass
  // calls.
  static auto* plugin = new PluginClass;
  return *plugin;
}

}  // namespace

std::string FrameworkBridge::NATIVE_CLASS_NAME() { return Plugin().Name(); }

void FrameworkBridge::NATIVE_CLASS_NAME(std::string className) { Plugin().Name(std::move(className)); }

engine::Result<std::shared_ptr<AndroidObject>> FrameworkBridge::UtilsClass() { return Plugin().NewObject(); }

void FrameworkBridge::GetAdvertisingInfo(std::function<void(engine::Result<AdvertisingInfo>)> done) {
  NATIVE_CLASS_NAME(std::string(IDFA_CLASS_NAME));
  auto* world = engine::World::Current();
  if (!world) {
    done(engine::Error{"the advertising-id lookup needs a running world"});
    return;
  }
  // Each call goes to a new object: the plug-in keeps the lookup in its class.
  standin::android::LookUpAdvertisingId(
      *world, &FrameworkBridge::UtilsClass,
      [done = std::move(done)](engine::Result<standin::android::AdvertisingIdAnswer> answer) {
        if (!answer) {
          done(engine::Error{answer.error()});
        } else {
          // The limit flag is passed on as the plug-in gives it, without the negation
          // KeltoDereRazuredu applies to its trackingEnabled value.
          done(AdvertisingInfo{std::move(answer->id), answer->limitAdTracking});
        }
      });
}

void FrameworkBridge::ToggleChartboostMute(bool) {}
void FrameworkBridge::ToggleFacebookTracking(bool) {}
void FrameworkBridge::ToggleVungleBackgroundDownloading(bool) {}
bool FrameworkBridge::VungleBackgroundDownloadingStatus() { return false; }

}  // namespace plix::platform
