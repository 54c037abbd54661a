/*
 * Maps a progress value through one of four selectable easing curves.
 */
#pragma once

namespace game {

enum class EaseType { easeNone = 0, easeInOutSine = 1, easeOutBounce = 2, easeOutElastic = 3 };

class EasingsHelper {
 public:
  static float EaseValue(float x, EaseType ease);
};

}  // namespace game
