#pragma once

#include "engine/math.h"
#include "engine/ui/elements.h"
#include "engine/world.h"

namespace game {

// A designer's labelled divider between groups of scene objects. It holds nothing: every frame it lets
// go of whatever was put under it, so nothing stays below it in the scene tree.
class Spliter : public engine::Component {
 public:
  engine::Color textColor{1, 1, 1, 1};
  engine::Color backgroundColor{0, 0, 0, 1};
  engine::ui::TextAnchor textAlignment = engine::ui::TextAnchor::MiddleCenter;
  bool extend = false;

  engine::Color TextColor() const { return textColor; }
  engine::Color BackgroundColor() const { return backgroundColor; }
  engine::ui::TextAnchor TextAlignment() const { return textAlignment; }
  bool Extend() const { return extend; }

 protected:
  void Update() override;
};

}  // namespace game
