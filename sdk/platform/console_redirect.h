#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace plix::platform {

// Takes the place of the console output in debug mode: collects what is written and logs it at
// information level as "[CONSOLE] " and the text whenever a line ends (a line-break character, a text
// that ends with one) or the writer is flushed. Safe from any thread.
class ConsoleLogWriter : public engine::TextWriter {
 public:
  void Write(char c) override;
  void Write(std::string_view text) override;
  void Flush() override;

 private:
  std::mutex mutex_;
  std::string collected_;
};

}  // namespace plix::platform
