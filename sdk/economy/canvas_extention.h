#pragma once

#include "engine/math.h"
#include "engine/ui/elements.h"

namespace plix::economy {

class CanvasExtention {
 public:
  // Fits the raw image inside its parent's rectangle, less `padding` (a fraction of it), keeping the
  // texture's aspect and honouring a quarter turn about z; returns the image's size afterwards. An image
  // without a texture is sized to nothing; one without a parent rectangle keeps its size.
  static engine::Vector2 SizeToParent(engine::ui::RawImage& image, float padding = 0);
};

}  // namespace plix::economy
