/*
 * Raises the configured event through the hub, but first tests the kind, since a number kept in
 * designer data need not match an enum value.
 */
#include "sdk/events/game_event_dispatcher.h"

#include "engine/log.h"
#include "sdk/data/record_services.h"

namespace plix::events {

void GameEventDispatcher::DispatchGameEvent() {
  if (!engine::IsDefined(eventType)) {
    engine::Log::Error("[Plix Game Event] " + gameObject().name() + ": game event kind " + engine::EnumName(eventType) +
                       " does not exist; nothing is dispatched.");
    return;
  }
  data::DispatchGameEvent(eventType, eventData);
}

}  // namespace plix::events
