/*
 * Implements the panel's small widgets and its colour parser. The frame counter smooths its value
 * in Update and writes the text in LateUpdate, so the text shows the current frame's value. The
 * expandable section and the list layout act on child objects and do nothing for those that are
 * unset or inactive.
 */
#include "sdk/admin_panel/panel_widgets.h"

#include <fmt/format.h>

#include "engine/world.h"
#include "sdk/admin_panel/admin_panel_controller.h"

namespace plix::admin_panel {

// Moves a tenth of the way to the new value: 0.016 followed by a frame of 0.026 gives 0.017.
// Starting from 0, the reading takes some dozens of frames to settle.
float SmoothFrameTime(float smoothed, float frameTime) { return smoothed + (frameTime - smoothed) * 0.1f; }

std::string FrameTimeText(float deltaTime) {
  float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
  return fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.0f, fps);
}

void FPSCounter::Update() {
  // Unscaled time keeps the reading independent of the game's time scale.
  _deltaTime = SmoothFrameTime(_deltaTime, static_cast<float>(engine::Time::unscaledDeltaTime()));
}

void FPSCounter::LateUpdate() {
  if (_fpsCounterText) _fpsCounterText->text = FrameTimeText(_deltaTime);
}

void FPSCounter::OnFpsCounterClicked() {
  if (!_fpsCounterText) return;
  _fpsCounterText->enabled(!_fpsEnabled);
  // Read back from the text, so the flag that permits dragging follows what is displayed.
  _fpsEnabled = _fpsCounterText->enabled();
}

void FPSCounter::OnDrag(const engine::ui::PointerEventData& data) {
  if (_fpsEnabled) DragBy(_fpsCounterParentRectTransform, data);
}

void ExpandableUI::Awake() {
  if (_content) _content->SetActive(_toggle);
}

void ExpandableUI::ToggleExpand() {
  _toggle = !_toggle;
  if (_content) _content->SetActive(_toggle);
}

// With top padding 10, spacing 5, middle pivots and heights 40 and 60, the children land at -30
// and -85. Inactive children and those without a RectTransform take up no space.
void CustomVerticalLayoutGroup::SetLayoutVertical() {
  auto& self = transform();
  float y = -static_cast<float>(padding.top);
  for (std::size_t i = 0; i < self.childCount(); ++i) {
    auto& child = self.GetChild(i)->gameObject();
    if (!child.activeSelf()) continue;
    auto* rect = child.GetComponent<engine::ui::RectTransform>();
    if (!rect) continue;
    float height = rect->size().y;
    // The child's pivot sits at its middle: its top edge lies at y.
    float centre = y - height * (1.0f - rect->pivot.y);
    rect->anchoredPosition.y = centre;
    rect->anchoredPosition.x = static_cast<float>(padding.left);
    child.transform().localPosition.y = centre;
    child.transform().localPosition.x = static_cast<float>(padding.left);
    y -= height + spacing;
  }
}

std::optional<engine::Color> ParseHtmlColor(std::string_view text) {
  if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  // Seven characters give three passes, leaving alpha at its preset 1; nine give a fourth pass
  // that reads it.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    unsigned value = 0;
    for (char c : text.substr(1 + i * 2, 2)) {
      // Each digit shifts the previous one up four bits: "2a" becomes 32 + 10 = 42.
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    channels[i] = static_cast<float>(value) / 255.0f;
  }
  return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace plix::admin_panel
