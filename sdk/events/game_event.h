#pragma once

#include "sdk/core/i_game_event_manager.h"

namespace plix::events {

// The listener list of one game event kind.
class GameEvent {
 public:
  // Calls every listener in subscription order with the very same array. A listener that throws
  // stops the remaining ones; the error reaches the caller.
  void Dispatch(const core::EventData& eventData) const;

  GameEvent& operator+=(const core::OnGameEventSent& listener);
  // Removes the last entry equal to `listener`; nothing when there is none.
  GameEvent& operator-=(const core::OnGameEventSent& listener);

  std::size_t Count() const { return gameEventListeners.Count(); }

 private:
  core::OnGameEventSent::Event gameEventListeners;
};

}  // namespace plix::events
