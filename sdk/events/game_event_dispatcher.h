#pragma once

#include "engine/world.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/module_types.h"

namespace plix::events {

// A designer's way to raise a game event from a button or an animation.
class GameEventDispatcher : public engine::Component {
 public:
  // Dispatches `eventType` with `eventData` through the hub's game event module. A kind that is not
  // one of the bus's kinds is logged and dropped.
  void DispatchGameEvent();

  // Designer data.
  core::GameEventType eventType = core::GameEventType::None;
  core::TextArray eventData;
};

}  // namespace plix::events
