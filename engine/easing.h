#pragma once

#include <array>
#include <string_view>

#include "engine/curve.h"
#include "engine/enum_names.h"

namespace engine {

// The standard easing functions the game's tweens use. OutQuad is the default of a tween that names
// none.
enum class Ease { Linear, InSine, OutSine, OutQuad, InExpo, OutBounce, InBack, OutBack };

// The out-bounce curve itself, for any x (Evaluate clamps it to [0, 1]).
float EaseOutBounce(float x);

// Eased progress for x in [0, 1]: 0 at 0 and exactly 1 at 1 (the back easings leave [0, 1] on the way).
float Evaluate(Ease ease, float x);

// An easing function or a designer curve over [0, 1].
class Easing {
 public:
  Easing(Ease ease = Ease::OutQuad) : ease_(ease) {}
  Easing(AnimationCurve curve) : curve_(std::move(curve)), useCurve_(true) {}

  float operator()(float x) const { return useCurve_ ? curve_.Evaluate(x) : Evaluate(ease_, x); }
  bool isCurve() const { return useCurve_; }
  Ease ease() const { return ease_; }

 private:
  Ease ease_ = Ease::OutQuad;
  AnimationCurve curve_;
  bool useCurve_ = false;
};

template <>
struct EnumNames<Ease> {
  static constexpr std::array names{std::string_view("Linear"),  std::string_view("InSine"),
                                    std::string_view("OutSine"), std::string_view("OutQuad"),
                                    std::string_view("InExpo"),  std::string_view("OutBounce"),
                                    std::string_view("InBack"),  std::string_view("OutBack")};
};

}  // namespace engine
