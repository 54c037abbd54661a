#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Waits for what another thread or process does (a socket's answer, a worker's queue emptied, a line in
// a child's log), looking again every `every`, for at most `limit` of real time; whether `condition`
// held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20),
               std::chrono::milliseconds every = std::chrono::milliseconds(1)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace testing_support
