/*
 * Drives tweens and sequences through a test world that advances by a fixed frame time, and
 * compares positions, angles and callback counts with values worked out by hand. Tweens made by a
 * test body advance in the next Step, while one made inside a component's Update waits for the
 * frame after. Sequences place tweens and callbacks on a shared time line, with loops and easing
 * over the whole. The count of active tweens is global rather than kept per object, and cases use
 * it to see that finished or orphaned tweens are gone.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/world.h"
#include "tests/support/test_world.h"

namespace {

using engine::Ease;
using engine::Tweens;
using engine::Vector3;
using testing_support::TestWorld;

engine::Transform& NewTransform(TestWorld& t, const char* name = "Target") {
  return t.world().CreateGameObject(name)->transform();
}

TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOne) {
  struct Case {
    Ease ease;
    float half;
  };
  // The value at half time tells the curves apart: OutQuad gives 1 - 0.5^2 = 0.75 and InExpo 2^-5
  // = 0.03125. The Back pair leaves the 0 to 1 range there, by 0.0876975 below and above.
  const Case cases[] = {
      {Ease::Linear, 0.5f},
      {Ease::InSine, 1 - std::cos(0.25f * 3.14159265f)},
      {Ease::OutSine, std::sin(0.25f * 3.14159265f)},
      {Ease::OutQuad, 0.75f},
      {Ease::InExpo, 0.03125f},
      {Ease::OutBounce, 0.765625f},
      {Ease::InBack, -0.0876975f},
      {Ease::OutBack, 1.0876975f},
  };
  for (auto [ease, half] : cases) {
    SCOPED_TRACE(engine::EnumName(ease));
    // Compared exactly: a bare 2^(10t - 10) would give about 0.001 at zero and make a tween jump
    // on its start.
    EXPECT_EQ(engine::Evaluate(ease, 0), 0);
    EXPECT_EQ(engine::Evaluate(ease, 1), 1);
    EXPECT_NEAR(engine::Evaluate(ease, 0.5f), half, 1e-5);
  }
}

TEST(Easing, EveryEasedTweenLandsExactlyOnItsEndValue) {
  const Vector3 end{1.1f, -2.3f, 7.7f};
  for (auto ease : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::OutQuad, Ease::InExpo, Ease::OutBounce,
                    Ease::InBack, Ease::OutBack}) {
    SCOPED_TRACE(engine::EnumName(ease));
    TestWorld t(0.07);
    auto& target = NewTransform(t);
    target.localPosition = {0.3f, 0.2f, -0.1f};
    Tweens::LocalMove(target, end, 1).SetEase(ease);
    // Fourteen frames of 0.07 reach 0.98 s and the fifteenth 1.05 s, so no frame falls on the end
    // at 1 s; the overshoot must be cut and the end value kept.
    t.Step(15);
    EXPECT_EQ(target.localPosition, end);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
  }
}

TEST(AnimationCurve, LinearAndEaseInOutCurvesHoldTheirEnds) {
  auto linear = engine::AnimationCurve::Linear(0, 0, 1, 1);
  auto smooth = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(linear.Evaluate(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);  // 3t^2 - 2t^3
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
  EXPECT_EQ(smooth.Evaluate(-1), 0);
  EXPECT_EQ(smooth.Evaluate(2), 1);
  EXPECT_EQ(engine::AnimationCurve().Evaluate(0.5f), 0);
}

TEST(Tween, ACustomCurveShapesTheTween) {
  TestWorld t(0.25);
  auto& target = NewTransform(t);
  Tweens::LocalMoveX(target, 8, 1).SetEase(engine::AnimationCurve::EaseInOut(0, 0, 1, 1));
  t.Step();
  EXPECT_FLOAT_EQ(target.localPosition.x, 8 * 0.15625f);
  t.Step();
  EXPECT_FLOAT_EQ(target.localPosition.x, 4);
}

TEST(Tween, ACallbackInsertedAtADelayFiresOnTheFirstFrameAtOrAfterIt) {
  struct Case {
    double frame;
    float timeScale;
    int expectedFrame;
  };
  // The frame is 3.5 over the scaled frame time, rounded up: 3.5 / 0.3 is 11.67, so frame 12, and
  // at half speed 0.1 counts as 0.05, so frame 70. Where 3.5 is an exact multiple, as with 0.1,
  // added-up rounding must not push the callback one frame later.
  const Case cases[] = {
      {0.1, 1, 35}, {0.3, 1, 12}, {0.5, 1, 7}, {1.0 / 60, 1, 210}, {0.1, 0.5f, 70}, {0.7, 1, 5},
  };
  for (auto [frame, scale, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << frame << " scale " << scale);
    TestWorld t(frame);
    engine::Time::timeScale(scale);
    int firedAt = 0;
    int calls = 0;
    Tweens::CreateSequence().InsertCallback(3.5f, [&] {
      firedAt = static_cast<int>(engine::Time::frameCount());
      ++calls;
    });
    t.Step(expected - 1);
    EXPECT_EQ(calls, 0);
    t.Step();
    EXPECT_EQ(firedAt, expected);
    t.Step(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
  }
}

TEST(Tween, NothingMovesAtTimeScaleZero) {
  TestWorld t(0.1);
  auto& target = NewTransform(t);
  bool called = false;
  Tweens::Move(target, {5, 0, 0}, 1).SetEase(Ease::Linear);
  Tweens::CreateSequence().InsertCallback(0.5f, [&] { called = true; });
  engine::Time::timeScale(0);
  t.Step(100);
  EXPECT_EQ(target.position(), Vector3{});
  EXPECT_FALSE(called);
  engine::Time::timeScale(1);
  // Ten frames of 0.1 make up the whole second again, since the hundred at scale zero added no
  // time.
  t.Step(10);
  EXPECT_EQ(target.position(), (Vector3{5, 0, 0}));
  EXPECT_TRUE(called);
}

TEST(Tween, MovesOnScaledTimeFromTheFrameAfterItWasMade) {
  struct Starter : engine::Component {
    void Update() override {
      // Limited to frame 1, or each frame would start another tween on the same transform. The
      // first frame then still shows 0, and each later one adds 2.5 up to 10.
      if (engine::Time::frameCount() == 1) Tweens::LocalMoveX(transform(), 10, 1).SetEase(Ease::Linear);
    }
  };
  TestWorld t(0.25);
  auto* starter = t.world().CreateGameObject("S")->AddComponent<Starter>();
  auto& target = starter->transform();
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    t.Step();
    seen.push_back(target.localPosition.x);
  }
  EXPECT_EQ(seen, (std::vector<float>{0, 2.5f, 5, 7.5f, 10, 10}));
}

TEST(Tween, CompletionCallbackRunsOnceOnTheLastFrame) {
  TestWorld t(0.25);
  auto& target = NewTransform(t);
  std::vector<float> atCompletion;
  auto tween = Tweens::Scale(target, 3.0f, 0.5f);
  // Reads the scale from inside the callback: 3 shows that the end value is written before
  // completion is told.
  tween.OnComplete([&] { atCompletion.push_back(target.localScale.x); });
  t.Step();
  EXPECT_TRUE(tween.IsActive());
  t.Step(5);
  EXPECT_EQ(atCompletion, (std::vector<float>{3}));
  EXPECT_TRUE(tween.IsComplete());
  EXPECT_FALSE(tween.IsActive());
}

TEST(Tween, RotationTurnsTheShortestWayOrBeyond360) {
  struct Case {
    float from, to;
    engine::RotateMode mode;
    float halfway;
  };
  using engine::RotateMode;
  // Fast takes the shorter way round: 0 to 300 is -60, so -30 halfway, and 350 to 10 is +20, so
  // 360, not wrapped to 0. FastBeyond360 goes by plain difference, so 10 to 300 passes 155.
  const Case cases[] = {
      {0, 300, RotateMode::Fast, -30},          {350, 10, RotateMode::Fast, 360},
      {0, -170, RotateMode::Fast, -85},         {180, -170, RotateMode::Fast, 185},
      {0, 720, RotateMode::FastBeyond360, 360}, {10, 300, RotateMode::FastBeyond360, 155},
  };
  for (auto [from, to, mode, halfway] : cases) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to);
    TestWorld t(0.5);
    auto& target = NewTransform(t);
    target.localEulerAngles = {0, from, 0};
    Tweens::Rotate(target, {0, to, 0}, 1, mode).SetEase(Ease::Linear);
    t.Step();
    EXPECT_FLOAT_EQ(target.eulerAngles().y, halfway);
    t.Step();
    // However the turn went, it ends on the number asked for: 300 and not -60.
    EXPECT_FLOAT_EQ(target.eulerAngles().y, to);
  }
}

TEST(Tween, LocalRotationLeavesTheParentAlone) {
  TestWorld t(0.5);
  auto* parent = t.world().CreateGameObject("P");
  auto* child = t.world().CreateGameObject("C", parent);
  parent->transform().localEulerAngles = {0, 90, 0};
  Tweens::LocalRotate(child->transform(), {0, 40, 0}, 1).SetEase(Ease::Linear);
  t.Step(2);
  EXPECT_EQ(child->transform().localEulerAngles, (Vector3{0, 40, 0}));
  EXPECT_EQ(child->transform().eulerAngles(), (Vector3{0, 130, 0}));
}

TEST(Tween, ALoopingRotateByKeepsTurningOnTopOfOtherChanges) {
  TestWorld t(0.25);
  auto& target = NewTransform(t);
  auto spin = Tweens::CreateSequence();
  spin.Append(Tweens::RotateBy(target, {0, 360, 0}, 1).SetEase(Ease::Linear));
  spin.SetLoops(-1);
  // Ten frames are 2.5 turns, 900 degrees, since angles are not wrapped. The turn is added frame
  // by frame, so the x set from outside survives and two more frames make 1080.
  t.Step(10);
  EXPECT_FLOAT_EQ(target.localEulerAngles.y, 900);
  target.localEulerAngles.x = 15;
  t.Step(2);
  EXPECT_EQ(target.localEulerAngles, (Vector3{15, 1080, 0}));
  EXPECT_TRUE(spin.IsActive());
}

TEST(Tween, AxisMovesLeaveTheOtherAxesFree) {
  TestWorld t(0.5);
  auto& target = NewTransform(t);
  // Each of the two writes its own axis only; writing the whole position would undo the other
  // tween and the z set between the steps.
  Tweens::MoveX(target, 4, 1).SetEase(Ease::Linear);
  Tweens::LocalMoveY(target, -2, 1).SetEase(Ease::Linear);
  t.Step();
  target.localPosition.z = 9;
  t.Step();
  EXPECT_EQ(target.localPosition, (Vector3{4, -2, 9}));
}

TEST(Sequence, AppendAndInsertPlaceMembersOnOneTimeLine) {
  TestWorld t(0.25);
  auto& a = NewTransform(t, "A");
  auto& b = NewTransform(t, "B");
  std::vector<std::string> events;
  auto sequence = Tweens::CreateSequence();
  // A moves across from 0 to 1 s and B from 1 to 2 s. The inserted member runs from 0.5 to 1 s
  // beside the first, so the length stays 2 s.
  sequence.Append(Tweens::LocalMoveX(a, 1, 1).SetEase(Ease::Linear));
  sequence.Append(Tweens::LocalMoveX(b, 1, 1).SetEase(Ease::Linear));
  sequence.Insert(0.5f, Tweens::LocalMoveY(a, 2, 0.5f).SetEase(Ease::Linear));
  // At 1.75 s B is three quarters of the way from -3 to 1, which is 0; seeing it here means the
  // members move before the frame's callback runs.
  sequence.InsertCallback(1.75f, [&] { events.push_back("callback at " + std::to_string(b.localPosition.x)); });
  sequence.OnComplete([&] { events.push_back("complete"); });
  EXPECT_FLOAT_EQ(sequence.Duration(), 2);

  t.Step(2);  // 0.5 s
  EXPECT_EQ(a.localPosition, (Vector3{0.5f, 0, 0}));
  b.localPosition.x = -3;  // B starts from wherever it is when the sequence reaches it
  t.Step(2);               // 1 s
  EXPECT_EQ(a.localPosition, (Vector3{1, 2, 0}));
  EXPECT_FLOAT_EQ(b.localPosition.x, -3);
  t.Step(2);  // 1.5 s
  EXPECT_FLOAT_EQ(b.localPosition.x, -1);
  t.Step(2);  // 2 s
  EXPECT_FLOAT_EQ(b.localPosition.x, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"callback at " + std::to_string(0.0f), "complete"}));
}

TEST(Sequence, ItsEasingMapsTheWholeTimeLine) {
  TestWorld t(0.5);
  auto& target = NewTransform(t);
  auto sequence = Tweens::CreateSequence();
  sequence.Append(Tweens::LocalMoveX(target, 1, 2).SetEase(Ease::Linear));
  sequence.SetEase(Ease::OutSine).SetEase(Ease::InSine);  // the last easing set wins
  t.Step();
  EXPECT_NEAR(target.localPosition.x, engine::Evaluate(Ease::InSine, 0.25f), 1e-6);
  t.Step(3);
  EXPECT_EQ(target.localPosition.x, 1);
}

TEST(Sequence, LoopsReplayMembersAndCallbacksEachTime) {
  TestWorld t(0.25);
  auto& target = NewTransform(t);
  int callbacks = 0;
  int completions = 0;
  auto sequence = Tweens::CreateSequence();
  sequence.Append(Tweens::LocalMoveX(target, 2, 1).SetEase(Ease::Linear));
  sequence.InsertCallback(0.25f, [&] { ++callbacks; });
  sequence.SetLoops(3).OnComplete([&] { ++completions; });
  t.Step(5);  // 1.25 s: second loop, a quarter in
  // Fired at 0.25 s and again at 1.25 s, the same point of the second loop, where x has started
  // over from 0. Completion comes once, after all three loops at 3 s.
  EXPECT_EQ(callbacks, 2);
  EXPECT_FLOAT_EQ(target.localPosition.x, 0.5f);
  t.Step(7);
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(target.localPosition.x, 2);
  t.Step(4);
  EXPECT_EQ(callbacks, 3);
}

TEST(Sequence, AFrameThatCrossesSeveralPointsRunsThemAll) {
  TestWorld t(5);
  std::vector<int> order;
  Tweens::CreateSequence().InsertCallback(2, [&] { order.push_back(2); }).InsertCallback(1, [&] {
    order.push_back(1);
  });
  Tweens::CreateSequence().InsertCallback(0, [&] { order.push_back(0); });
  t.Step();
  // Within a sequence callbacks run by time, whatever order they were inserted in. The sequences
  // themselves run one after the other, so the callback at 0 comes last.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
}

TEST(Sequence, MembersCannotBeAddedOnceItRuns) {
  TestWorld t(0.1);
  auto& target = NewTransform(t);
  auto sequence = Tweens::CreateSequence();
  sequence.InsertCallback(1, [] {});
  t.Step();
  // By now the time line is fixed: the late member is refused with a log line and the duration
  // stays 1.
  sequence.Append(Tweens::LocalMoveX(target, 1, 1));
  EXPECT_TRUE(t.log().Contains("members cannot be added once it runs"));
  EXPECT_FLOAT_EQ(sequence.Duration(), 1);
}

TEST(Tween, StopsSilentlyOnceItsOwnerIsDestroyed) {
  struct Case {
    const char* name;
    std::function<void(engine::GameObject*, bool*)> start;
  };
  const Case cases[] = {
      {"a tween of its transform",
       [](engine::GameObject* o, bool* done) {
         Tweens::Move(o->transform(), {1, 1, 1}, 1).OnComplete([done] { *done = true; });
       }},
      {"a sequence linked to it",
       [](engine::GameObject* o, bool* done) {
         // A sequence of callbacks has no target whose end could stop it, so the link names the
         // object it depends on.
         Tweens::CreateSequence()
             .InsertCallback(1, [done] { *done = true; })
             .SetLink(engine::Ref<engine::GameObject>(o));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld t(0.1);
    auto* owner = t.world().CreateGameObject("Owner");
    bool done = false;
    c.start(owner, &done);
    t.Step(3);
    engine::Destroy(owner);
    t.Step(20);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
  }
}

TEST(Sequence, AMemberWhoseTargetIsGoneIsSkippedWhileTheRestPlays) {
  TestWorld t(0.1);
  auto* doomed = t.world().CreateGameObject("Doomed");
  auto& kept = NewTransform(t, "Kept");
  bool called = false;
  auto sequence = Tweens::CreateSequence();
  sequence.Append(Tweens::LocalMoveX(doomed->transform(), 1, 1));
  sequence.Append(Tweens::LocalMoveX(kept, 1, 1));
  sequence.InsertCallback(1.5f, [&] { called = true; });
  t.Step(3);
  // Destroyed 0.3 s into the first member. The remaining 2 s of frames carry the sequence past its
  // 2 s end, with the second member and the callback still played.
  engine::Destroy(doomed);
  t.Step(20);
  EXPECT_TRUE(called);
  EXPECT_EQ(kept.localPosition.x, 1);
}

TEST(Tween, AnUnlinkedTimerOutlivesASceneLoad) {
  TestWorld t(0.1);
  t.world().RegisterScene(0, "Next", [](engine::World& w, const engine::Scene&) { w.CreateGameObject("New"); });
  bool called = false;
  Tweens::CreateSequence().InsertCallback(0.5f, [&] { called = true; });
  t.Step();
  engine::SceneManager::LoadScene(0);
  t.Step(5);
  EXPECT_TRUE(called);
}

struct Gauge : engine::Component {
  float fillAmount() const { return fill_; }
  void fillAmount(float value) { fill_ = value; }
  float alpha = 1;

 private:
  float fill_ = 0;
};

TEST(Tween, FillAndFadeDriveAnOwnersProperties) {
  TestWorld t(0.25);
  auto* gauge = t.world().CreateGameObject("Gauge")->AddComponent<Gauge>();
  engine::Ref<Gauge> ref(gauge);
  // The same overloaded name is passed twice: the parameter types pick the getter first and the
  // setter second.
  Tweens::Fill(engine::Property<float>::Of(gauge, &Gauge::fillAmount, &Gauge::fillAmount), 0.8f, 1)
      .SetEase(Ease::Linear);
  // The lambdas hold a plain pointer, so the ref given with them is what names the owner.
  Tweens::Fade(engine::Property<float>::Of(
                   ref, [gauge] { return gauge->alpha; }, [gauge](float a) { gauge->alpha = a; }),
               0, 0.5f)
      .SetEase(Ease::Linear);
  t.Step();
  EXPECT_FLOAT_EQ(gauge->fillAmount(), 0.2f);
  EXPECT_FLOAT_EQ(gauge->alpha, 0.5f);
  t.Step(3);
  EXPECT_FLOAT_EQ(gauge->fillAmount(), 0.8f);
  EXPECT_EQ(gauge->alpha, 0);
  // Started and orphaned before its first frame, it must end without touching the destroyed gauge.
  Tweens::Fill(engine::Property<float>::Of(gauge, &Gauge::fillAmount, &Gauge::fillAmount), 0, 1);
  engine::Destroy(&gauge->gameObject());
  t.Step(10);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST(Tween, AKilledTweenStopsWhereItIs) {
  TestWorld t(0.25);
  auto& target = NewTransform(t);
  bool completed = false;
  auto tween = Tweens::LocalMoveX(target, 1, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  t.Step(2);
  tween.Kill();
  t.Step(4);
  EXPECT_FLOAT_EQ(target.localPosition.x, 0.5f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween.IsActive());
}

}  // namespace
