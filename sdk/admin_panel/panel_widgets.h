#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "engine/ui/pointer.h"

// The panel's small pieces: the frame-time counter, a section that a click opens and closes, and the
// log list's layout.
namespace plix::admin_panel {

// Shows the smoothed frame time and rate; a click switches the text off and on, and while it is on
// the counter can be dragged.
class FPSCounter : public engine::Component, public engine::ui::IDragHandler {
 public:
  // Bound to the counter's click.
  void OnFpsCounterClicked();
  void OnDrag(const engine::ui::PointerEventData& data) override;

  float DeltaTime() const { return _deltaTime; }
  bool FpsEnabled() const { return _fpsEnabled; }

  // Designer data.
  engine::ui::RectTransform* _fpsCounterParentRectTransform = nullptr;
  engine::ui::Text* _fpsCounterText = nullptr;

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  float _deltaTime = 0;
  bool _fpsEnabled = true;
};

// "{0:0.0} ms ({1:0.} fps)" for a frame time in seconds; a frame time of 0 reads as 0 fps.
std::string FrameTimeText(float deltaTime);
// The next smoothed frame time: an exponential smoothing with factor 0.1.
float SmoothFrameTime(float smoothed, float frameTime);

// A section whose content a click shows and hides; hidden at first.
class ExpandableUI : public engine::Component {
 public:
  // Bound to a click.
  void ToggleExpand();
  bool Expanded() const { return _toggle; }

  // Designer data.
  engine::GameObject* _content = nullptr;

 protected:
  void Awake() override;

 private:
  bool _toggle = false;
};

// The log list's layout: a plain vertical layout, children from the top down, each at its height plus
// the spacing below the one before. Positions are set on each child's rect transform and transform.
class CustomVerticalLayoutGroup : public engine::ui::VerticalLayoutGroup {
 public:
  void SetLayoutVertical();

 protected:
  void LateUpdate() override { SetLayoutVertical(); }
};

// "#rrggbb" or "#rrggbbaa"; none for anything else.
std::optional<engine::Color> ParseHtmlColor(std::string_view text);

}  // namespace plix::admin_panel
