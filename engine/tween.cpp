/*
 * Moves values over time and runs callbacks at set moments. The factories build a core around a
 * getter and a setter and register it with the world's manager, while the handles share that core
 * and only change its fields. Once per frame the manager adds the frame time to each core's clock
 * and sends it to that time, which applies the values. A sequence is itself such a core and drives
 * its members from its own clock, so members are flagged as nested and the manager passes over
 * them. Killing only sets a flag; the cores leave the manager's list in a sweep, so a sequence
 * must be filled before its first update.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace detail {
namespace {

// Frame times are sums of float-sized steps: a point reached within this margin counts as reached, so
// a callback at 3.5 s fires on the frame whose clock reads 3.5 s.
constexpr double kEpsilon = 1e-6;

// Logs what a callback throws instead of passing it on, so one failing callback does not end the
// update for the tweens after it. An empty callback is skipped.
void Guarded(const char* what, const std::function<void()>& call) {
  if (!call) return;
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string("Tween ") + what + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("Tween ") + what + " failed: unknown error");
  }
}

// Ends exactly on `b` when the eased progress is exactly 1.
float Mix(float a, float b, float t) { return t == 1 ? b : a + (b - a) * t; }
Vector3 Mix(Vector3 a, Vector3 b, float t) { return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)}; }

// Signed turn from one angle to another, at most half a circle: from 350 to 10, fmod gives -340,
// and adding 360 makes it +20. A difference of exactly 180 keeps its sign.
float ShortestDelta(float from, float to) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return delta;
}

}  // namespace

// The state and clock shared by the kinds of tween. A caller gives Goto a time over all loops;
// Goto turns it into a loop and a position within it, and the subclass applies that position in
// Evaluate.
class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Seconds of one loop, not of all of them; a sequence's grows as entries are added.
  double duration = 0;
  // Negative means without end; 0 plays once, like 1.
  int loops = 1;
  Easing easing;
  std::function<void()> onComplete;
  std::weak_ptr<const void> link;
  // Tells a tween with no owner from one whose owner is gone, since an unset `link` also reads as
  // expired.
  bool linked = false;

  bool killed = false;
  bool complete = false;
  // Set once a sequence takes the tween; from then on the sequence, not the manager, moves it.
  bool nested = false;
  double elapsed = 0;
  std::uint64_t createdFrame = 0;

  bool LinkAlive() const { return !linked || !link.expired(); }
  bool started() const { return started_; }
  bool IsActive() const { return !killed && !complete; }

  // Seconds of all loops; a looping member of a sequence plays once per pass of its sequence.
  double FullDuration() const {
    if (duration <= 0) return 0;
    if (loops < 0) return nested ? duration : std::numeric_limits<double>::infinity();
    return duration * std::max(loops, 1);
  }

  // Puts the tween at `time` seconds after its start (all loops), applying its values; returns
  // whether that is its end.
  bool Goto(double time) {
    // Start values are read at the first move, not at creation, so a later member of a sequence
    // starts from where the earlier ones left the value.
    if (!started_) {
      started_ = true;
      Startup();
    }
    double full = FullDuration();
    bool end = time >= full - kEpsilon;
    int target = 0;
    double position = 0;
    if (duration <= 0) {
      position = 0;
    } else if (end) {
      // An endless tween gets here only as a member, whose full time is one duration; keeping the
      // current loop means there is nothing to catch up.
      target = loops < 0 ? loop_ : std::max(loops, 1) - 1;
      position = duration;
    } else {
      // With a duration of 2 and a time of 5 in three loops, the target is loop 2 and the position
      // 1. The margin can round a time just short of a boundary up to the next loop, which would
      // make the position slightly negative, hence the max.
      target = static_cast<int>(std::floor((time + kEpsilon) / duration));
      position = std::max(0.0, time - target * duration);
    }
    // Each loop passed since the last update is played to its end before the next begins, so a
    // long frame skips no sequence callback and no part of a relative change. A callback may kill
    // the tween midway, which stops the catching up.
    while (loop_ < target && !killed) {
      Evaluate(duration);
      Restart();
      ++loop_;
    }
    if (!killed) Evaluate(position);
    return end;
  }

  // Back to the first loop, keeping the start values (a sequence's members when it loops).
  void Rewind() {
    loop_ = 0;
    complete = false;
    Restart();
  }

  // Lets go of every callback, so closures that hold handles to this tween do not keep it alive.
  virtual void Release() { onComplete = nullptr; }

 protected:
  // Reads start values; runs once, at the first update.
  virtual void Startup() {}
  // Applies the values at `position` seconds into the current loop.
  virtual void Evaluate(double position) = 0;
  // A new loop begins.
  virtual void Restart() {}

  // A tween without length is at its end at once. The position is clamped before easing, but the
  // eased result is not, so it may lie outside 0 to 1 if the easing gives that.
  float Progress(double position) const {
    if (duration <= 0) return 1;
    return easing(static_cast<float>(std::clamp(position / duration, 0.0, 1.0)));
  }

 private:
  bool started_ = false;
  int loop_ = 0;
};

// A value moved from where it is at the start to an end value.
template <class V>
class ValueTween final : public TweenCore {
 public:
  std::function<V()> get;
  std::function<void(V)> set;
  // The end from the start value, and the value to leave at the very end.
  std::function<std::pair<V, V>(V start)> resolve;

 protected:
  // `end_` is what the motion aims at and `final_` what it leaves behind. They differ for a
  // rotation from 350 to 10, which moves towards 370 and then leaves 10.
  void Startup() override {
    start_ = get();
    std::tie(end_, final_) = resolve(start_);
  }
  // `final_` is written only when the loop is over and the easing ends on exactly 1; an easing
  // that ends elsewhere keeps its mixed value.
  void Evaluate(double position) override {
    float t = Progress(position);
    set(position >= duration && t == 1 ? final_ : Mix(start_, end_, t));
  }

 private:
  V start_{};
  V end_{};
  V final_{};
};

// Adds a change over the duration to whatever the value is at each update.
class RelativeTween final : public TweenCore {
 public:
  std::function<Vector3()> get;
  std::function<void(Vector3)> set;
  Vector3 by;

 protected:
  // Adds only the share gained since the last update: with `by` at 90, going from 0.25 to 0.5 adds
  // 22.5. Changes made to the value by others in between are therefore kept.
  void Evaluate(double position) override {
    float t = Progress(position);
    set(get() + by * (t - applied_));
    applied_ = t;
  }
  // Forgets the share but not the value, so each loop adds the whole of `by` again: three loops of
  // 90 add 270.
  void Restart() override { applied_ = 0; }

 private:
  float applied_ = 0;
};

// Plays tweens and callbacks at set times on one clock. Entries stay sorted by time, and the
// easing bends the clock of the whole sequence on top of each member's own easing.
class SequenceCore final : public TweenCore {
 public:
  // Holds either a tween or a callback. `done` marks a callback that has run in this loop; a tween
  // uses its own `complete` for that.
  struct Entry {
    double at = 0;
    std::shared_ptr<TweenCore> tween;
    std::function<void()> callback;
    bool done = false;
  };

  std::vector<Entry> entries;
  // Set at the first update and not cleared afterwards; the handles read it to refuse late
  // members.
  bool running = false;

  // The member's length is read once, here, so changing its loops afterwards does not lengthen the
  // sequence. Entries with the same time keep the order in which they were added, because
  // upper_bound inserts after equals.
  void Add(Entry entry) {
    double end = entry.at + (entry.tween ? entry.tween->FullDuration() : 0);
    duration = std::max(duration, end);
    // Kept in time order, so that a frame that passes several points runs them in order.
    auto at =
        std::upper_bound(entries.begin(), entries.end(), entry.at, [](double t, const Entry& e) { return t < e.at; });
    entries.insert(at, std::move(entry));
  }

  void Release() override {
    TweenCore::Release();
    // The list is emptied before anything is released, so code that reaches this sequence while
    // closures are destroyed finds no entries.
    auto all = std::move(entries);
    entries.clear();
    for (auto& entry : all) {
      if (entry.tween) entry.tween->Release();
    }
  }

 protected:
  void Startup() override { running = true; }

  void Evaluate(double position) override {
    double now = duration <= 0 ? 0 : std::clamp(static_cast<double>(Progress(position)) * duration, 0.0, duration);
    // At the end of a loop the clock is set to the full duration whatever the easing returns, so
    // that the last entries are reached.
    if (position >= duration) now = duration;
    // Members may add callbacks that kill this sequence; walk by index and stop when that happens.
    for (std::size_t i = 0; i < entries.size() && !killed; ++i) {
      auto& entry = entries[i];
      if (now + kEpsilon < entry.at) continue;
      if (entry.tween) {
        // Copies the pointer so the member outlives whatever its callbacks do to the entries.
        auto member = entry.tween;
        if (member->killed || !member->LinkAlive()) continue;
        // A finished member is still sent to its end on each update. Entries run in time order, so
        // a later member moving the same value writes after it and wins.
        bool end = member->Goto(std::min(now - entry.at, member->FullDuration()));
        if (end && !member->complete) {
          // Set before the callback and cleared by Rewind, so the callback runs once per pass of
          // the sequence.
          member->complete = true;
          auto callback = member->onComplete;
          Guarded("completion callback", callback);
        }
      } else if (!entry.done) {
        // Marked and copied before the call, which may change the entries; `entry` is not used
        // after it.
        entry.done = true;
        auto callback = entry.callback;
        Guarded("callback", callback);
      }
    }
  }

  // Rewinding a member that is itself a sequence rewinds its members in turn. Start values and the
  // killed flag stay, so a killed member is skipped in later loops too.
  void Restart() override {
    for (auto& entry : entries) {
      entry.done = false;
      if (entry.tween) entry.tween->Rewind();
    }
  }
};

}  // namespace detail

using detail::TweenCore;

// ---------------------------------------------------------------------------------------------
// Handles

bool Tween::IsActive() const { return core_ && core_->IsActive(); }
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Duration() const { return core_ ? static_cast<float>(core_->duration) : 0; }

Tween& Tween::SetEase(Easing easing) {
  if (core_) core_->easing = std::move(easing);
  return *this;
}

Tween& Tween::SetLoops(int loops) {
  if (core_) core_->loops = loops < 0 ? -1 : loops;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (core_) core_->onComplete = std::move(callback);
  return *this;
}

// Replaces the owner a factory may have set. Once the new owner is gone, the next update kills the
// tween without its completion callback.
Tween& Tween::SetLinkTo(std::weak_ptr<const void> owner) {
  if (core_) {
    core_->link = std::move(owner);
    core_->linked = true;
  }
  return *this;
}

// Only marks the tween: its values stay where they are, its completion callback does not run, and
// the manager drops it in its next sweep.
void Tween::Kill() {
  if (core_) core_->killed = true;
}

// The cast holds only for a handle made over a SequenceCore, as CreateSequence does.
detail::SequenceCore* Sequence::core() const { return static_cast<detail::SequenceCore*>(core_.get()); }

namespace {

// Whether members may still be added: the sequence lives and has not begun to run.
bool TakesMembers(const detail::SequenceCore* sequence) {
  if (!sequence || sequence->killed) return false;
  if (sequence->running) {
    Log::Warning("Sequence: members cannot be added once it runs");
    return false;
  }
  return true;
}

}  // namespace

// Refuses the sequence itself, a member of another sequence and a tween that has already moved,
// since its start values are fixed by then. An empty handle on either side is refused without a
// warning.
bool Sequence::Accepts(const Tween& tween) const {
  if (!TakesMembers(core())) return false;
  if (!tween.core_) return false;
  if (tween.core_ == core_ || tween.core_->nested || tween.core_->killed || tween.core_->started()) {
    Log::Warning("Sequence: a tween that runs or belongs to a sequence cannot be added");
    return false;
  }
  return true;
}

// Adds at the current end, which is the latest end of any entry: after a tween over 0 to 2 and one
// inserted at 1 lasting 3, the next starts at 4.
Sequence& Sequence::Append(Tween tween) {
  if (!Accepts(tween)) return *this;
  return Insert(static_cast<float>(core_->duration), std::move(tween));
}

Sequence& Sequence::Insert(float atPosition, Tween tween) {
  if (!Accepts(tween)) return *this;
  // Must come before Add, which asks for the full duration: an endless tween counts as one loop
  // only when nested, and would otherwise make the sequence infinitely long.
  tween.core_->nested = true;
  core()->Add({std::max(0.0, static_cast<double>(atPosition)), tween.core_, nullptr, false});
  return *this;
}

// A callback past the last member lengthens the sequence up to its time.
Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
  if (!TakesMembers(core())) return *this;
  core()->Add({std::max(0.0, static_cast<double>(atPosition)), nullptr, std::move(callback), false});
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Manager

TweenManager::~TweenManager() {
  // A callback may hold a handle to its own tween, a cycle that keeps the core alive until the
  // callback is let go.
  for (auto& tween : tweens_) tween->Release();
}

void TweenManager::Add(std::shared_ptr<TweenCore> tween, std::uint64_t frame) {
  tween->createdFrame = frame;
  tweens_.push_back(std::move(tween));
}

void TweenManager::Update(double deltaTime, std::uint64_t frame) {
  updating_ = true;
  // The count is taken before the loop because callbacks may add tweens; those wait for a later
  // frame. The pointer is copied since such an addition can move the vector's storage.
  for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
    auto tween = tweens_[i];
    // A tween made in this frame waits for the next one, which also leaves time to set it up or
    // put it in a sequence.
    if (tween->killed || tween->nested || tween->createdFrame >= frame) continue;
    if (!tween->LinkAlive()) {
      tween->killed = true;
      continue;
    }
    tween->elapsed += deltaTime;
    bool end = tween->Goto(tween->elapsed);
    if (end && !tween->killed) {
      // Both flags are set before the callback, so it already sees the tween as complete and
      // inactive; `killed` also marks it for the sweep.
      tween->complete = true;
      tween->killed = true;
      auto callback = tween->onComplete;
      detail::Guarded("completion callback", callback);
    }
  }
  updating_ = false;
  Sweep();
}

// Takes ended tweens out of the list before releasing them, so closures destroyed on the way meet
// a consistent list. Nested tweens leave the list too but are not released, as their sequence
// still holds and plays them.
void TweenManager::Sweep() {
  std::vector<std::shared_ptr<TweenCore>> ended;
  auto kept =
      std::stable_partition(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed && !t->nested; });
  ended.assign(std::make_move_iterator(kept), std::make_move_iterator(tweens_.end()));
  tweens_.erase(kept, tweens_.end());
  for (auto& tween : ended) {
    if (!tween->nested) tween->Release();
  }
}

void TweenManager::KillAll() {
  for (auto& tween : tweens_) tween->killed = true;
  // During an update the loop walks the list by index up to a fixed count, so shrinking it has to
  // wait for the sweep that ends the update.
  if (!updating_) Sweep();
}

// A sequence counts as one, whatever it holds.
std::size_t TweenManager::ActiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed && !t->nested; }));
}

// ---------------------------------------------------------------------------------------------
// Factories

namespace {

template <class Core>
std::shared_ptr<Core> Register(std::shared_ptr<Core> core, float duration) {
  // A negative duration becomes 0, and such a tween ends at its first update.
  core->duration = std::max(0.0f, duration);
  auto& world = World::Get();
  world.tweens().Add(core, world.time().frameCount);
  return core;
}

template <class V>
using Resolve = std::function<std::pair<V, V>(V start)>;

template <class V>
std::shared_ptr<TweenCore> MakeValue(Property<V> property, float duration, Resolve<V> resolve) {
  auto core = std::make_shared<detail::ValueTween<V>>();
  core->get = std::move(property.get);
  core->set = std::move(property.set);
  core->resolve = std::move(resolve);
  // The getter and setter may refer to an object they do not own, so an owned property ties the
  // tween to its owner's life.
  if (property.owned) {
    core->link = std::move(property.owner);
    core->linked = true;
  }
  return Register(std::move(core), duration);
}

template <class V>
std::shared_ptr<TweenCore> MakeTo(Property<V> property, V to, float duration) {
  return MakeValue<V>(std::move(property), duration, [to](V) { return std::pair{to, to}; });
}

Ref<GameObject> OwnerOf(Transform& t) { return Ref<GameObject>(&t.gameObject()); }

// The closures keep a reference to the transform, which is valid only while its game object lives;
// the owner passed along is what lets the tween stop in time.
Property<Vector3> WorldPosition(Transform& t) {
  return Property<Vector3>::Of(
      OwnerOf(t), [&t] { return t.position(); }, [&t](Vector3 v) { t.position(v); });
}

Property<Vector3> LocalPosition(Transform& t) {
  return Property<Vector3>::Of(
      OwnerOf(t), [&t] { return t.localPosition; }, [&t](Vector3 v) { t.localPosition = v; });
}

Property<Vector3> WorldAngles(Transform& t) {
  return Property<Vector3>::Of(
      OwnerOf(t), [&t] { return t.eulerAngles(); }, [&t](Vector3 v) { t.eulerAngles(v); });
}

Property<Vector3> LocalAngles(Transform& t) {
  return Property<Vector3>::Of(
      OwnerOf(t), [&t] { return t.localEulerAngles; }, [&t](Vector3 v) { t.localEulerAngles = v; });
}

// One component of a vector property.
Property<float> Axis(Property<Vector3> vector, float Vector3::*axis) {
  // Each write reads the whole vector afresh and replaces one component, so tweens on x and y of
  // the same position can run side by side.
  auto get = vector.get;
  auto set = vector.set;
  return Property<float>{[get, axis] { return get().*axis; },
                         [get, set, axis](float value) {
                           auto v = get();
                           v.*axis = value;
                           set(v);
                         },
                         vector.owner, vector.owned};
}

std::shared_ptr<TweenCore> MakeRotate(Property<Vector3> angles, Vector3 to, float duration, RotateMode mode) {
  // Goes the plain way from the start angles to `to`, so 0 to 720 makes two full turns, where the
  // branch below would not turn at all.
  if (mode == RotateMode::FastBeyond360) return MakeTo(std::move(angles), to, duration);
  return MakeValue<Vector3>(std::move(angles), duration, [to](Vector3 start) {
    Vector3 end{start.x + detail::ShortestDelta(start.x, to.x), start.y + detail::ShortestDelta(start.y, to.y),
                start.z + detail::ShortestDelta(start.z, to.z)};
    return std::pair{end, to};
  });
}

}  // namespace

Tween Tweens::Move(Transform& target, Vector3 to, float duration) {
  return Tween(MakeTo(WorldPosition(target), to, duration));
}
Tween Tweens::LocalMove(Transform& target, Vector3 to, float duration) {
  return Tween(MakeTo(LocalPosition(target), to, duration));
}
Tween Tweens::MoveX(Transform& target, float to, float duration) {
  return Tween(MakeTo(Axis(WorldPosition(target), &Vector3::x), to, duration));
}
Tween Tweens::MoveY(Transform& target, float to, float duration) {
  return Tween(MakeTo(Axis(WorldPosition(target), &Vector3::y), to, duration));
}
Tween Tweens::MoveZ(Transform& target, float to, float duration) {
  return Tween(MakeTo(Axis(WorldPosition(target), &Vector3::z), to, duration));
}
Tween Tweens::LocalMoveX(Transform& target, float to, float duration) {
  return Tween(MakeTo(Axis(LocalPosition(target), &Vector3::x), to, duration));
}
Tween Tweens::LocalMoveY(Transform& target, float to, float duration) {
  return Tween(MakeTo(Axis(LocalPosition(target), &Vector3::y), to, duration));
}
Tween Tweens::LocalMoveZ(Transform& target, float to, float duration) {
  return Tween(MakeTo(Axis(LocalPosition(target), &Vector3::z), to, duration));
}

Tween Tweens::Rotate(Transform& target, Vector3 to, float duration, RotateMode mode) {
  return Tween(MakeRotate(WorldAngles(target), to, duration, mode));
}
Tween Tweens::LocalRotate(Transform& target, Vector3 to, float duration, RotateMode mode) {
  return Tween(MakeRotate(LocalAngles(target), to, duration, mode));
}

// Adds to the local angles instead of moving to a fixed end, so several such turns on one
// transform add up.
Tween Tweens::RotateBy(Transform& target, Vector3 by, float duration) {
  auto core = std::make_shared<detail::RelativeTween>();
  auto angles = LocalAngles(target);
  core->get = std::move(angles.get);
  core->set = std::move(angles.set);
  core->by = by;
  core->link = std::move(angles.owner);
  core->linked = true;
  return Tween(Register(std::move(core), duration));
}

Tween Tweens::Scale(Transform& target, Vector3 to, float duration) {
  auto scale = Property<Vector3>::Of(
      OwnerOf(target), [&target] { return target.localScale; }, [&target](Vector3 v) { target.localScale = v; });
  return Tween(MakeTo(std::move(scale), to, duration));
}
Tween Tweens::Scale(Transform& target, float to, float duration) {
  return Scale(target, Vector3{to, to, to}, duration);
}

Tween Tweens::Fill(Property<float> fillAmount, float to, float duration) {
  return To(std::move(fillAmount), to, duration);
}
Tween Tweens::Fade(Property<float> alpha, float to, float duration) { return To(std::move(alpha), to, duration); }
Tween Tweens::To(Property<float> property, float to, float duration) {
  return Tween(MakeTo(std::move(property), to, duration));
}
Tween Tweens::To(Property<Vector3> property, Vector3 to, float duration) {
  return Tween(MakeTo(std::move(property), to, duration));
}

// Registered at once with no length, which grows as entries are added; left empty, it completes at
// its first update. Linear easing keeps its clock in step with the times given to Insert.
Sequence Tweens::CreateSequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  core->easing = Easing(Ease::Linear);
  return Sequence(Register(std::move(core), 0));
}

// Does nothing when there is no current world.
void Tweens::KillAll() {
  if (auto* world = World::Current()) world->tweens().KillAll();
}

std::size_t Tweens::ActiveCount() {
  auto* world = World::Current();
  return world ? world->tweens().ActiveCount() : 0;
}

}  // namespace engine
