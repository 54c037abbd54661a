/*
 * Makes a new log writer at each call and sets it as the engine console's output.
 */
#include "starlume_sdk/core/system_console_redirector.h"

#include <memory>

#include "engine/log.h"
#include "sdk/platform/console_redirect.h"

namespace starlume::core {

void SystemConsoleRedirector::Redirect() {
  engine::Console::SetOut(std::make_shared<plix::platform::ConsoleLogWriter>());
}

}  // namespace starlume::core
