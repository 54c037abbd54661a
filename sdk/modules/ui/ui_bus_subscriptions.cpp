/*
 * Puts handlers on the game event and UI event buses and keeps, for each one, a closure that takes
 * it off again. Both add methods subscribe first and then store the remover, which `Clear` runs
 * later.
 */
#include "sdk/modules/ui/ui_bus_subscriptions.h"

#include <memory>

#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/i_ui_manager.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {

bool BusSubscriptions::AddGameEvent(core::GameEventType kind, const void* owner, std::string method, Handler handler) {
  auto events = HubGameEvents();
  if (!events) return false;
  events->SubscribeGameEvent(kind, core::OnGameEventSent(owner, method, std::move(handler)));
  removers_.push_back([weak = std::weak_ptr<core::IGameEventManager>(events), kind, owner, method] {
    // The handler is identified by owner and method alone, so both must equal those used to
    // subscribe. The weak pointer keeps no bus alive, and a bus already gone is skipped.
    if (auto bus = weak.lock()) bus->UnsubscribeGameEvent(kind, core::OnGameEventSent(owner, method));
  });
  return true;
}

bool BusSubscriptions::AddUIEvent(core::UIEventType kind, const void* owner, std::string method, Handler handler) {
  auto uiManager = HubUI();
  if (!uiManager) return false;
  uiManager->SubscribeUIEvent(kind, core::OnEventSent(owner, method, std::move(handler)));
  removers_.push_back([weak = std::weak_ptr<core::IUIManager>(uiManager), kind, owner, method] {
    if (auto bus = weak.lock()) bus->UnsubscribeUIEvent(kind, core::OnEventSent(owner, method));
  });
  return true;
}

void BusSubscriptions::Clear() {
  // The list is emptied before the removers run, so a nested or repeated `Clear` finds nothing to
  // do.
  auto removers = std::move(removers_);
  removers_.clear();
  for (auto& remove : removers) remove();
}

}  // namespace plix::modules::ui
