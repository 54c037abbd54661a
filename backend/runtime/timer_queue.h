#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace backend::runtime {

// Request time-outs: one process-wide thread fires each armed timer at its deadline. A stopped timer
// leaves the queue at once, so a finished request holds nothing while its time-out would still run.
class TimerQueue {
 public:
  class Timer {
   public:
    // Ends the timer without firing it; nothing happens when it has fired already.
    void Stop();
    // Stopped, or fired and done firing.
    bool Finished() const { return finished_.load(); }

   private:
    friend class TimerQueue;
    std::atomic<bool> finished_{false};
    std::uint64_t id_ = 0;
    std::chrono::steady_clock::time_point deadline_;
  };

  using Fire = std::function<void(const std::shared_ptr<Timer>& timer)>;

  // Runs `fire` on the timer thread `after` from now, unless the timer is stopped first. `fire` must
  // be quick: every timer of the process shares the thread.
  static std::shared_ptr<Timer> Start(std::chrono::milliseconds after, Fire fire);
};

}  // namespace backend::runtime
