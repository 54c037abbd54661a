#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct EventToken {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(EventToken, EventToken) = default;
};

// A multicast callback list. Handlers run in subscription order over a snapshot taken when the event
// is raised: a handler removed during a dispatch still gets that dispatch, one added does not.
// The same handler may be subscribed more than once. Subscribing, unsubscribing and raising are safe
// from any thread; handlers run on the raising thread.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Subscribe(Handler handler) { return Add(nullptr, {}, std::move(handler)); }

  // Subscribes a handler identified by its owner and a key, so that it can be removed by the same
  // pair (the way a delegate is removed by its target and method).
  EventToken Subscribe(const void* owner, std::string key, Handler handler) {
    return Add(owner, std::move(key), std::move(handler));
  }

  bool Unsubscribe(EventToken token) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->token == token.id) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  // Removes the most recently added handler with this owner and key, as removing one delegate from a
  // multicast list does.
  bool Unsubscribe(const void* owner, std::string_view key) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->owner == owner && it->owner != nullptr && it->key == key) {
        entries_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }

  // Removes every handler of this owner.
  void UnsubscribeAll(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
  }

  void Invoke(Args... args) const {
    for (auto& handler : Snapshot()) (*handler)(args...);
  }

  bool HasSubscribers() const {
    std::lock_guard lock(mutex_);
    return !entries_.empty();
  }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    std::uint64_t token;
    const void* owner;
    std::string key;
    std::shared_ptr<Handler> handler;
  };

  EventToken Add(const void* owner, std::string key, Handler handler) {
    std::lock_guard lock(mutex_);
    auto token = next_++;
    entries_.push_back(Entry{token, owner, std::move(key), std::make_shared<Handler>(std::move(handler))});
    return EventToken{token};
  }

  std::vector<std::shared_ptr<Handler>> Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Handler>> handlers;
    handlers.reserve(entries_.size());
    for (auto& entry : entries_) handlers.push_back(entry.handler);
    return handlers;
  }

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t next_ = 1;
};

}  // namespace engine
