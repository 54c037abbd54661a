/*
 * Sizes a grid to its children, shifts a button's icon while it is pressed, and records a marker's
 * starting place.
 */
#include "sdk/modules/ui/ui_layout_widgets.h"

#include <algorithm>

namespace plix::modules::ui {

void VerticalGrowingGrid::Resize() {
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (!rect) return;
  // A count below one is taken as one, which keeps the division below valid.
  int columns = std::max(1, tabColumnCount);
  constraint = Constraint::FixedColumnCount;
  constraintCount = columns;
  float width = rect->sizeDelta.x - static_cast<float>(padding.left + padding.right);
  // Gaps lie only between columns: a width of 300 with 3 columns and a spacing of 15 gives (300 -
  // 30) / 3 = 90.
  float side = (width - spacing.x * static_cast<float>(columns - 1)) / static_cast<float>(columns);
  cellSize = {side, side};
  int children = 0;
  for (std::size_t i = 0; i < transform().childCount(); ++i) {
    // Children already being destroyed are still listed, so they are left out of the row count.
    if (!transform().GetChild(i)->gameObject().IsDestroying()) ++children;
  }
  // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
  int rows = (children + columns - 1) / columns;
  float height = static_cast<float>(padding.top + padding.bottom);
  if (rows > 0) height += static_cast<float>(rows) * side + static_cast<float>(rows - 1) * spacing.y;
  rect->SetSizeDelta({rect->sizeDelta.x, height});
}

void UIButtonIconPosition::Start() {
  // An assigned image overrides the designer's rect, even if that image has none.
  if (iconImage) iconTransform = iconImage->gameObject().GetComponent<engine::ui::RectTransform>();
}

void UIButtonIconPosition::OnPointerDown(const engine::ui::PointerEventData&) {
  if (!buttonPressed && iconTransform) iconTransform->anchoredPosition = anchoredPositionPressed;
  buttonPressed = true;
}

void UIButtonIconPosition::OnPointerUp(const engine::ui::PointerEventData&) {
  if (buttonPressed && iconTransform) iconTransform->anchoredPosition = anchoredPositionNormal;
  buttonPressed = false;
}

void UITapToPlayAnimation::Start() {
  rectT = gameObject().GetComponent<engine::ui::RectTransform>();
  startPos = transform().localPosition;
}

}  // namespace plix::modules::ui
