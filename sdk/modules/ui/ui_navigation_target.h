#pragma once

#include <vector>

#include "engine/curve.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/module_enums.h"

namespace plix::modules::ui {

// A panel shown only in some game states: faded, zoomed or moved between its visible and hidden
// anchors, at once.
class UINavigationTarget : public engine::Component {
 public:
  // Designer data.
  std::vector<core::GameState> visibleStates;
  engine::Vector2 anchoredMaxVisible;
  engine::Vector2 anchoredMaxHidden;
  engine::Vector2 anchoredMinVisible;
  engine::Vector2 anchoredMinHidden;
  bool fadeInOut = false;
  bool zoomInOut = false;
  engine::AnimationCurve easeCurve;

  bool IsVisibleIn(core::GameState state) const;
  void Show();
  void HideImmidieate();
  void HideUI() { HideImmidieate(); }
};

}  // namespace plix::modules::ui
