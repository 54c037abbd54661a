/*
 * Switches a panel between shown and hidden by writing its canvas group, its scale or its anchors.
 * Show and HideImmidieate test the flags in the same order, fade before zoom before anchors, so
 * each undoes what the other wrote.
 */
#include "sdk/modules/ui/ui_navigation_target.h"

#include <algorithm>

namespace plix::modules::ui {

bool UINavigationTarget::IsVisibleIn(core::GameState state) const {
  // With an empty list no state matches, so the panel counts as hidden in every state.
  return std::find(visibleStates.begin(), visibleStates.end(), state) != visibleStates.end();
}

void UINavigationTarget::Show() {
  auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>();
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (fadeInOut) {
    if (!group) return;
    group->alpha = 1;
    group->blocksRaycasts = true;
    group->interactable = true;
  } else if (zoomInOut) {
    transform().localScale = engine::Vector3::one();
  } else if (rect) {
    rect->anchorMax = anchoredMaxVisible;
    rect->anchorMin = anchoredMinVisible;
  }
}

void UINavigationTarget::HideImmidieate() {
  auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>();
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (fadeInOut) {
    if (!group) return;
    // Alpha changes only how the group is drawn, so input is switched off separately.
    group->blocksRaycasts = false;
    group->interactable = false;
    group->alpha = 0;
  } else if (zoomInOut) {
    transform().localScale = engine::Vector3{};
  } else if (rect) {
    rect->anchorMax = anchoredMaxHidden;
    rect->anchorMin = anchoredMinHidden;
  }
}

}  // namespace plix::modules::ui
