#pragma once

#include <string>
#include <string_view>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/easing.h"
#include "engine/particle_system.h"
#include "engine/renderer.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/core/event_bus_system.h"

// What the figures and props of a case do in answer to the court dialog: per-level interactions on
// character templates, two figures that act at a chosen stage, the bonus scene's figure and small
// animation components. Each learns what happens from the event bus, registering on its first frame
// and leaving it when destroyed.
namespace game {

// Base of the per-level interactions: at the verdict it interacts, by default writing a log line.
class IInteraction : public engine::Component, public IFinishLevelSubscriber {
 public:
  virtual void ToInteracte();
  void IOnFinishLevel() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

class CharacterInteractions : public IInteraction {};

// Of the interactions that react to the result: `mustWin` says this figure stands for the side that
// must win the case.
class ResultInteraction : public IInteraction, public ILevelResult {
 public:
  bool mustWin = false;
};

// A painting that burns when the player judged wrong (and it need not win): the particles play and the
// second material's "Fire" level runs from 0 down past -1 over about a second.
class Paint_Interaction : public ResultInteraction {
 public:
  static int Fire();
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Ref<engine::ParticleSystem> particleSystem;

  void OnWin() override {}
  void OnLose() override;

 private:
  engine::Routine Burn();
};

// Plays its particles on a right verdict when it must lose.
class TigricsInteractions : public ResultInteraction {
 public:
  engine::Ref<engine::ParticleSystem> particleSystem;
  void OnWin() override;
  void OnLose() override {}
};

class ClownInteraction : public ResultInteraction {
 public:
  engine::Ref<engine::ParticleSystem> particleSystem;
  void OnWin() override;
  void OnLose() override {}
};

// Cries on a right verdict when it must lose, and on a wrong one when it must win.
class CryInteraction : public ResultInteraction {
 public:
  engine::Ref<engine::ParticleSystem> particleSystem;
  void OnWin() override;
  void OnLose() override;
};

// Walks away on a right verdict, sadly when it must lose.
class EmployeeInteraction : public ResultInteraction {
 public:
  static constexpr std::string_view SadWalk = "SadWalk";
  static constexpr float WalkTime = 5;
  static constexpr float WalkDistance = 7;
  static constexpr float TurnTime = 0.5f;
  engine::Ref<engine::Animator> animator;

  void OnWin() override;
  void OnLose() override {}

 protected:
  void Start() override;
};

// Runs away on a right verdict when it must win.
class Zorvik_Interaction : public ResultInteraction {
 public:
  static constexpr float RunTime = 3;
  static constexpr float RunDistance = 10;
  static constexpr float TurnTime = 0.35f;
  void OnWin() override;
  void OnLose() override {}
};

// Base of the figures that act once, 1 s after the second litigant's talk of a chosen stage.
class StageInteraction : public engine::Component, public ICharacterAnimationSubscriber {
 public:
  static constexpr float ActionDelay = 1;
  int stageIndexForInteraction = 0;
  int currentStage() const { return currentStage_; }

  void TalkAnimation(bool isFirstCharacter) override;
  void WinAnimation(bool) override {}
  void LoseAnimation(bool) override {}

 protected:
  void Start() override;
  void OnDestroy() override;
  virtual void ScheduleAction() = 0;

 private:
  int currentStage_ = 0;
  bool registered_ = false;
};

// Fires "Lose" on its own animator.
class PriestInteraction : public StageInteraction {
 public:
  engine::Ref<engine::Animator> animator;

 protected:
  void Start() override;
  void ScheduleAction() override;
};

// A warning impulse and a magic effect at its spawn point.
class OrvaneInteraction : public StageInteraction {
 public:
  engine::Vector3 spawnPoint;
  std::string magicVFX;

 protected:
  void ScheduleAction() override;
};

// The bonus scene's figure that rises to heaven or sinks to hell.
class SpecialCharacterAnimations : public engine::Component, public IHeavenResult {
 public:
  static int HeavenAnimationHash();
  static int HellAnimationHash();
  static constexpr float SecondStepDelay = 1;
  engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
  engine::Ref<engine::ParticleSystem> wingsParticles;
  engine::Ref<engine::Animator> animator;

  void IToHeaven() override;
  void IToHell() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

// Plays its particles whenever a collider enters its trigger volume.
class CageInteraction : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> particles;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

// Gives its own animator the designer's override controller when the object is made.
class AnimatorOvverideSystem : public engine::Component {
 public:
  std::shared_ptr<engine::AnimatorOverrideController> animatorOverrideController;
  engine::Ref<engine::Animator> animator;

 protected:
  void Awake() override;
};

// Turns the object every frame at `speed` degrees per second about each axis.
class RotateObject : public engine::Component {
 public:
  enum class Space { World, Self };
  Space space = Space::Self;
  engine::Vector3 speed;

 protected:
  void Update() override;
};

// Adds `_rotateValue` degrees to the rotation over `_rotateSpeed` seconds, once or in an endless loop.
class ObjectRotateControl : public engine::Component {
 public:
  bool _isLoop = false;
  engine::Ease _rotateEaseType = engine::Ease::Linear;
  engine::Vector3 _rotateValue;
  float _rotateSpeed = 1;
  engine::Sequence _rotateSequence;

 protected:
  void Awake() override;
};

// Four storm clouds that drift apart.
class StormsAnimations : public engine::Component {
 public:
  engine::Ref<engine::GameObject> leftBack, rightBack, leftFront, rightFront;

 protected:
  void Start() override;
};

// Designer tools: nothing in the game calls them.
class AnimationTester_Animator : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  void Init();
  void Play();
};

class AnimationTester_Legacy : public engine::Component {
 public:
  engine::Ref<engine::Animation> anim;
  void Init();
  void Play();
};

}  // namespace game
