#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/easing.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/property.h"

// Tweens: values of objects moved over time along an easing, alone or in sequences.
//
//   auto pulse = engine::Tweens::CreateSequence();
//   pulse.Append(engine::Tweens::Scale(icon, 1.2f, 0.4f).SetEase(engine::Ease::OutSine));
//   pulse.Insert(0.5f, engine::Tweens::Scale(icon, 1.0f, 0.4f));
//   pulse.SetLoops(-1);
//
// Every tween runs on scaled game time, driven once per frame by its world (after the routines, before
// LateUpdate). A tween made during a frame first moves in the next frame, so its time counts from the
// end of the frame it was made in; at time scale 0 nothing moves. A tween reads its start value when it
// first runs (in a sequence: when the sequence reaches it), and ends exactly on its end value. A tween
// of a transform stops, silently, once the transform's object is destroyed; any tween can be tied to an
// owner the same way with SetLink. Main thread only.
namespace engine {

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

enum class RotateMode {
  Fast,           // each axis turns the shortest way to the target angle (at most 180 degrees)
  FastBeyond360,  // angles move straight to the target values, so 720 turns twice
};

// A handle to a tween. Copies share one tween; a default handle, or one whose tween has ended, does
// nothing.
class Tween {
 public:
  Tween() = default;

  // Neither finished nor killed.
  bool IsActive() const;
  // Ran to its end (sequences and looping tweens included).
  bool IsComplete() const;
  // Seconds of one loop.
  float Duration() const;

  Tween& SetEase(Easing easing);
  // The number of plays; -1 plays forever. Each loop starts again from the start values.
  Tween& SetLoops(int loops);
  Tween& OnComplete(std::function<void()> callback);
  // Killed, without its completion callback, once `owner` is destroyed.
  template <class T>
  Tween& SetLink(const Ref<T>& owner) {
    return SetLinkTo(owner.weak());
  }
  // Stops where it is; no completion callback runs.
  void Kill();

 protected:
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  Tween& SetLinkTo(std::weak_ptr<const void> owner);

  std::shared_ptr<detail::TweenCore> core_;

  friend class Sequence;
  friend class Tweens;
};

// Tweens and callbacks placed on one time line. Its duration is the end of its last member; its
// easing maps the whole time line.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Places the tween at the current end of the sequence.
  Sequence& Append(Tween tween);
  // Places the tween `atPosition` seconds from the start; overlapping tweens run together.
  Sequence& Insert(float atPosition, Tween tween);
  // Calls back once per loop, on the first update at or after `atPosition` seconds.
  Sequence& InsertCallback(float atPosition, std::function<void()> callback);

  Sequence& SetEase(Easing easing) {
    Tween::SetEase(std::move(easing));
    return *this;
  }
  Sequence& SetLoops(int loops) {
    Tween::SetLoops(loops);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
  }
  template <class T>
  Sequence& SetLink(const Ref<T>& owner) {
    Tween::SetLink(owner);
    return *this;
  }

 private:
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
  detail::SequenceCore* core() const;
  bool Accepts(const Tween& tween) const;

  friend class Tweens;
};

// The tweens of one world; the world updates it once per frame.
class TweenManager {
 public:
  TweenManager() = default;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  ~TweenManager();

  void Add(std::shared_ptr<detail::TweenCore> tween, std::uint64_t frame);
  // Advances every tween made before `frame` by `deltaTime` seconds.
  void Update(double deltaTime, std::uint64_t frame);
  void KillAll();
  // Tweens running at top level (members of a sequence count with their sequence).
  std::size_t ActiveCount() const;

 private:
  void Sweep();

  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
  bool updating_ = false;
};

// Makes tweens in the current world.
class Tweens {
 public:
  // World position; the local one.
  static Tween Move(Transform& target, Vector3 to, float duration);
  static Tween LocalMove(Transform& target, Vector3 to, float duration);
  // One axis of the world or local position; the others stay free for other tweens.
  static Tween MoveX(Transform& target, float to, float duration);
  static Tween MoveY(Transform& target, float to, float duration);
  static Tween MoveZ(Transform& target, float to, float duration);
  static Tween LocalMoveX(Transform& target, float to, float duration);
  static Tween LocalMoveY(Transform& target, float to, float duration);
  static Tween LocalMoveZ(Transform& target, float to, float duration);

  // World or local Euler angles. With Fast the tween ends on exactly the angles asked for, though it
  // turns through their nearest equivalents.
  static Tween Rotate(Transform& target, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Transform& target, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
  // Adds `by` degrees to the rotation over the duration, as a change on top of whatever else turns
  // the object; a looping one keeps turning.
  static Tween RotateBy(Transform& target, Vector3 by, float duration);

  // Local scale.
  static Tween Scale(Transform& target, Vector3 to, float duration);
  static Tween Scale(Transform& target, float to, float duration);

  // An image's fill amount and a graphic's or group's alpha, through the owner's property.
  static Tween Fill(Property<float> fillAmount, float to, float duration);
  static Tween Fade(Property<float> alpha, float to, float duration);
  // Any value with a getter and a setter.
  static Tween To(Property<float> property, float to, float duration);
  static Tween To(Property<Vector3> property, Vector3 to, float duration);

  static Sequence CreateSequence();

  static void KillAll();
  static std::size_t ActiveCount();
};

}  // namespace engine
