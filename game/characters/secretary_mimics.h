#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/result.h"
#include "engine/world.h"

namespace game {

// The secretary's emotion after her reply.
enum class MIMICS_STATE { TALKING = 0, HAPPY = 1, SAD = 2, ANGRY = 3 };

// The secretary's face: one trigger per emotion on the face animator. When made, the body animator
// takes one of the alternative looks at random.
class SecretaryMimics : public engine::Component {
 public:
  static constexpr std::string_view Talking = "Talking";
  static constexpr std::string_view Angry = "Angry";
  static constexpr std::string_view Smile = "Smile";
  static constexpr std::string_view Sad = "Sad";

  engine::Ref<engine::Animator> _mimicAnimator;
  std::vector<std::shared_ptr<engine::AnimatorOverrideController>> _override;
  engine::Ref<engine::Animator> _animator;

  // The face trigger of an emotion; an argument-out-of-range error naming "mimicsState" for any other
  // value.
  static engine::Result<std::string_view> TriggerOf(MIMICS_STATE mimicsState);
  // Fires the emotion's trigger; another value is refused with the error above in the log.
  engine::Status ShowEmotions(MIMICS_STATE mimicsState);

 protected:
  void Awake() override;
};

}  // namespace game
