#pragma once

#include "engine/animator.h"
#include "game/characters/level_spawn_system.h"
#include "game/core/event_bus_system.h"

namespace game {

// Drives the two litigants' animators from the court dialog's notices: "Talking", "Win" and "Lose" on
// the first litigant's animator or the second's. A plain object owned by the level spawner.
class CharacterAnimationSystem : public ICharacterAnimationSubscriber {
 public:
  static constexpr std::string_view TalkingTrigger = "Talking";
  static constexpr std::string_view WinTrigger = "Win";
  static constexpr std::string_view LoseTrigger = "Lose";

  explicit CharacterAnimationSystem(LevelSpawnSystem& levelSpawnSystem);
  ~CharacterAnimationSystem() override;
  CharacterAnimationSystem(const CharacterAnimationSystem&) = delete;
  CharacterAnimationSystem& operator=(const CharacterAnimationSystem&) = delete;

  // Registers on the bus and reads both animators.
  void Initialization();
  // Reads the animators again.
  void Init();
  // Leaves the bus.
  void Destroy();

  void TalkAnimation(bool isFirstCharacter) override;
  void WinAnimation(bool isFirstCharacter) override;
  void LoseAnimation(bool isFirstCharacter) override;

  engine::Animator* firstCharacterAnimator() const { return firstCharacterAnimator_.Get(); }
  engine::Animator* secondCharacterAnimator() const { return secondCharacterAnimator_.Get(); }

 private:
  void SetComponents();
  void Fire(bool isFirstCharacter, std::string_view trigger);

  engine::Ref<LevelSpawnSystem> levelSpawnSystem_;
  engine::Ref<engine::Animator> firstCharacterAnimator_;
  engine::Ref<engine::Animator> secondCharacterAnimator_;
  bool subscribed_ = false;
};

}  // namespace game
