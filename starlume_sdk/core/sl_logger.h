#pragma once

#include <string_view>

namespace starlume::core {

// The SDK's log: every line starts with the SDK's tag, and nothing is written, errors included, unless
// verbose logging is on. The switch is read from the base configuration's `VerboseLogs` when the logger is
// first used. Safe from any thread.
class SLLogger {
 public:
  static constexpr std::string_view STARLUME_LOG_TAG = "[StarlumeSDK]";

  // "[StarlumeSDK] " and the text.
  static void Log(std::string_view log);
  static void LogWarning(std::string_view log);
  static void LogError(std::string_view log);
  // "[StarlumeSDK]|[" + tag + "] " and the text.
  static void Log(std::string_view logTag, std::string_view log);
  static void LogWarning(std::string_view logTag, std::string_view log);
  static void LogError(std::string_view logTag, std::string_view log);

  static void EnableVerboseLogging();
  static void DisableVerboseLogging();
  static bool VerboseLoggingEnabled();

  // Forgets the switch, so that the next use reads the base configuration again (tests).
  static void Reset();
};

}  // namespace starlume::core
