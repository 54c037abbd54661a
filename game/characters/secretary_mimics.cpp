/*
 * Turns an emotion into a trigger on the face animator: ShowEmotions asks TriggerOf for the name
 * and fires nothing when the value is refused.
 */
#include "game/characters/secretary_mimics.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "game/core/extensions_methods.h"

namespace game {

engine::Result<std::string_view> SecretaryMimics::TriggerOf(MIMICS_STATE mimicsState) {
  switch (mimicsState) {
    case MIMICS_STATE::TALKING: return Talking;
    case MIMICS_STATE::HAPPY: return Smile;
    case MIMICS_STATE::SAD: return Sad;
    case MIMICS_STATE::ANGRY: return Angry;
  }
  // Reached only by a value cast from outside the enum, such as 7, which ends the message with
  // "mimicsState 7".
  return engine::Error{"ShowEmotions: argument out of range, mimicsState " +
                       engine::invariant::ToString(static_cast<int>(mimicsState))};
}

engine::Status SecretaryMimics::ShowEmotions(MIMICS_STATE mimicsState) {
  auto trigger = TriggerOf(mimicsState);
  if (!trigger) {
    engine::Log::Error(trigger.error());
    return engine::Error{trigger.error()};
  }
  // Without a face animator the call still succeeds.
  if (_mimicAnimator) _mimicAnimator->SetTrigger(*trigger);
  return {};
}

void SecretaryMimics::Awake() {
  // With no alternatives the body animator keeps its controller.
  if (_animator && !_override.empty()) _animator->runtimeAnimatorController = ExtensionsMethods::GetRandom(_override);
}

}  // namespace game
