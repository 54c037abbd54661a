/*
 * Runs delayed and curve-driven work as coroutines hosted by a scene component. The starting
 * operations capture their arguments in a factory and build a RoutineItem that starts at once;
 * calling the factory again makes a fresh run from the same captured values. Curve operations pass
 * through StartCurve into CurveRoutine, which turns elapsed time into a position from 0 to 1.
 */
#include "game/core/routine_template.h"

#include <utility>

namespace game {
namespace {

using Apply = std::function<void(float)>;

// Steps of one curve routine; `apply` takes a curve position and may be empty.
engine::Routine CurveRoutine(float time, Apply apply, std::function<void()> onEnd, RoutineTemplate::Settings s) {
  // Capturing by reference holds across suspensions because apply and s are by-value parameters,
  // which live in the coroutine frame.
  auto at = [&apply, &s](float position) {
    if (apply) apply(s.curve.Evaluate(position));
  };
  if (s.delay > 0) {
    if (s.invokeOnceBeforeDelay) at(0);
    co_await engine::WaitForSeconds{s.delay};
  }
  while (true) {
    float t = 0;
    // With time 1 and frames of 0.4 s the positions are 0, 0.4 and 0.8; the loop then ends at 1.2
    // and the exact end value is applied below. A time of zero or less skips straight to that end
    // value.
    while (t < time) {
      at(t / time);
      co_await engine::NextFrame{};
      t += engine::Time::deltaTime();
    }
    if (s.pingPong) {
      // The way back starts from the exact end, dropping any overshoot: in the same example it
      // gives 1, 0.6, 0.2 and then 0.
      t = time;
      while (t > 0) {
        at(t / time);
        co_await engine::NextFrame{};
        t -= engine::Time::deltaTime();
      }
      at(0);
    } else {
      at(1);
    }
    // Runs at the end of each pass, so a repeating routine calls it once per cycle.
    if (onEnd) onEnd();
    if (s.interval > 0) {
      co_await engine::WaitForSeconds{s.interval};
    } else {
      // Yields even without an interval, so a repeating routine whose time is 0 still suspends
      // once per cycle instead of spinning forever.
      co_await engine::NextFrame{};
    }
    if (!s.repeat) co_return;
  }
}

engine::Routine WaitAndDo(float time, std::function<void()> action) {
  co_await engine::WaitForSeconds{time};
  if (action) action();
}

engine::Routine AfterNextFrame(std::function<void()> action) {
  co_await engine::NextFrame{};
  if (action) action();
}

RoutineItem StartCurve(engine::Component* owner, float time, Apply apply, std::function<void()> onEnd,
                       std::optional<RoutineTemplate::Settings> settings) {
  auto s = settings.value_or(RoutineTemplate::Settings{});
  // Returned without a copy, which matters because the copy constructor drops the running handle
  // that Stop needs.
  return RoutineItem(
      owner, [time, apply, onEnd, s] { return CurveRoutine(time, apply, onEnd, s); }, true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RoutineItem

RoutineItem::RoutineItem(engine::Component* owner, Factory routine, bool startNow)
    : owner(owner), routine(std::move(routine)) {
  if (startNow) Start();
}

// RunningRoutine stays empty, so stopping the copy leaves the original's run alone. Assignment
// differs: it copies the handle too.
RoutineItem::RoutineItem(const RoutineItem& other) : owner(other.owner), routine(other.routine) {}

// Makes a new run and replaces the handle, so a later Stop acts on the latest run.
void RoutineItem::Start() {
  auto* host = owner.Get();
  if (!host || !routine) return;
  RunningRoutine = host->StartCoroutine(routine());
}

void RoutineItem::Stop() {
  auto* host = owner.Get();
  if (host && RunningRoutine) host->StopCoroutine(RunningRoutine);
}

// ---------------------------------------------------------------------------------------------
// RoutineTemplate

RoutineTemplate::Settings::Settings(bool invokeOnceBeforeDelay, float delay, bool pingPong, bool repeat, float interval,
                                    engine::AnimationCurve curve)
    : invokeOnceBeforeDelay(invokeOnceBeforeDelay),
      delay(delay),
      pingPong(pingPong),
      repeat(repeat),
      interval(interval),
      curve(curve.empty() ? LinearCurve() : std::move(curve)) {}

engine::AnimationCurve RoutineTemplate::LinearCurve() { return engine::AnimationCurve::Linear(0, 0, 1, 1); }

engine::AnimationCurve RoutineTemplate::EaseInOutCurve() { return engine::AnimationCurve::EaseInOut(0, 0, 1, 1); }

RoutineItem RoutineTemplate::LerpRoutine(engine::Component* owner, float time, std::function<void(float)> action,
                                         std::function<void()> onEnd, std::optional<Settings> settings) {
  return StartCurve(owner, time, std::move(action), std::move(onEnd), std::move(settings));
}

RoutineItem RoutineTemplate::LerpRoutine(engine::Component* owner, float time, float from, float to,
                                         std::function<void(float)> action, std::function<void()> onEnd,
                                         std::optional<Settings> settings) {
  // Left empty without an action, so the timing and onEnd still run. From 10 to 20, a curve value
  // of 0.25 passes 12.5.
  Apply apply;
  if (action) apply = [from, to, action](float value) { action(engine::Lerp(from, to, value)); };
  return StartCurve(owner, time, std::move(apply), std::move(onEnd), std::move(settings));
}

RoutineItem RoutineTemplate::WaitAndDoRoutine(engine::Component* owner, float time, std::function<void()> action) {
  return RoutineItem(
      owner, [time, action] { return WaitAndDo(time, action); }, true);
}

RoutineItem RoutineTemplate::DoAfterNextFrameRoutine(engine::Component* owner, std::function<void()> action) {
  return RoutineItem(
      owner, [action] { return AfterNextFrame(action); }, true);
}

RoutineItem RoutineTemplate::ChangeAlpha(engine::Component* owner, float time, engine::Property<engine::Color> graphic,
                                         float to, std::function<void()> onEnd, std::optional<Settings> settings) {
  // The starting colour is read here, once, so restarting the item blends from this same colour
  // and not from the one then showing. If the graphic is already gone, the routine still runs its
  // time and calls onEnd.
  Apply apply;
  if (graphic.IsAlive()) {
    engine::Color from = graphic.get();
    engine::Color target = from;
    target.a = to;
    apply = [graphic, from, target](float value) {
      if (!graphic.IsAlive()) return;
      graphic.set({engine::Lerp(from.r, target.r, value), engine::Lerp(from.g, target.g, value),
                   engine::Lerp(from.b, target.b, value), engine::Lerp(from.a, target.a, value)});
    };
  }
  return StartCurve(owner, time, std::move(apply), std::move(onEnd), std::move(settings));
}

}  // namespace game
