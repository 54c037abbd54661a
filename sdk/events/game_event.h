#pragma once

#include "sdk/core/event_data_listeners.h"
#include "sdk/core/i_game_event_manager.h"

namespace plix::events {

// The listener list of one game event kind.
class GameEvent : public core::EventDataListeners<GameEvent> {};

}  // namespace plix::events
