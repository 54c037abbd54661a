/*
 * Computes eased progress from closed formulas, with the bounce built from four parabola pieces.
 */
#include "engine/easing.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

}  // namespace

float EaseOutBounce(float x) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (x < 1 / d) return n * x * x;
  // Each later piece is centred on its own low point and lifted so that it meets its neighbour at
  // 1: at x = 2 / d the offset is 0.5 / d, giving 0.25 + 0.75.
  if (x < 2 / d) {
    x -= 1.5f / d;
    return n * x * x + 0.75f;
  }
  if (x < 2.5f / d) {
    x -= 2.25f / d;
    return n * x * x + 0.9375f;
  }
  x -= 2.625f / d;
  return n * x * x + 0.984375f;
}

float Evaluate(Ease ease, float x) {
  // Pins the ends exactly; InExpo alone would give about 0.001 at 0.
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return x;
    case Ease::InSine: return 1 - std::cos(x * kPi / 2);
    case Ease::OutSine: return std::sin(x * kPi / 2);
    case Ease::OutQuad: return 1 - (1 - x) * (1 - x);
    case Ease::InExpo: return std::pow(2.0f, 10 * x - 10);
    case Ease::OutBounce: return EaseOutBounce(x);
    case Ease::InBack: return (kBack + 1) * x * x * x - kBack * x * x;
    case Ease::OutBack: {
      float y = x - 1;
      return 1 + (kBack + 1) * y * y * y + kBack * y * y;
    }
  }
  return x;
}

}  // namespace engine
