/*
 * Puts the SDK's tag before each text and passes it to the engine's log while verbose logging is
 * on. The switch is one atomic with three states: the first use fills it from the base
 * configuration, and the enable and disable calls overwrite it.
 */
#include "starlume_sdk/core/sl_logger.h"

#include <atomic>
#include <string>

#include "engine/log.h"
#include "starlume_sdk/core/starlume_configs.h"

namespace starlume::core {
namespace {

enum Switch : int { Unread = -1, Off = 0, On = 1 };

std::atomic<int> g_verbose{Unread};

bool Verbose() {
  int state = g_verbose.load();
  if (state != Unread) return state == On;
  auto config = StarlumeConfigs::BaseConfig();
  // A missing configuration counts as off, and that answer is kept too: later calls do not look
  // again until `Reset`.
  int read = config && config->VerboseLogs ? On : Off;
  // A switch set meanwhile by `EnableVerboseLogging` or `DisableVerboseLogging` wins.
  g_verbose.compare_exchange_strong(state, read);
  // Read again instead of returning `read`, since a failed exchange leaves another thread's value
  // in place.
  return g_verbose.load() == On;
}

void Write(engine::LogLevel level, std::string_view log) {
  // Asked before the line is built, so a silent log costs no string work.
  if (!Verbose()) return;
  std::string line(SLLogger::STARLUME_LOG_TAG);
  line += ' ';
  line += log;
  engine::Log::Write(level, line);
}

void Write(engine::LogLevel level, std::string_view logTag, std::string_view log) {
  if (!Verbose()) return;
  std::string line(SLLogger::STARLUME_LOG_TAG);
  line += "|[";
  line += logTag;
  line += "] ";
  line += log;
  engine::Log::Write(level, line);
}

}  // namespace

void SLLogger::Log(std::string_view log) { Write(engine::LogLevel::Info, log); }
void SLLogger::LogWarning(std::string_view log) { Write(engine::LogLevel::Warning, log); }
void SLLogger::LogError(std::string_view log) { Write(engine::LogLevel::Error, log); }
void SLLogger::Log(std::string_view logTag, std::string_view log) { Write(engine::LogLevel::Info, logTag, log); }
void SLLogger::LogWarning(std::string_view logTag, std::string_view log) {
  Write(engine::LogLevel::Warning, logTag, log);
}
void SLLogger::LogError(std::string_view logTag, std::string_view log) { Write(engine::LogLevel::Error, logTag, log); }

void SLLogger::EnableVerboseLogging() { g_verbose.store(On); }
void SLLogger::DisableVerboseLogging() { g_verbose.store(Off); }
bool SLLogger::VerboseLoggingEnabled() { return Verbose(); }
void SLLogger::Reset() { g_verbose.store(Unread); }

}  // namespace starlume::core
