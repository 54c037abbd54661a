#include "sdk/modules/ui/ui_event_dispatcher.h"

#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::modules::ui {

void UIEventDispatcher::DispatchUIEvent() {
  auto* hub = core::PlixGameManager::Instance();
  auto uiManager = hub ? hub->UIManager() : nullptr;
  if (!uiManager) {
    engine::Log::Warning("[UI] The UI module is not bound; " + engine::EnumName(eventType) + " is not dispatched.");
    return;
  }
  uiManager->DispatchUIEvent(eventType, eventData);
}

}  // namespace plix::modules::ui
