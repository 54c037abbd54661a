/*
 * Links a clickable button to the hub's UI event bus: a click looks up the UI module and hands it
 * the event kind and data stored on the button's own dispatcher.
 */
#include "sdk/modules/ui/ui_event_dispatcher.h"

#include "engine/log.h"
#include "engine/ui/builder.h"
#include "engine/ui/elements.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::modules::ui {

void UIEventDispatcher::DispatchUIEvent() {
  auto* hub = core::PlixGameManager::Instance();
  auto uiManager = hub ? hub->UIManager() : nullptr;
  // The module is looked up at each click, so a button may exist before the module is bound; until
  // then a click only logs.
  if (!uiManager) {
    engine::Log::Warning("[UI] The UI module is not bound; " + engine::EnumName(eventType) + " is not dispatched.");
    return;
  }
  uiManager->DispatchUIEvent(eventType, eventData);
}

engine::ui::Button* MakeUIEventButton(engine::GameObject& parent, std::string name, std::string caption,
                                      core::UIEventType eventType) {
  auto* button = engine::ui::MakeButton(parent, std::move(name), std::move(caption));
  auto* dispatcher = button->gameObject().AddComponent<UIEventDispatcher>();
  dispatcher->eventType = eventType;
  engine::ui::OnClick(button, dispatcher, &UIEventDispatcher::DispatchUIEvent);
  return button;
}

}  // namespace plix::modules::ui
