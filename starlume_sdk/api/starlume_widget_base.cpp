/*
 * Shows or hides a widget by switching its game object's active state. On creation it destroys
 * that object if the remote controller is already disposed, or later if initialisation finds
 * Starlume inactive.
 */
#include "starlume_sdk/api/starlume_widget_base.h"

#include "engine/world.h"
#include "starlume_sdk/core/starlume_remote_controller.h"

namespace starlume::api {

using core::StarlumeRemoteController;

void StarlumeWidgetBase::Open() { gameObject().SetActive(true); }

void StarlumeWidgetBase::Close() { gameObject().SetActive(false); }

void StarlumeWidgetBase::Awake() { OnCreated(); }

void StarlumeWidgetBase::OnCreated() {
  if (StarlumeRemoteController::IsDisposed()) {
    world().Destroy(&gameObject());
    return;
  }
  // Initialisation may come after the widget is gone, so the callback checks its reference first.
  StarlumeRemoteController::SubscribeToInit([self = engine::Ref<StarlumeWidgetBase>(this)] {
    auto* widget = self.Get();
    if (widget && !StarlumeRemoteController::IsStarlumeActive()) widget->world().Destroy(&widget->gameObject());
  });
}

}  // namespace starlume::api
