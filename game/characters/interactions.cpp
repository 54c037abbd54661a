/*
 * Makes figures and props react to verdicts, talk notices, the heaven or hell choice, trigger
 * contacts and frame updates. Components driven by the bus subscribe in Start and leave in
 * OnDestroy, so a derived Start has to call its base to be notified at all. The reactions play
 * particles, set animator parameters or start tweens. Delayed ones work on copies or on references
 * they test again, because the figure may be gone by then.
 */
#include "game/characters/interactions.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "game/core/tween_extensions.h"
#include "platform/haptics/haptics.h"

namespace game {
namespace {

// These are world axes, so moves built from them ignore which way the figure faces.
constexpr engine::Vector3 Forward{0, 0, 1};
constexpr engine::Vector3 Right{1, 0, 0};
constexpr engine::Vector3 Up{0, 1, 0};

// Particles are optional: an unset reference is skipped, so callers need no test of their own.
void Play(const engine::Ref<engine::ParticleSystem>& particles) {
  if (particles) particles->Play();
}

}  // namespace

// --- per-level interactions ---

void IInteraction::Start() {
  EventBusSystem::Subscribe(this);
  registered_ = true;
}

void IInteraction::OnDestroy() {
  // An object destroyed before its Start ran was never subscribed, and the flag keeps it from
  // leaving a bus it did not join.
  if (registered_) EventBusSystem::DeSubscribe(this);
}

void IInteraction::ToInteracte() { engine::Log::Info("<color=green> I am interacte on scene </color> "); }

void IInteraction::IOnFinishLevel() { ToInteracte(); }

int Paint_Interaction::Fire() {
  // The name is resolved on the first call and the id is kept, so the loop in Burn does not look
  // it up each frame.
  static const int id = engine::Shader::PropertyToID("Fire");
  return id;
}

void Paint_Interaction::OnLose() {
  if (!mustWin) StartCoroutine(Burn());
}

engine::Routine Paint_Interaction::Burn() {
  // The particles play before the material is checked, so a painting that cannot burn still shows
  // them.
  Play(particleSystem);
  engine::Ref<engine::MeshRenderer> renderer = meshRenderer;
  if (!renderer || renderer->materials.size() < 2 || !renderer->materials[1]) {
    engine::Log::Warning("Paint_Interaction: the painting of " + gameObject().name() +
                         " has no second material to burn");
    co_return;
  }
  float t = 0;
  // The level falls from 0 toward -1 by the frame time, so the burn takes about a second. With
  // frames of 0.25 s it writes 0, -0.25, -0.5 and -0.75, then stops without writing -1.
  while (t > -1) {
    // Checked again each frame, because the renderer or its materials may change while the
    // coroutine waits.
    if (!renderer || renderer->materials.size() < 2) co_return;
    renderer->materials[1]->SetFloat(Fire(), t);
    t -= static_cast<float>(engine::Time::deltaTime());
    co_await engine::NextFrame{};
  }
}

void TigricsInteractions::OnWin() {
  if (!mustWin) Play(particleSystem);
}

void ClownInteraction::OnWin() {
  if (!mustWin) Play(particleSystem);
}

void CryInteraction::OnWin() {
  if (!mustWin) Play(particleSystem);
}

// Together with OnWin this plays the particles whenever the outcome differs from mustWin.
void CryInteraction::OnLose() {
  if (mustWin) Play(particleSystem);
}

void EmployeeInteraction::Start() {
  // The base call makes the subscription; without it OnWin would not be reached through the bus.
  IInteraction::Start();
  animator = gameObject().GetComponent<engine::Animator>();
}

void EmployeeInteraction::OnWin() {
  if (!mustWin && animator) animator->SetBool(SadWalk, true);
  auto& t = transform();
  // The move combines two axes, so its length is about 1.41 times WalkDistance.
  engine::Tweens::Move(t, t.position() + (Forward + Right * -1) * WalkDistance, WalkTime).SetEase(engine::Ease::Linear);
  engine::Tweens::Rotate(t, {0, 300, 0}, TurnTime);
}

void Zorvik_Interaction::OnWin() {
  if (!mustWin) return;
  auto& t = transform();
  engine::Tweens::Move(t, t.position() + (Forward + Right) * RunDistance, RunTime).SetEase(engine::Ease::Linear);
  engine::Tweens::Rotate(t, {0, -300, 0}, TurnTime);
}

// --- stage figures ---

void StageInteraction::Start() {
  EventBusSystem::Subscribe(this);
  registered_ = true;
}

void StageInteraction::OnDestroy() {
  if (registered_) EventBusSystem::DeSubscribe(this);
}

void StageInteraction::TalkAnimation(bool isFirstCharacter) {
  if (isFirstCharacter) return;
  // The comparison comes before the increment, so a talk is matched against the count left by the
  // previous one. Talks of the first character do not count.
  if (currentStage_ == stageIndexForInteraction) ScheduleAction();
  ++currentStage_;
}

void PriestInteraction::Start() {
  StageInteraction::Start();
  animator = gameObject().GetComponent<engine::Animator>();
}

void PriestInteraction::ScheduleAction() {
  // The callback holds the animator's reference rather than this component, and tests it when the
  // delay is over.
  engine::Ref<engine::Animator> target = animator;
  TweenExtensions::TweenInsertCallback(ActionDelay, [target] {
    if (target) target->SetTrigger("Lose");
  }).SetLink(engine::Ref<PriestInteraction>(this));
}

void OrvaneInteraction::ScheduleAction() {
  auto sequence = engine::Tweens::CreateSequence();
  // The position and path are copied now, so later changes to the fields do not affect an action
  // already scheduled.
  auto at = spawnPoint;
  auto effect = magicVFX;
  sequence.InsertCallback(ActionDelay, [at, effect] {
    standin::haptics::Haptics::Warning();
    // The haptic has already fired by this point, so it is felt even when the effect cannot be
    // made.
    if (auto* made = engine::Resources::Instantiate(effect)) made->transform().position(at);
  });
  sequence.SetLink(engine::Ref<OrvaneInteraction>(this));
}

// --- bonus figure ---

int SpecialCharacterAnimations::HeavenAnimationHash() {
  static const int id = engine::Animator::StringToHash("Heaven");
  return id;
}

int SpecialCharacterAnimations::HellAnimationHash() {
  static const int id = engine::Animator::StringToHash("Hell");
  return id;
}

void SpecialCharacterAnimations::Start() {
  EventBusSystem::Subscribe(this);
  registered_ = true;
  animator = gameObject().GetComponent<engine::Animator>();
}

void SpecialCharacterAnimations::OnDestroy() {
  if (registered_) EventBusSystem::DeSubscribe(this);
}

void SpecialCharacterAnimations::IToHeaven() {
  // Heaven comes in two steps: the look and the wings change at once, while the animation, the
  // turn and the rise wait for SecondStepDelay.
  if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(1, 100);
  Play(wingsParticles);
  standin::haptics::Haptics::Light();
  engine::Ref<SpecialCharacterAnimations> self(this);
  TweenExtensions::TweenInsertCallback(SecondStepDelay, [self] {
    if (!self) return;
    standin::haptics::Haptics::Heavy();
    if (self->animator) self->animator->SetTrigger(HeavenAnimationHash());
    Play(self->wingsParticles);
    auto& t = self->transform();
    engine::Tweens::Rotate(t, {15, 180, 0}, 0.25f);
    // The position is read inside the callback, so the rise starts from where the figure is then:
    // from a height of 1 it ends at 4.
    engine::Tweens::Move(t, t.position() + Up * 3, 2).SetEase(engine::Ease::InSine);
  }).SetLink(self);
}

void SpecialCharacterAnimations::IToHell() {
  if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(2, 100);
  standin::haptics::Haptics::Light();
  // Unlike in IToHeaven, the animation starts at once and only the drop of 4 units waits.
  if (animator) animator->SetTrigger(HellAnimationHash());
  engine::Ref<SpecialCharacterAnimations> self(this);
  TweenExtensions::TweenInsertCallback(SecondStepDelay, [self] {
    if (!self) return;
    auto& t = self->transform();
    engine::Tweens::Move(t, t.position() + Up * -4, 2).SetEase(engine::Ease::InSine);
    standin::haptics::Haptics::Warning();
  }).SetLink(self);
}

// --- small components ---

void CageInteraction::OnTriggerEnter(engine::Collider&) { Play(particles); }

void AnimatorOvverideSystem::Awake() {
  animator = gameObject().GetComponent<engine::Animator>();
  if (animator) animator->runtimeAnimatorController = animatorOverrideController;
}

void RotateObject::Update() {
  // The speed is in degrees per second for each axis: 90 at a frame of 0.02 s turns the object by
  // 1.8 degrees.
  auto step = speed * static_cast<float>(engine::Time::deltaTime());
  auto& t = transform();
  if (space == Space::Self) {
    t.localEulerAngles = t.localEulerAngles + step;
  } else {
    t.eulerAngles(t.eulerAngles() + step);
  }
}

void ObjectRotateControl::Awake() {
  _rotateSequence = engine::Tweens::CreateSequence();
  _rotateSequence.Append(engine::Tweens::RotateBy(transform(), _rotateValue, _rotateSpeed).SetEase(_rotateEaseType));
  // A loop count of -1 repeats the sequence without end.
  if (_isLoop) _rotateSequence.SetLoops(-1);
}

void StormsAnimations::Start() {
  auto drift = [](const engine::Ref<engine::GameObject>& cloud, float by, float time) {
    if (!cloud) return;
    auto& t = cloud->transform();
    auto sequence = engine::Tweens::CreateSequence();
    sequence.Append(engine::Tweens::Move(t, t.position() + Right * by, time));
    sequence.SetEase(engine::Ease::Linear);
  };
  auto gust = [](const engine::Ref<engine::GameObject>& cloud, float first, float then) {
    if (!cloud) return;
    auto& t = cloud->transform();
    // Both targets are measured from this one position. A left front cloud starting at x = 0 moves
    // to 0.25 and then to -4, not to -3.75.
    auto start = t.position();
    auto sequence = engine::Tweens::CreateSequence();
    sequence.Append(engine::Tweens::Move(t, start + Right * first, 0.3f));
    // The first move ends at 0.3 s, so the cloud rests for 0.2 s before the long one begins.
    sequence.Insert(0.5f, engine::Tweens::Move(t, start + Right * then, 5));
    sequence.SetEase(engine::Ease::InSine);
  };
  drift(leftBack, -2, 7);
  drift(rightBack, 2, 7);
  gust(leftFront, 0.25f, -4);
  gust(rightFront, -0.25f, 4);
}

void AnimationTester_Animator::Init() {
  // An animator that is already assigned is kept; the search on this object is only a fallback.
  if (!animator) animator = gameObject().GetComponent<engine::Animator>();
}

void AnimationTester_Animator::Play() {
  if (animator) animator->SetTrigger("Play");
}

void AnimationTester_Legacy::Init() {
  if (!anim) anim = gameObject().GetComponent<engine::Animation>();
}

void AnimationTester_Legacy::Play() {
  // Does nothing until an animation is assigned or Init has found one.
  if (anim) anim->Play();
}

}  // namespace game
