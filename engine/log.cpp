/*
 * Routes log messages and console lines to their receivers. `State` holds one process-wide set of
 * writers and listeners behind a mutex, and the setters and getters lock it. `Log::Write` copies
 * what it needs under the lock, then calls the console writer, the listeners and the message
 * listeners in that order with the lock released. `Console::WriteLine` goes to its own text writer
 * when one is set and otherwise falls back to `Log::Write` as a plain line.
 */
#include "engine/log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Log::Listener>>> listeners;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Log::MessageListener>>> messageListeners;
  std::shared_ptr<Log::Writer> writer;
  std::shared_ptr<TextWriter> consoleOut;
  // Shared by both lists, so a token names one listener whichever list holds it. It starts at 1,
  // so 0 is not handed out first.
  std::uint64_t next = 1;
};

// A function-local static is built on first use, and thread-safely, so logging also works from
// static initializers of other files.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Plain: return "Console";
  }
  // Reached only for a value outside the enumerators.
  return "Info";
}

void Log::DefaultConsoleWriter(LogLevel level, std::string_view message) {
  if (level == LogLevel::Plain) {
    // The precision limits the output to the view's length, because a `string_view` need not end
    // in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  } else {
    auto name = LogLevelName(level);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(message.size()),
                 message.data());
  }
}

std::string_view LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

// `Info` and `Plain` both fall to `Log`. No level maps to `Assert` or `Exception`.
LogType LogTypeOf(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return LogType::Warning;
    case LogLevel::Error: return LogType::Error;
    default: return LogType::Log;
  }
}

void Log::Info(std::string_view message, std::source_location where) { Write(LogLevel::Info, message, where); }
void Log::Warning(std::string_view message, std::source_location where) { Write(LogLevel::Warning, message, where); }
void Log::Error(std::string_view message, std::source_location where) { Write(LogLevel::Error, message, where); }

std::string Log::StackTraceOf(const std::source_location& where) {
  std::string trace = where.function_name();
  trace += " (at ";
  trace += where.file_name();
  trace += ':';
  trace += std::to_string(where.line());
  trace += ')';
  return trace;
}

void Log::Write(LogLevel level, std::string_view message, std::source_location where) {
  auto& state = State();
  std::shared_ptr<Writer> writer;
  std::vector<std::shared_ptr<Listener>> listeners;
  std::vector<std::shared_ptr<MessageListener>> messageListeners;
  {
    // Only shared pointers are copied here. Calling out under this non-recursive mutex would
    // deadlock a listener that logs or removes itself. The copies also keep a listener alive if it
    // is removed meanwhile, so it may still receive the message in progress.
    std::lock_guard lock(state.mutex);
    writer = state.writer;
    if (level != LogLevel::Plain) {
      listeners.reserve(state.listeners.size());
      for (auto& [token, listener] : state.listeners) listeners.push_back(listener);
      for (auto& [token, listener] : state.messageListeners) messageListeners.push_back(listener);
    }
  }
  if (writer) {
    (*writer)(level, message);
  } else {
    DefaultConsoleWriter(level, message);
  }
  for (auto& listener : listeners) (*listener)(level, message);
  // Plain lines leave here too, since their lists were never filled. The trace text is built only
  // when somebody receives it.
  if (messageListeners.empty()) return;
  auto trace = StackTraceOf(where);
  for (auto& listener : messageListeners) (*listener)(message, trace, LogTypeOf(level));
}

namespace {

// Adds the listener to one of the state's lists under a fresh token.
template <class L>
std::uint64_t AddTo(std::vector<std::pair<std::uint64_t, std::shared_ptr<L>>> LogState::*list, L listener) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  auto token = state.next++;
  (state.*list).emplace_back(token, std::make_shared<L>(std::move(listener)));
  return token;
}

}  // namespace

std::uint64_t Log::AddListener(Listener listener) { return AddTo(&LogState::listeners, std::move(listener)); }

std::uint64_t Log::AddMessageListener(MessageListener listener) {
  return AddTo(&LogState::messageListeners, std::move(listener));
}

void Log::RemoveListener(std::uint64_t token) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Both lists are searched because the token doesn't say which one it came from. An unknown token
  // removes nothing.
  std::erase_if(state.listeners, [token](const auto& entry) { return entry.first == token; });
  std::erase_if(state.messageListeners, [token](const auto& entry) { return entry.first == token; });
}

void Log::ClearListeners() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // The token counter keeps running, so a token from before the clear can't match a listener added
  // later.
  state.listeners.clear();
  state.messageListeners.clear();
}

void Log::SetConsoleWriter(Writer writer) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // A null pointer is what makes `Write` choose the default writer, so an empty function is never
  // stored.
  state.writer = writer ? std::make_shared<Writer>(std::move(writer)) : nullptr;
}

void Console::WriteLine(std::string_view line) {
  // `Out` returns a shared pointer copied under the lock, so the writer survives this call even if
  // `SetOut` replaces it meanwhile.
  if (auto out = Out()) {
    // One write, so that lines of two threads never interleave.
    std::string text(line);
    text += '\n';
    out->Write(text);
    return;
  }
  Log::Write(LogLevel::Plain, line);
}

void Console::SetOut(std::shared_ptr<TextWriter> writer) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.consoleOut = std::move(writer);
}

std::shared_ptr<TextWriter> Console::Out() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.consoleOut;
}

}  // namespace engine
