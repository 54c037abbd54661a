/*
 * Keeps one listener list per event kind and routes subscribing, unsubscribing and dispatching to
 * the list found by kind. Initialize creates the lists and then opens the typed calls. The lookups
 * use find, so an unknown kind is ignored and never adds a list.
 */
#include "sdk/events/game_event_manager.h"

namespace plix::events {

using core::GameEventType;

GameEventManager::GameEventManager() : _integrationEvents(std::make_unique<events::IntegrationEvents>()) {}

GameEventManager::~GameEventManager() = default;

void GameEventManager::SubscribeGameEvent(GameEventType eventType, core::OnGameEventSent callback) {
  auto it = gameEventCache.find(eventType);
  if (it != gameEventCache.end()) it->second += callback;
}

void GameEventManager::UnsubscribeGameEvent(GameEventType eventType, core::OnGameEventSent callback) {
  auto it = gameEventCache.find(eventType);
  if (it != gameEventCache.end()) it->second -= callback;
}

void GameEventManager::DispatchGameEvent(GameEventType eventType, core::EventData eventData) {
  auto it = gameEventCache.find(eventType);
  if (it != gameEventCache.end()) it->second.Dispatch(eventData);
}

void GameEventManager::Initialize(std::shared_ptr<core::IGameEventSettings> given) {
  initRequested = true;
  settings = core::SettingsAs<GameEventSettings>(given);

  // A repeated Initialize starts from empty lists, so earlier subscriptions are gone.
  gameEventCache.clear();
  constexpr auto kinds = engine::EnumNames<GameEventType>::names.size();
  // Counting from 0 to the number of names relies on enum values that run from 0 without gaps.
  for (std::size_t value = 0; value < kinds; ++value) gameEventCache.try_emplace(static_cast<GameEventType>(value));

  _integrationEvents->Init();
  CompleteInit();
}

std::size_t GameEventManager::ListenerCount(core::GameEventType eventType) const {
  auto it = gameEventCache.find(eventType);
  return it == gameEventCache.end() ? 0 : it->second.Count();
}

}  // namespace plix::events
