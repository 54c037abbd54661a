#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "backend/runtime/request_runtime.h"
#include "engine/event.h"
#include "tests/backend/wire_support.h"

namespace client_support {

using namespace std::chrono_literals;

using wire_support::WaitUntil;

// The loops' pauses in a test: each round a short real sleep, counted; each back-off recorded and
// passed at once.
class Pauses {
 public:
  explicit Pauses(std::chrono::milliseconds round = 2ms) : state_(std::make_shared<State>()) { state_->round = round; }

  backend::runtime::RuntimeTiming Timing() const {
    backend::runtime::RuntimeTiming timing;
    timing.pollInterval = state_->round;
    timing.wait = [state = state_](backend::runtime::Pause pause, std::chrono::milliseconds duration,
                                   const std::stop_token& stop) {
      if (pause == backend::runtime::Pause::Backoff) {
        std::unique_lock lock(state->mutex);
        state->backoffs.push_back(std::chrono::duration_cast<std::chrono::seconds>(duration));
        state->wake.wait(lock, stop, [&] { return !state->holdBackoffs; });
        return;
      }
      std::unique_lock lock(state->mutex);
      if (pause == backend::runtime::Pause::SessionRound) ++state->sessionRounds;
      state->wake.wait_for(lock, stop, duration, [] { return false; });
    };
    return timing;
  }

  // While held, a back-off waits until it is let go (or its loop stops).
  void HoldBackoffs(bool hold) {
    {
      std::lock_guard lock(state_->mutex);
      state_->holdBackoffs = hold;
    }
    state_->wake.notify_all();
  }

  std::vector<std::chrono::seconds> Backoffs() const {
    std::lock_guard lock(state_->mutex);
    return state_->backoffs;
  }
  int SessionRounds() const {
    std::lock_guard lock(state_->mutex);
    return state_->sessionRounds;
  }
  // Waits until the session loop has started `rounds` more rounds.
  bool WaitForSessionRounds(int rounds) const {
    int target = SessionRounds() + rounds;
    return WaitUntil([&] { return SessionRounds() >= target; });
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable_any wake;
    std::chrono::milliseconds round{2};
    std::vector<std::chrono::seconds> backoffs;
    int sessionRounds = 0;
    bool holdBackoffs = false;
  };
  std::shared_ptr<State> state_;
};

// What an event was raised with, in order, from whichever thread raised it.
template <class... Args>
class Recorder {
 public:
  using Entry = std::tuple<std::decay_t<Args>...>;

  explicit Recorder(engine::Event<Args...>& event) : state_(std::make_shared<State>()) {
    event.Subscribe([state = state_](Args... args) {
      std::lock_guard lock(state->mutex);
      state->entries.emplace_back(args...);
    });
  }

  std::vector<Entry> Entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
  }
  std::size_t Count() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
  }
  bool WaitForCount(std::size_t count) const {
    return WaitUntil([&] { return Count() >= count; });
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
  };
  std::shared_ptr<State> state_;
};

// The index of the first captured console line containing `fragment` at or after `from`, or -1.
inline int LineIndex(const wire_support::ConsoleCapture& console, std::string_view fragment, int from = 0) {
  auto lines = console.Lines();
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].find(fragment) != std::string::npos) return i;
  }
  return -1;
}

}  // namespace client_support
