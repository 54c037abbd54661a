#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace game {

// A stack of reusable objects. Create pops a stored one, or makes a new one with the creation function
// (the empty value without one) and runs the one-time initialisation on it; Store resets an object and
// pushes it.
template <class T>
class Pool {
 public:
  explicit Pool(std::size_t capacity = 0, std::function<T()> create = {}, std::function<void(T&)> reset = {},
                std::function<void(T&)> initialize = {})
      : create_(std::move(create)), reset_(std::move(reset)), initialize_(std::move(initialize)) {
    stored_.reserve(capacity);
  }

  T Create() {
    if (!stored_.empty()) {
      T object = std::move(stored_.back());
      stored_.pop_back();
      return object;
    }
    T object = create_ ? create_() : T{};
    if (initialize_) initialize_(object);
    return object;
  }

  void Store(T object) {
    if (reset_) reset_(object);
    stored_.push_back(std::move(object));
  }

  std::size_t GetSize() const { return stored_.size(); }

 private:
  std::vector<T> stored_;
  std::function<T()> create_;
  std::function<void(T&)> reset_;
  std::function<void(T&)> initialize_;
};

}  // namespace game
