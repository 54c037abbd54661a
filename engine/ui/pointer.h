/*
 * Carries a pointer gesture to the components that react to it. The sender finds handlers by
 * dynamic_cast on an object's components, then calls down, up and click for a tap, or down, begin
 * drag, drag steps, end drag and up for a drag.
 */
#pragma once

#include "engine/math.h"

namespace engine::ui {

struct PointerEventData {
  Vector2 position;
  Vector2 pressPosition;
  // Movement since the previous drag step: going from x 0 to 8 in 4 steps gives 2 each time.
  Vector2 delta;
  int button = 0;
};

// Components that want pointer callbacks on the element they sit on implement these.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
};

}  // namespace engine::ui
