#include "sdk/platform/framework_bridge.h"

#include <thread>
#include <utility>

#include "sdk/platform/plugin_class.h"

namespace plix::platform {
namespace {

using standin::android::AndroidObject;

// The polling thread names and makes objects too; never destroyed, as that thread may outlive statics.
PluginClass& Plugin() {
  static auto* plugin = new PluginClass;
  return *plugin;
}

engine::Result<FrameworkBridge::AdvertisingInfo> PollAdvertisingInfo(std::chrono::milliseconds pollInterval) {
  FrameworkBridge::NATIVE_CLASS_NAME(std::string(FrameworkBridge::IDFA_CLASS_NAME));
  auto starter = FrameworkBridge::UtilsClass();
  if (!starter) return engine::Error{starter.error()};
  if (auto started = (*starter)->Call("getAdId"); !started) return engine::Error{started.error()};
  while (true) {
    // Each question goes to a new object: the plug-in keeps the lookup in its class.
    auto asked = FrameworkBridge::UtilsClass();
    if (!asked) return engine::Error{asked.error()};
    auto returned = (*asked)->CallBool("idfaReturned");
    if (!returned) return engine::Error{returned.error()};
    if (*returned) break;
    std::this_thread::sleep_for(pollInterval);
  }
  auto idObject = FrameworkBridge::UtilsClass();
  if (!idObject) return engine::Error{idObject.error()};
  auto id = (*idObject)->CallString("returnIDFA");
  if (!id) return engine::Error{id.error()};
  auto limitObject = FrameworkBridge::UtilsClass();
  if (!limitObject) return engine::Error{limitObject.error()};
  auto limited = (*limitObject)->CallBool("isLimitAdTrackingEnabled");
  if (!limited) return engine::Error{limited.error()};
  return FrameworkBridge::AdvertisingInfo{std::move(*id), *limited};
}

}  // namespace

std::string FrameworkBridge::NATIVE_CLASS_NAME() { return Plugin().Name(); }

void FrameworkBridge::NATIVE_CLASS_NAME(std::string className) { Plugin().Name(std::move(className)); }

engine::Result<std::shared_ptr<AndroidObject>> FrameworkBridge::UtilsClass() { return Plugin().NewObject(); }

std::future<engine::Result<FrameworkBridge::AdvertisingInfo>> FrameworkBridge::GetAdvertisingInfo(
    std::chrono::milliseconds pollInterval) {
  std::promise<engine::Result<AdvertisingInfo>> promise;
  auto result = promise.get_future();
  // Not joined: a lookup that never finishes must not hold up whoever let go of the result.
  std::thread([promise = std::move(promise), pollInterval]() mutable {
    promise.set_value(PollAdvertisingInfo(pollInterval));
  }).detach();
  return result;
}

void FrameworkBridge::ToggleChartboostMute(bool) {}
void FrameworkBridge::ToggleFacebookTracking(bool) {}
void FrameworkBridge::ToggleVungleBackgroundDownloading(bool) {}
bool FrameworkBridge::VungleBackgroundDownloadingStatus() { return false; }

}  // namespace plix::platform
