#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "engine/ui/pointer.h"

namespace plix::modules::ui {

// A grid of square cells in a fixed number of columns whose rect grows downwards to hold every row.
class VerticalGrowingGrid : public engine::ui::GridLayoutGroup {
 public:
  // Designer data.
  int tabColumnCount = 3;

  // The layout passes, each run before the grid's own layout; they run at the end of every frame.
  void SetLayoutHorizontal() { Resize(); }
  void SetLayoutVertical() { Resize(); }

 protected:
  void LateUpdate() override {
    SetLayoutHorizontal();
    SetLayoutVertical();
  }

 private:
  void Resize();
};

// Moves a button's icon while the button is held down.
class UIButtonIconPosition : public engine::Component,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
 public:
  // Designer data.
  engine::ui::RectTransform* iconTransform = nullptr;
  engine::ui::Image* iconImage = nullptr;
  engine::Vector2 anchoredPositionNormal;
  engine::Vector2 anchoredPositionPressed;

  void OnPointerDown(const engine::ui::PointerEventData& data) override;
  void OnPointerUp(const engine::ui::PointerEventData& data) override;
  bool ButtonPressed() const { return buttonPressed; }

 protected:
  // The icon's rect is the image's, when there is an image.
  void Start() override;

 private:
  bool buttonPressed = false;
};

// The tap-to-play marker: it remembers where it started.
class UITapToPlayAnimation : public engine::Component {
 public:
  engine::Vector3 startPos;
  engine::ui::RectTransform* rectT = nullptr;

 protected:
  void Start() override;
};

}  // namespace plix::modules::ui
