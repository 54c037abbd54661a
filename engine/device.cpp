/*
 * Keeps one process-wide record of device and application facts and answers the static query
 * classes from it. Reads copy the whole record under a mutex, and changes go through Device::Set
 * or Device::Update under the same mutex. Frame rate and quitting are not part of the record: they
 * are passed to the current world, if there is one. Opened links are remembered and announced
 * through an event.
 */
#include "engine/device.h"

#include <algorithm>
#include <mutex>

#include "engine/json.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace engine {
namespace {

// The mutex guards facts and lastUrl; urlOpened does its own locking.
struct DeviceState {
  std::mutex mutex;
  DeviceFacts facts;
  std::string lastUrl;
  Event<std::string> urlOpened;
};

DeviceState& State() {
  // Built on first use, which C++ makes thread-safe, so callers in other files' static
  // initialisers also find it ready.
  static DeviceState state;
  return state;
}

}  // namespace

DeviceFacts Device::Get() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.facts;
}

void Device::Set(DeviceFacts facts) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.facts = std::move(facts);
}

void Device::Update(const std::function<void(DeviceFacts&)>& change) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // The callback runs with the mutex held, so it must work only on the reference it gets. Calling
  // Device::Get or any getter built on it from inside would lock the same mutex twice.
  change(state.facts);
}

// The return type is deduced, so this body must come before LoadFromAsset, which needs it for the
// JSON reading. persistentDataPath and the gyroscope members are not listed, so the asset cannot
// set them.
constexpr auto DeviceFacts::JsonFields() {
  using json::Field;
  return std::make_tuple(
      Field("platform", &DeviceFacts::platform), Field("deviceModel", &DeviceFacts::deviceModel),
      Field("operatingSystem", &DeviceFacts::operatingSystem),
      Field("deviceUniqueIdentifier", &DeviceFacts::deviceUniqueIdentifier),
      Field("applicationIdentifier", &DeviceFacts::applicationIdentifier),
      Field("applicationVersion", &DeviceFacts::applicationVersion), Field("productName", &DeviceFacts::productName),
      Field("companyName", &DeviceFacts::companyName), Field("systemLanguage", &DeviceFacts::systemLanguage),
      Field("systemMemorySize", &DeviceFacts::systemMemorySize),
      Field("graphicsMemorySize", &DeviceFacts::graphicsMemorySize), Field("screenWidth", &DeviceFacts::screenWidth),
      Field("screenHeight", &DeviceFacts::screenHeight), Field("screenDpi", &DeviceFacts::screenDpi),
      Field("internetReachability", &DeviceFacts::internetReachability),
      Field("qualityLevelNames", &DeviceFacts::qualityLevelNames), Field("qualityLevel", &DeviceFacts::qualityLevel));
}

Status Device::LoadFromAsset(std::string_view path) {
  auto json = Resources::LoadJson(path);
  if (!json) return Error{json.error()};
  // Parsing works on a copy, so an asset that fails to parse leaves the shared facts as they were.
  auto facts = Get();
  auto status = json::FromJson(*json, facts);
  if (!status) return Error{"asset " + std::string(path) + ": " + status.error()};
  Set(std::move(facts));
  return Status::Ok();
}

// Each getter takes its own copy of the facts, so two calls in a row may straddle a change. Code
// that needs several values that belong together should call Device::Get once.
RuntimePlatform Application::platform() { return Device::Get().platform; }
std::string Application::version() { return Device::Get().applicationVersion; }
std::string Application::identifier() { return Device::Get().applicationIdentifier; }
std::string Application::productName() { return Device::Get().productName; }
std::string Application::companyName() { return Device::Get().companyName; }
std::string Application::persistentDataPath() { return Device::Get().persistentDataPath; }
NetworkReachability Application::internetReachability() { return Device::Get().internetReachability; }
std::string Application::systemLanguage() { return Device::Get().systemLanguage; }
bool Application::isMobilePlatform() {
  auto p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

int Application::targetFrameRate() {
  auto* world = World::Current();
  // Without a current world the answer is -1, and the setter below does nothing.
  return world ? world->time().targetFrameRate : -1;
}

void Application::targetFrameRate(int fps) {
  if (auto* world = World::Current()) world->SetTargetFrameRate(fps);
}

void Application::OpenURL(std::string_view url) {
  auto& state = State();
  {
    // The URL is stored before the event is raised, so a handler that asks for lastOpenedURL sees
    // it unless another call has replaced it. The lock ends with this block because that getter
    // takes the same mutex.
    std::lock_guard lock(state.mutex);
    state.lastUrl = std::string(url);
  }
  state.urlOpened.Invoke(std::string(url));
}

std::string Application::lastOpenedURL() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.lastUrl;
}

Event<std::string>& Application::urlOpened() { return State().urlOpened; }

void Application::Quit() {
  if (auto* world = World::Current()) world->RequestQuit();
}

int Screen::width() { return Device::Get().screenWidth; }
int Screen::height() { return Device::Get().screenHeight; }
float Screen::dpi() { return Device::Get().screenDpi; }

bool Gyroscope::enabled() { return Device::Get().gyroscopeEnabled; }
void Gyroscope::enabled(bool on) {
  Device::Update([on](DeviceFacts& facts) { facts.gyroscopeEnabled = on; });
}
Vector3 Gyroscope::rotationRateUnbiased() {
  // One copy serves both the switch and the rate, so they come from the same moment.
  auto facts = Device::Get();
  return facts.gyroscopeEnabled ? facts.gyroscopeRotationRateUnbiased : Vector3::zero();
}

std::string SystemInfo::deviceModel() { return Device::Get().deviceModel; }
std::string SystemInfo::deviceUniqueIdentifier() { return Device::Get().deviceUniqueIdentifier; }
std::string SystemInfo::operatingSystem() { return Device::Get().operatingSystem; }
int SystemInfo::systemMemorySize() { return Device::Get().systemMemorySize; }
int SystemInfo::graphicsMemorySize() { return Device::Get().graphicsMemorySize; }

std::vector<std::string> QualitySettings::names() { return Device::Get().qualityLevelNames; }
int QualitySettings::count() { return static_cast<int>(Device::Get().qualityLevelNames.size()); }
int QualitySettings::GetQualityLevel() { return Device::Get().qualityLevel; }
void QualitySettings::SetQualityLevel(int level, bool) {
  Device::Update([level](DeviceFacts& facts) {
    // With six level names top is 5, so 9 becomes 5 and -2 becomes 0. With no names the outer max
    // keeps top at 0, because std::clamp needs an upper bound no lower than the lower one. The
    // size is cast to int before subtracting, since an unsigned 0 - 1 would wrap.
    int top = std::max(0, static_cast<int>(facts.qualityLevelNames.size()) - 1);
    facts.qualityLevel = std::clamp(level, 0, top);
  });
}

}  // namespace engine
