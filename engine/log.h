#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error, Plain };

std::string_view LogLevelName(LogLevel level);

// The kind of a logged message as message listeners see it.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

std::string_view LogTypeName(LogType type);
LogType LogTypeOf(LogLevel level);

// The engine's log. Every line goes to the console writer (stderr unless replaced) and to each
// listener. Plain lines (`Console::WriteLine`) reach the console writer only, as a program's standard
// output would. Safe to call from any thread; listeners run on the calling thread.
class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;
  // The message, the stack trace (at least the place that logged it) and the message's kind.
  using MessageListener = std::function<void(std::string_view condition, std::string_view stackTrace, LogType type)>;
  using Writer = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view message, std::source_location where = std::source_location::current());
  static void Warning(std::string_view message, std::source_location where = std::source_location::current());
  static void Error(std::string_view message, std::source_location where = std::source_location::current());
  static void Write(LogLevel level, std::string_view message,
                    std::source_location where = std::source_location::current());

  static std::uint64_t AddListener(Listener listener);
  static void RemoveListener(std::uint64_t token);
  static void ClearListeners();

  // Listeners of every message but plain console lines, with its stack trace and kind; removed with
  // `RemoveListener` and cleared with `ClearListeners`. They run on the calling thread.
  static std::uint64_t AddMessageListener(MessageListener listener);

  // The stack-trace text of a logging place: "function (at file:line)".
  static std::string StackTraceOf(const std::source_location& where);

  // Replaces the console writer; an empty writer restores the default one.
  static void SetConsoleWriter(Writer writer);
  static void DefaultConsoleWriter(LogLevel level, std::string_view message);
};

// A text writer that can take the place of the plain console output.
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void Write(char c) = 0;
  virtual void Write(std::string_view text) = 0;
  virtual void Flush() {}
};

// The plain console output the backend clients write their status lines to.
class Console {
 public:
  // The line with a line break goes to the writer set with `SetOut`, or else out as a plain line.
  static void WriteLine(std::string_view line);
  // Replaces the console output; null puts the plain output back.
  static void SetOut(std::shared_ptr<TextWriter> writer);
  static std::shared_ptr<TextWriter> Out();
};

}  // namespace engine
