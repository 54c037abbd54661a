#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "backend/runtime/request_handler.h"

namespace backend::runtime {

// A first-in-first-out queue of request handlers with its own re-entrant lock: every access holds it,
// and a caller that needs several steps to be atomic takes `Lock()` around them.
class HandlerQueue {
 public:
  using Handler = std::shared_ptr<RequestHandler>;

  std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex_); }

  void Add(Handler handler) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(handler));
  }
  Handler Head() const {
    std::lock_guard lock(mutex_);
    return items_.empty() ? nullptr : items_.front();
  }
  // Removes the head when it is `head`.
  bool RemoveHead(const Handler& head) {
    std::lock_guard lock(mutex_);
    if (items_.empty() || items_.front() != head) return false;
    items_.pop_front();
    return true;
  }
  // Puts `handlers` right behind `item`, in order; false (nothing added) when `item` is not queued.
  bool InsertAfter(const RequestHandler* item, std::vector<Handler> handlers) {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(items_.begin(), items_.end(), [item](const Handler& queued) { return queued.get() == item; });
    if (it == items_.end()) return false;
    items_.insert(std::next(it), std::make_move_iterator(handlers.begin()), std::make_move_iterator(handlers.end()));
    return true;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }
  std::vector<Handler> Snapshot() const {
    std::lock_guard lock(mutex_);
    return {items_.begin(), items_.end()};
  }
  // Calls `visit(handler)` from head to tail under the lock until it returns false.
  template <class Visit>
  void Walk(Visit visit) const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_) {
      if (!visit(item)) break;
    }
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::deque<Handler> items_;
};

// Whether the queue holds a handler whose runtime type is exactly `T` (derived types do not count).
template <class T>
bool HasElementOfType(const HandlerQueue& queue) {
  bool found = false;
  queue.Walk([&](const HandlerQueue::Handler& handler) {
    if (!handler) return true;
    const RequestHandler& item = *handler;
    found = typeid(item) == typeid(T);
    return !found;
  });
  return found;
}

}  // namespace backend::runtime
