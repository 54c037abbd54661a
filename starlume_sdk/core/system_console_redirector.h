#pragma once

namespace starlume::core {

// Sends what is written to the console output to the engine log instead, line by line as
// "[CONSOLE] " and the line. The SDK does not call it when it starts.
class SystemConsoleRedirector {
 public:
  static void Redirect();
};

}  // namespace starlume::core
