#pragma once

#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/i_game_economics_manager.h"
#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/i_game_state_manager.h"
#include "sdk/core/i_ui_manager.h"
#include "sdk/data/currency_data.h"

// What the module's screens and widgets reach of the SDK, through the hub's modules.
namespace plix::modules::ui {

std::shared_ptr<core::IGameEconomicsManager> HubEconomics();
std::shared_ptr<core::IGameModManager> HubContent();
std::shared_ptr<core::IUIManager> HubUI();
std::shared_ptr<core::IAdManager> HubAds();
std::shared_ptr<core::IGameEventManager> HubGameEvents();
std::shared_ptr<core::IGameStateManager> HubGameState();
// Dispatches a game event through the hub's game event module; nothing without one.
void DispatchGameEvent(core::GameEventType kind, core::EventData eventData = std::nullopt);
// Sets the game state through the hub's game state module; nothing without one.
void SetGameState(core::GameState state);
// The item's icon sprite; empty without an icon detail.
std::string IconOf(const content::PlixContentItem& item);
// The icon of the content item with this id; empty when there is none.
std::string IconOf(int itemId);
// The first package item of the offer, or -1.
int PackageItemId(const content::PlixContentItem& offer);
// An unlocked offer that is no longer available is owned only while the player holds its item; an
// offer that ran out (a limit of 0, an expired window) is not.
bool IsOwned(const core::ContentItem& offer, bool isAvailable, bool isUnlocked);

// A handler of the component's method under the name the bus removes it by; it reaches the component
// only while it lives.
template <class Delegate, class C, class... Args>
Delegate Handler(C* owner, std::string method, void (C::*action)(Args...)) {
  return Delegate(owner, std::move(method), [ref = engine::Ref<C>(owner), action](Args... args) {
    if (auto* c = ref.Get()) (c->*action)(args...);
  });
}

// The record's amount of the currency; 0 without a record or an entry for it.
int CurrencyAmount(const data::CurrencyData* record, int currencyID);

// Shows or hides the element's object; nothing without an element.
void SetShown(engine::Component* element, bool shown);
// Back to scale 1; nothing without an element.
void ResetScale(engine::Component* element);
// Nothing without a label.
void SetText(engine::ui::Text* label, std::string text);

}  // namespace plix::modules::ui
