/*
 * Passes one event kind's data to the listeners added with += and removed with -=; without a
 * subscriber the list is not invoked at all.
 */
#include "sdk/events/game_event.h"

namespace plix::events {

void GameEvent::Dispatch(const core::EventData& eventData) const {
  if (gameEventListeners.HasSubscribers()) gameEventListeners.Invoke(eventData);
}

GameEvent& GameEvent::operator+=(const core::OnGameEventSent& listener) {
  core::Add(gameEventListeners, listener);
  return *this;
}

GameEvent& GameEvent::operator-=(const core::OnGameEventSent& listener) {
  core::Remove(gameEventListeners, listener);
  return *this;
}

}  // namespace plix::events
