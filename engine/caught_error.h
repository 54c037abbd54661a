#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// What an error thrown by an action says, as the main-thread runners log it: its message, and its full
// text (the error type's name, ": " and the message). C++ errors carry no stack trace.
struct CaughtError {
  std::string message;
  std::string fullText;
};

// Runs `action`; the error it threw, when it threw one.
std::optional<CaughtError> RunCatching(const std::function<void()>& action);

}  // namespace engine
