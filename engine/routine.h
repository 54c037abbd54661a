#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class World;
class Component;
struct RoutineState;

// A resumable per-frame routine, written as a C++20 coroutine and hosted by a component:
//
//   Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds{0.5f}; } }
//   StartCoroutine(Blink());
//
// A started routine runs at once up to its first wait. Waits are checked once per frame after the
// Update hooks (end-of-frame waits after LateUpdate). A routine stops when its host is disabled or
// destroyed, or when stopped through its handle. `co_await Other()` runs another routine to its end.
// Routines must not capture locals by reference across a wait: pass what they need by value.
class [[nodiscard]] Routine {
 public:
  struct FinalAwaiter;
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() noexcept {}
  };

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Awaiting a routine from another routine runs it inside the same hosted routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  Handle release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Handle of a started routine, for StopCoroutine.
struct Coroutine {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until, While, EndOfFrame };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double target = 0;
  std::function<bool()> predicate;
  std::uint64_t frame = 0;
  bool sameFrameEndAllowed = false;
};

namespace detail {
void SuspendOn(Routine::Handle handle, RoutineWait wait);
}

// Waits `seconds` of scaled game time; with a time scale of 0 it never ends.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled time.
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Base of the awaiters that test a predicate. The predicate lives on the heap and is handed to the
// routine when it suspends, so the awaiter owns nothing by the time it can be destroyed: g++ 12 destroys
// a temporary awaiter twice when its routine is stopped while it waits, and a trivially destructible
// awaiter makes that harmless. The same fault strikes every temporary of the `co_await` expression, so a
// lambda that owns state (captures by value something with a destructor) is named before it is awaited.
class PredicateWait {
 public:
  template <class F>
  requires std::is_invocable_r_v<bool, F&> PredicateWait(
      F&& predicate)  // NOLINT(google-explicit-constructor): `WaitUntil{lambda}` reads best
      : predicate_(new std::function<bool()>(std::forward<F>(predicate))) {}
  PredicateWait(PredicateWait&& other) noexcept : predicate_(std::exchange(other.predicate_, nullptr)) {}
  PredicateWait(const PredicateWait&) = delete;
  PredicateWait& operator=(const PredicateWait&) = delete;
  PredicateWait& operator=(PredicateWait&&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}

 protected:
  // The predicate, now owned by the caller; empty when it was taken already.
  std::function<bool()> TakePredicate();

 private:
  std::function<bool()>* predicate_;
};
static_assert(std::is_trivially_destructible_v<PredicateWait>);

// Waits until the predicate holds; it is tested once per frame, from the next frame on.
struct WaitUntil : PredicateWait {
  using PredicateWait::PredicateWait;
  void await_suspend(Routine::Handle h);
};

// Waits while the predicate holds; tested once per frame, from the next frame on.
struct WaitWhile : PredicateWait {
  using PredicateWait::PredicateWait;
  void await_suspend(Routine::Handle h);
};

// Resumes in the next frame's routine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes after this frame's LateUpdate hooks.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
