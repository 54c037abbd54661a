#include "sdk/platform/console_redirect.h"

namespace plix::platform {
namespace {

void Emit(std::string text) {
  // The log keeps lines; the break that ended this one is not part of it.
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  engine::Log::Info("[CONSOLE] " + text);
}

}  // namespace

void ConsoleLogWriter::Write(char c) { Write(std::string_view(&c, 1)); }

void ConsoleLogWriter::Write(std::string_view text) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    collected_ += text;
    if (!text.ends_with('\n')) return;
    line.swap(collected_);
  }
  Emit(std::move(line));
}

void ConsoleLogWriter::Flush() {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    if (collected_.empty()) return;
    line.swap(collected_);
  }
  Emit(std::move(line));
}

}  // namespace plix::platform
