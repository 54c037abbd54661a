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
  std::shared_ptr<Log::Writer> writer;
  std::shared_ptr<TextWriter> consoleOut;
  std::uint64_t next = 1;
};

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
  return "Info";
}

void Log::DefaultConsoleWriter(LogLevel level, std::string_view message) {
  if (level == LogLevel::Plain) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  } else {
    auto name = LogLevelName(level);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(message.size()),
                 message.data());
  }
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  auto& state = State();
  std::shared_ptr<Writer> writer;
  std::vector<std::shared_ptr<Listener>> listeners;
  {
    std::lock_guard lock(state.mutex);
    writer = state.writer;
    if (level != LogLevel::Plain) {
      listeners.reserve(state.listeners.size());
      for (auto& [token, listener] : state.listeners) listeners.push_back(listener);
    }
  }
  if (writer) {
    (*writer)(level, message);
  } else {
    DefaultConsoleWriter(level, message);
  }
  for (auto& listener : listeners) (*listener)(level, message);
}

std::uint64_t Log::AddListener(Listener listener) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  auto token = state.next++;
  state.listeners.emplace_back(token, std::make_shared<Listener>(std::move(listener)));
  return token;
}

void Log::RemoveListener(std::uint64_t token) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.listeners, [token](const auto& entry) { return entry.first == token; });
}

void Log::ClearListeners() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.listeners.clear();
}

void Log::SetConsoleWriter(Writer writer) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.writer = writer ? std::make_shared<Writer>(std::move(writer)) : nullptr;
}

void Console::WriteLine(std::string_view line) {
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
