/*
 * Links senders and listeners of game events: a listener subscribes under one event type, and a
 * dispatch names that type and may carry data.
 */
#pragma once

#include <optional>

#include "sdk/core/delegate.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/i_module.h"

namespace plix::core {

using OnGameEventSent = Delegate<void(const EventData& eventData)>;

class IGameEventManager : public IModule, public IConfigurable<IGameEventSettings> {
 public:
  virtual void SubscribeGameEvent(GameEventType eventType, OnGameEventSent callback) = 0;
  virtual void UnsubscribeGameEvent(GameEventType eventType, OnGameEventSent callback) = 0;
  // The data may be left out, so a callback must cope with an EventData made from nullopt.
  virtual void DispatchGameEvent(GameEventType eventType, EventData eventData = std::nullopt) = 0;
  virtual events::IntegrationEvents& IntegrationEvents() = 0;
};

}  // namespace plix::core
