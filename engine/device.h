#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/result.h"

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

template <>
struct EnumNames<RuntimePlatform> {
  static constexpr std::array<std::string_view, 3> names{"Android", "IPhonePlayer", "LinuxPlayer"};
};
template <>
struct EnumNames<NetworkReachability> {
  static constexpr std::array<std::string_view, 3> names{"NotReachable", "ReachableViaCarrierDataNetwork",
                                                         "ReachableViaLocalAreaNetwork"};
};

// What the game may ask of the device and the application. Read from the settings asset
// "Engine/Device"; tests change it freely.
struct DeviceFacts {
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string deviceModel = "Generic Android Device";
  std::string operatingSystem = "Android OS 13 / API-33";
  std::string deviceUniqueIdentifier;
  std::string applicationIdentifier = "com.example.court";
  std::string applicationVersion = "1.0.0";
  std::string productName = "Court";
  std::string companyName = "Court";
  std::string systemLanguage = "English";
  int systemMemorySize = 4096;
  // Megabytes of graphics memory.
  int graphicsMemorySize = 1024;
  int screenWidth = 1080;
  int screenHeight = 2340;
  float screenDpi = 420;
  NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::vector<std::string> qualityLevelNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  int qualityLevel = 3;
  std::string persistentDataPath;
  // The gyroscope: off until the game switches it on, and at rest (radians per second about the device's
  // axes) unless a test turns the device.
  bool gyroscopeEnabled = false;
  Vector3 gyroscopeRotationRateUnbiased;

  // The members the settings asset may set; listed in device.cpp, the one reader, so that this header
  // stays free of the JSON library.
  static constexpr auto JsonFields();
};

// Process-wide device facts; safe from any thread (readers get a copy).
class Device {
 public:
  static DeviceFacts Get();
  static void Set(DeviceFacts facts);
  static void Update(const std::function<void(DeviceFacts&)>& change);
  // Reads the settings asset over the current facts.
  static Status LoadFromAsset(std::string_view path = "Engine/Device");
};

class Application {
 public:
  static RuntimePlatform platform();
  static std::string version();
  static std::string identifier();
  static std::string productName();
  static std::string companyName();
  static std::string persistentDataPath();
  static NetworkReachability internetReachability();
  static std::string systemLanguage();
  static bool isMobilePlatform();
  static int targetFrameRate();
  static void targetFrameRate(int fps);
  // Opening a link is handed to the front end; the last URL is kept for tests.
  static void OpenURL(std::string_view url);
  static std::string lastOpenedURL();
  static Event<std::string>& urlOpened();
  // Asks the running world to quit at the end of the frame.
  static void Quit();
};

// The device's screen in pixels.
class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
};

// The device's gyroscope.
class Gyroscope {
 public:
  static bool enabled();
  static void enabled(bool on);
  // The rotation rate without the drift of the sensor, in radians per second; zero while switched off.
  static Vector3 rotationRateUnbiased();
};

class SystemInfo {
 public:
  static std::string deviceModel();
  static std::string deviceUniqueIdentifier();
  static std::string operatingSystem();
  static int systemMemorySize();
  static int graphicsMemorySize();
};

class QualitySettings {
 public:
  static std::vector<std::string> names();
  static int count();
  static int GetQualityLevel();
  // Clamped to the defined levels.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
};

}  // namespace engine
