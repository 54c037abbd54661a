/*
 * Turns talk, win and lose notices from the event bus into animator triggers on one of the
 * spawner's two characters. Initialization subscribes and caches both animators, while Init only
 * refreshes that cache for characters the spawner exposes later.
 */
#include "game/characters/character_animation_system.h"

namespace game {
namespace {

// A missing character yields a null animator, which Fire then skips.
engine::Animator* AnimatorOf(engine::GameObject* character) {
  return character ? character->GetComponentInChildren<engine::Animator>(true) : nullptr;
}

}  // namespace

CharacterAnimationSystem::CharacterAnimationSystem(LevelSpawnSystem& levelSpawnSystem)
    : levelSpawnSystem_(&levelSpawnSystem) {}

CharacterAnimationSystem::~CharacterAnimationSystem() { Destroy(); }

void CharacterAnimationSystem::Initialization() {
  // The flag keeps a repeated Initialization from subscribing twice, while the animators are still
  // read again.
  if (!subscribed_) EventBusSystem::Subscribe(this);
  subscribed_ = true;
  SetComponents();
}

void CharacterAnimationSystem::Init() { SetComponents(); }

void CharacterAnimationSystem::Destroy() {
  // An explicit Destroy followed by the destructor leaves the bus only once.
  if (subscribed_) EventBusSystem::DeSubscribe(this);
  subscribed_ = false;
}

void CharacterAnimationSystem::SetComponents() {
  // When the spawner is gone both animators are cleared, so no stale one is kept.
  auto* spawner = levelSpawnSystem_.Get();
  firstCharacterAnimator_ = spawner ? AnimatorOf(spawner->Character_1()) : nullptr;
  secondCharacterAnimator_ = spawner ? AnimatorOf(spawner->Character_2()) : nullptr;
}

void CharacterAnimationSystem::Fire(bool isFirstCharacter, std::string_view trigger) {
  auto* animator = isFirstCharacter ? firstCharacterAnimator_.Get() : secondCharacterAnimator_.Get();
  if (animator) animator->SetTrigger(trigger);
}

void CharacterAnimationSystem::TalkAnimation(bool isFirstCharacter) { Fire(isFirstCharacter, TalkingTrigger); }
void CharacterAnimationSystem::WinAnimation(bool isFirstCharacter) { Fire(isFirstCharacter, WinTrigger); }
void CharacterAnimationSystem::LoseAnimation(bool isFirstCharacter) { Fire(isFirstCharacter, LoseTrigger); }

}  // namespace game
