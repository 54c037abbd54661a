#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error, Plain };

std::string_view LogLevelName(LogLevel level);

// The engine's log. Every line goes to the console writer (stderr unless replaced) and to each
// listener. Plain lines (`Console::WriteLine`) reach the console writer only, as a program's standard
// output would. Safe to call from any thread; listeners run on the calling thread.
class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;
  using Writer = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  static std::uint64_t AddListener(Listener listener);
  static void RemoveListener(std::uint64_t token);
  static void ClearListeners();

  // Replaces the console writer; an empty writer restores the default one.
  static void SetConsoleWriter(Writer writer);
  static void DefaultConsoleWriter(LogLevel level, std::string_view message);
};

// The plain console output the backend clients write their status lines to.
class Console {
 public:
  static void WriteLine(std::string_view line);
};

}  // namespace engine
