/*
 * Keeps one live panel controller, toggles the panel and turns pointer drags into canvas movement.
 * Awake claims the shared pointer and creates the tabs; the toggle button and DragBy then reach
 * the panel through Instance. Without a controller the toggle does nothing, while DragBy still
 * moves at scale 1.
 */
#include "sdk/admin_panel/admin_panel_controller.h"

#include <atomic>

#include "engine/world.h"
#include "sdk/admin_panel/tabs_controller.h"

namespace plix::admin_panel {
namespace {

std::atomic<AdminPanelController*> g_instance{nullptr};

}  // namespace

AdminPanelController* AdminPanelController::Instance() { return g_instance.load(); }

void AdminPanelController::Awake() {
  if (g_instance.load()) {
    world().Destroy(&gameObject());
    return;
  }
  // Tells the winner from a duplicate, whose OnDestroy must leave the shared pointer alone.
  isInstance_ = true;
  g_instance = this;
  world().DontDestroyOnLoad(&gameObject());
  if (!_adminPanelParent) return;
  for (auto* tabs : _adminPanelParent->GetComponentsInChildren<TabsController>(true)) tabs->Create();
  _adminPanelParent->SetActive(_startsVisible);
}

void AdminPanelController::OnDestroy() {
  if (!isInstance_) return;
  AdminPanelController* self = this;
  // Clears the pointer only if it still names this controller.
  g_instance.compare_exchange_strong(self, nullptr);
}

void DragBy(engine::ui::RectTransform* rect, const engine::ui::PointerEventData& data) {
  if (!rect) return;
  float scale = 1;
  if (auto* controller = AdminPanelController::Instance(); controller && controller->AdminPanelCanvas()) {
    scale = controller->AdminPanelCanvas()->scaleFactor;
  }
  // A zero scale would divide by zero and a negative one would reverse the drag.
  if (scale <= 0) return;
  // At scale 2, a drag of 30 pixels moves the rectangle 15 canvas units.
  rect->anchoredPosition.x += data.delta.x / scale;
  rect->anchoredPosition.y += data.delta.y / scale;
}

void AdminPanelToggleBehaviour::ToggleButton() { ToggleAdminPanel(); }

void AdminPanelToggleBehaviour::ToggleAdminPanel() {
  auto* controller = AdminPanelController::Instance();
  if (!controller || !controller->AdminPanelParent()) return;
  auto* parent = controller->AdminPanelParent();
  parent->SetActive(!parent->activeSelf());
}

void AdminPanelToggleBehaviour::OnDrag(const engine::ui::PointerEventData& data) {
  DragBy(_toggleButtonRectTransform, data);
}

}  // namespace plix::admin_panel
