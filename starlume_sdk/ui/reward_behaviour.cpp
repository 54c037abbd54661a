/*
 * Shows the earned amount and fades it out frame by frame through the canvas group, then destroys
 * its own object.
 */
#include "starlume_sdk/ui/reward_behaviour.h"

#include <algorithm>

#include "engine/world.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::ui {

void RewardBehaviour::Init(const std::string& earned) {
  auto text = "+" + earned + " tokens earned!";
  if (_rewardAmountText) _rewardAmountText->text = text;
  core::SLLogger::Log("Reward fly-in: " + text);
}

void RewardBehaviour::Update() {
  // `_time` is the share of the fade already spent: with a duration of 2, a frame of 0.5 seconds
  // adds 0.25 and leaves an alpha of 0.75. A duration of zero or less ends it in one update.
  _time += _duration > 0 ? engine::Time::deltaTime() / _duration : 1.0f;
  float alpha = std::clamp(1.0f - _time, 0.0f, 1.0f);
  if (_canvasGroup) _canvasGroup->alpha = alpha;
  if (alpha <= 0) world().Destroy(&gameObject());
}

}  // namespace starlume::ui
