/*
 * Passes control between nested routines and records what a suspended one waits for. A chain of
 * awaited routines shares one RoutineState, whose current handle names the routine to resume. Each
 * timed, predicate or frame awaiter builds a RoutineWait and hands it to SuspendOn(), which stores
 * it there.
 */
#include "engine/routine.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/routine_state.h"
#include "engine/world.h"

namespace engine {

Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept { return {}; }

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("Routine stopped by an error: " + what);
  // Final suspension follows and sees done, so it does not resume the parent: an error in a child
  // ends the whole chain.
  if (state) state->done = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
  auto& promise = finished.promise();
  if (promise.continuation && promise.state && !promise.state->done) {
    promise.state->current = promise.continuation;
    return promise.continuation;
  }
  if (promise.state) promise.state->done = true;
  // With nothing to continue, the no-op handle returns control to whoever resumed the routine.
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  // Must be set before the child runs, because its own waits find the world through this state.
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

namespace detail {

void SuspendOn(Routine::Handle handle, RoutineWait wait) {
  auto* state = handle.promise().state;
  if (!state) return;
  auto& world = *state->world;
  // Stamped here for every kind of wait, so the 0 and false that the awaiters pass are
  // placeholders.
  wait.frame = world.time_.frameCount;
  wait.sameFrameEndAllowed = !world.inEndOfFrame_;
  state->current = handle;
  state->wait = std::move(wait);
}

}  // namespace detail

namespace {
World& WorldOf(Routine::Handle h) { return *h.promise().state->world; }
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  // WorldOf() dereferences the state, so this check comes first. The target is an absolute time:
  // 0.5 seconds asked at 10.0 gives 10.5.
  if (!h.promise().state) return;
  detail::SuspendOn(h, RoutineWait{WaitKind::Seconds, WorldOf(h).time().time + seconds, {}, 0, false});
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  if (!h.promise().state) return;
  detail::SuspendOn(h, RoutineWait{WaitKind::SecondsRealtime, WorldOf(h).time().unscaledTime + seconds, {}, 0, false});
}

std::function<bool()> PredicateWait::TakePredicate() {
  // Clearing the pointer makes a second call return an empty function, and the unique_ptr frees
  // the heap object once its contents are moved out.
  std::unique_ptr<std::function<bool()>> owned(std::exchange(predicate_, nullptr));
  return owned ? std::move(*owned) : std::function<bool()>{};
}

void WaitUntil::await_suspend(Routine::Handle h) {
  detail::SuspendOn(h, RoutineWait{WaitKind::Until, 0, TakePredicate(), 0, false});
}

void WaitWhile::await_suspend(Routine::Handle h) {
  detail::SuspendOn(h, RoutineWait{WaitKind::While, 0, TakePredicate(), 0, false});
}

void NextFrame::await_suspend(Routine::Handle h) const {
  detail::SuspendOn(h, RoutineWait{WaitKind::NextFrame, 0, {}, 0, false});
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
  detail::SuspendOn(h, RoutineWait{WaitKind::EndOfFrame, 0, {}, 0, false});
}

}  // namespace engine
