/*
 * Keeps armed timers in a map sorted by deadline, while one detached thread sleeps until the
 * earliest is due. Arming, stopping and firing meet under one mutex, and whoever takes an entry
 * out of the map owns it, so a timer is either fired or stopped, not both. The thread starts with
 * the first timer.
 */
#include "backend/runtime/timer_queue.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace backend::runtime {
namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  std::shared_ptr<TimerQueue::Timer> timer;
  TimerQueue::Fire fire;
};

// Never destroyed: the thread may still wait when the process ends.
struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  // The id breaks ties: timers with equal deadlines keep separate keys and fire in the order they
  // were armed.
  std::map<std::pair<Clock::time_point, std::uint64_t>, Entry> entries;
  std::uint64_t next = 1;
  bool started = false;

  void Run() {
    std::unique_lock lock(mutex);
    while (true) {
      if (entries.empty()) {
        changed.wait(lock);
        continue;
      }
      auto first = entries.begin();
      // A copy: the entry may go while this waits.
      auto deadline = first->first.first;
      if (Clock::now() < deadline) {
        // A wake-up proves nothing by itself: an earlier timer may have come or this one gone, so
        // the loop looks at the map afresh.
        changed.wait_until(lock, deadline);
        continue;
      }
      Entry entry = std::move(first->second);
      entries.erase(first);
      // Callbacks run unlocked, so they can start or stop timers without deadlock.
      lock.unlock();
      entry.fire(entry.timer);
      // Releases the callback's captures before the lock is retaken, as their destructors may use
      // the queue too.
      entry = {};
      lock.lock();
    }
  }
};

Queue& TheQueue() {
  static auto* queue = new Queue;
  return *queue;
}

}  // namespace

std::shared_ptr<TimerQueue::Timer> TimerQueue::Start(std::chrono::milliseconds after, Fire fire) {
  auto& queue = TheQueue();
  auto timer = std::make_shared<Timer>();
  std::lock_guard lock(queue.mutex);
  if (!queue.started) {
    std::thread([&queue] { queue.Run(); }).detach();
    queue.started = true;
  }
  timer->id_ = queue.next++;
  timer->deadline_ = Clock::now() + after;
  // `Finished` stays false while the callback runs and turns true after it returns.
  auto fireThenFinish = [fire = std::move(fire)](const std::shared_ptr<Timer>& fired) {
    fire(fired);
    fired->finished_.store(true);
  };
  queue.entries.emplace(std::make_pair(timer->deadline_, timer->id_), Entry{timer, std::move(fireThenFinish)});
  queue.changed.notify_one();
  return timer;
}

void TimerQueue::Timer::Stop() {
  auto& queue = TheQueue();
  Entry removed;
  {
    std::lock_guard lock(queue.mutex);
    auto it = queue.entries.find({deadline_, id_});
    // No entry means the timer was stopped before or has been taken for firing; a callback still
    // running is not waited for.
    if (it == queue.entries.end()) return;
    removed = std::move(it->second);
    queue.entries.erase(it);
    finished_.store(true);
    queue.changed.notify_one();
  }
  // `removed` lets go of the callback outside the lock.
}

}  // namespace backend::runtime
