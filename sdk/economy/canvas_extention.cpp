/*
 * Sizes an image to the largest rectangle of its texture's aspect that fits its nearest ancestor
 * rectangle.
 */
#include "sdk/economy/canvas_extention.h"

#include <cmath>
#include <utility>

namespace plix::economy {
namespace {

// Ancestors without a rectangle are skipped rather than ending the search.
engine::ui::RectTransform* ParentRect(const engine::ui::RawImage& image) {
  for (auto* at = image.transform().parent(); at; at = at->parent()) {
    if (auto* rect = at->gameObject().GetComponent<engine::ui::RectTransform>()) return rect;
  }
  return nullptr;
}

}  // namespace

engine::Vector2 CanvasExtention::SizeToParent(engine::ui::RawImage& image, float padding) {
  auto* rect = image.gameObject().GetComponent<engine::ui::RectTransform>();
  if (!rect) return {};
  // Also keeps zero out of the aspect divisions below.
  if (image.texture.empty() || image.textureSize.x <= 0 || image.textureSize.y <= 0) {
    rect->sizeDelta = {0, 0};
    return rect->sizeDelta;
  }
  auto* parent = ParentRect(image);
  if (!parent) return rect->sizeDelta;
  float width = parent->sizeDelta.x;
  float height = parent->sizeDelta.y;
  long turn = std::lround(image.transform().eulerAngles().z) % 180;
  // The remainder keeps its sign: -90 becomes 90 here, and 270 is already 90.
  if (turn < 0) turn += 180;
  if (turn == 90) std::swap(width, height);
  float scale = 1 - padding;
  float aspect = static_cast<float>(image.textureSize.x) / static_cast<float>(image.textureSize.y);
  // Width limits here: a 200 by 200 parent, aspect 2 and padding 0.1 give 360 > 180, so 180 by 90.
  if (aspect * scale * height > scale * width) {
    rect->sizeDelta = {scale * width, scale * width / aspect};
  } else {
    rect->sizeDelta = {aspect * scale * height, scale * height};
  }
  return rect->sizeDelta;
}

}  // namespace plix::economy
