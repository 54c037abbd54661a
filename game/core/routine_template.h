#pragma once

#include <functional>
#include <optional>

#include "engine/curve.h"
#include "engine/math.h"
#include "engine/property.h"
#include "engine/world.h"

namespace game {

// A routine run by a scene object, restartable: it keeps how to make the routine, not one run of it.
class RoutineItem {
 public:
  using Factory = std::function<engine::Routine()>;

  RoutineItem(engine::Component* owner, Factory routine, bool startNow);
  // The same owner and routine, not started.
  RoutineItem(const RoutineItem& other);
  RoutineItem& operator=(const RoutineItem& other) = default;
  virtual ~RoutineItem() = default;

  // The owner starts the routine; the handle is kept in RunningRoutine.
  virtual void Start();
  // The owner stops the routine when it was started.
  void Stop();

  engine::Ref<engine::Component> owner;
  Factory routine;
  engine::Coroutine RunningRoutine;
};

// Timed and curve-driven per-frame routines. Each starting operation runs the routine on `owner` at once
// and returns the started item; the routine stops early only when the item is stopped or the owner
// stops running routines (destroyed or deactivated).
class RoutineTemplate {
 public:
  // Options of a curve routine.
  struct Settings {
    bool invokeOnceBeforeDelay = false;
    float delay = 0;
    bool pingPong = false;
    bool repeat = false;
    float interval = 0;
    engine::AnimationCurve curve = LinearCurve();

    Settings() = default;
    // An empty curve stands for the linear one.
    Settings(bool invokeOnceBeforeDelay, float delay, bool pingPong, bool repeat, float interval,
             engine::AnimationCurve curve);
  };

  static engine::AnimationCurve LinearCurve();
  static engine::AnimationCurve EaseInOutCurve();

  // Calls `action` with the curve's value each frame over `time` seconds of game time.
  static RoutineItem LerpRoutine(engine::Component* owner, float time, std::function<void(float)> action,
                                 std::function<void()> onEnd = {}, std::optional<Settings> settings = {});
  // The same, passing from + (to - from) x the curve's value (not clamped).
  static RoutineItem LerpRoutine(engine::Component* owner, float time, float from, float to,
                                 std::function<void(float)> action, std::function<void()> onEnd = {},
                                 std::optional<Settings> settings = {});
  // Waits `time` seconds of game time, then runs `action`.
  static RoutineItem WaitAndDoRoutine(engine::Component* owner, float time, std::function<void()> action);
  // Waits one frame, then runs `action`.
  static RoutineItem DoAfterNextFrameRoutine(engine::Component* owner, std::function<void()> action);
  // Blends the graphic's colour, as it is now, towards the same colour with opacity `to`.
  static RoutineItem ChangeAlpha(engine::Component* owner, float time, engine::Property<engine::Color> graphic,
                                 float to, std::function<void()> onEnd = {}, std::optional<Settings> settings = {});
};

}  // namespace game
