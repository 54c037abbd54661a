/*
 * Computes an easing curve's value for progress x with one formula per type.
 */
#include "game/core/easings_helper.h"

#include <cmath>
#include <numbers>

#include "engine/easing.h"

namespace game {

float EasingsHelper::EaseValue(float x, EaseType ease) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case EaseType::easeNone: return x;
    case EaseType::easeInOutSine: return -(std::cos(pi * x) - 1) / 2;
    case EaseType::easeOutBounce: return engine::EaseOutBounce(x);
    // At x = 0 the sine is -1, giving 0; at x = 1 about 1.0005.
    case EaseType::easeOutElastic: return std::pow(2.0f, -10 * x) * std::sin((10 * x - 0.75f) * (2 * pi / 3)) + 1;
  }
  return x;
}

}  // namespace game
