#pragma once

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "engine/ui/pointer.h"

namespace plix::admin_panel {

// The panel's root: the one live controller of the process, the object shown and hidden as a whole and
// the panel's canvas. A second controller removes its object at once; the first survives scene loads.
class AdminPanelController : public engine::Component {
 public:
  static AdminPanelController* Instance();

  engine::GameObject* AdminPanelParent() const { return _adminPanelParent; }
  engine::ui::Canvas* AdminPanelCanvas() const { return _adminPanelAdminPanelCanvas; }

  // Designer data.
  engine::GameObject* _adminPanelParent = nullptr;
  engine::ui::Canvas* _adminPanelAdminPanelCanvas = nullptr;
  // Whether the panel shows at first; its tab host and pages are built either way.
  bool _startsVisible = false;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool isInstance_ = false;
};

// Moves the rectangle by a pointer drag, converted by the panel canvas's scale factor.
void DragBy(engine::ui::RectTransform* rect, const engine::ui::PointerEventData& data);

// The button that shows and hides the panel; it can be dragged anywhere on the screen.
class AdminPanelToggleBehaviour : public engine::Component, public engine::ui::IDragHandler {
 public:
  // Bound to the button's click.
  void ToggleButton();
  void ToggleAdminPanel();
  void OnDrag(const engine::ui::PointerEventData& data) override;

  // Designer data.
  engine::ui::RectTransform* _toggleButtonRectTransform = nullptr;
};

}  // namespace plix::admin_panel
