#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// The `court` executable: returns the process exit code (2 for bad arguments).
int Main(const std::vector<std::string>& args);

// Someone at the text front end in place of the terminal (the tests' random player): whatever `--ui`
// says, the text front end reads what is typed from `input` and draws into `output`, and `beforeFrame`
// runs on the main thread before each frame, before the script's steps are taken.
struct TextPlayer {
  int input = -1;
  std::FILE* output = nullptr;
  std::function<void(engine::World&)> beforeFrame;
};
int Main(const std::vector<std::string>& args, TextPlayer& player);

}  // namespace app
