#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "engine/invariant.h"

namespace bench {

// How long a benchmark waits in real time for what the SDK, the backend clients and court do before
// it skips the run. On a machine whose every core is busy with builds and test runs, the local
// services' TLS handshakes, the clients' worker threads and court's start go many times slower than on
// an idle one, so a wait that takes a second there may take a minute here.
inline constexpr std::chrono::seconds kLoadedMachineDeadline{300};

// The reason a skipped run gives: "<what> within <deadline> s".
inline std::string NotWithinDeadline(const std::string& what) {
  return what + " within " + engine::invariant::ToString(static_cast<long long>(kLoadedMachineDeadline.count())) + " s";
}

// Checks `pred` every millisecond until it holds; false once the deadline has passed without it.
template <class Pred>
bool WaitUntil(Pred pred) {
  using namespace std::chrono_literals;
  auto deadline = std::chrono::steady_clock::now() + kLoadedMachineDeadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace bench
