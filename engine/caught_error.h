#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

// What an error thrown by an action says, as the main-thread runners log it: its message, and its full
// text (the error type's name, ": " and the message). C++ errors carry no stack trace.
struct CaughtError {
  std::string message;
  std::string fullText;
};

// The error being handled; only inside a catch block.
CaughtError CurrentError();

// Runs `action`; the error it threw, when it threw one.
template <class Action>
std::optional<CaughtError> RunCatching(Action&& action) {
  try {
    std::forward<Action>(action)();
    return std::nullopt;
  } catch (...) {
    return CurrentError();
  }
}

}  // namespace engine
