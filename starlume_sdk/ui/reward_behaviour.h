#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"

namespace starlume::ui {

// The fly-in after a rewarded level: "+<amount> tokens earned!", fading out over `_duration` seconds of
// scaled time, then gone.
class RewardBehaviour : public engine::Component {
 public:
  void Init(const std::string& earned);

  engine::ui::Text* _rewardAmountText = nullptr;
  engine::ui::CanvasGroup* _canvasGroup = nullptr;
  float _duration = 2;

 protected:
  void Update() override;

 private:
  float _time = 0;
};

}  // namespace starlume::ui
