/*
 * Turns hex text into bytes and back, captures the bytes of a Thrift write in memory, and collects
 * the log's plain lines. ConsoleCapture takes over the log's console writer when built and clears
 * it when destroyed, and a mutex guards the lines in between.
 */
#include "tests/backend/wire_support.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"

namespace wire_support {

std::string Hex(std::string_view text) {
  std::string out;
  // -1 means no first digit is waiting. For "80", 8 is kept, then 8 * 16 + 0 = 128 is pushed; a
  // blank may even stand between the two digits.
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else if (c == ' ' || c == '\n' || c == '\t' || c == '|') {
      continue;
    } else {
      throw std::invalid_argument("not a hex digit");
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return out;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, because a negative char such as 0x80 would give a negative index after the shift.
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string Written(const std::function<void(TProtocol&)>& write) {
  auto buffer = std::make_shared<TMemoryBuffer>();
  apache::thrift::protocol::TBinaryProtocol protocol(buffer);
  write(protocol);
  return buffer->getBufferAsString();
}

ConsoleCapture::ConsoleCapture() {
  // The writer shares ownership of the lines, so a copy of it that outlives this object still
  // finds them.
  auto shared = shared_;
  engine::Log::SetConsoleWriter([shared](engine::LogLevel level, std::string_view text) {
    if (level != engine::LogLevel::Plain) return;
    std::lock_guard lock(shared->mutex);
    shared->lines.emplace_back(text);
  });
}

ConsoleCapture::~ConsoleCapture() { engine::Log::SetConsoleWriter(nullptr); }

std::vector<std::string> ConsoleCapture::Lines() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

bool ConsoleCapture::Has(std::string_view line) const {
  auto lines = Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void ConsoleCapture::Clear() {
  std::lock_guard lock(shared_->mutex);
  shared_->lines.clear();
}

}  // namespace wire_support
