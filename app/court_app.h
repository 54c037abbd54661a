#pragma once

#include <string>
#include <vector>

namespace app {

// The `court` executable: returns the process exit code (2 for bad arguments).
int Main(const std::vector<std::string>& args);

}  // namespace app
