#pragma once

#include <memory>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

// The world's record of one hosted routine; `current` is the innermost running coroutine.
struct RoutineState {
  std::uint64_t id = 0;
  World* world = nullptr;
  Component* host = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> current;
  RoutineWait wait;
  bool done = false;
  bool stopped = false;
  bool running = false;

  RoutineState() = default;
  RoutineState(const RoutineState&) = delete;
  RoutineState& operator=(const RoutineState&) = delete;
  ~RoutineState() {
    if (root) root.destroy();
  }
};

}  // namespace engine
