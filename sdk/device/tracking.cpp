/*
 * Both calls walk from the hub to a module at call time and cope with a missing one: the session
 * id falls back to zero, while an event is logged and dropped.
 */
#include "sdk/device/tracking.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/events/integration_events.h"

namespace plix::device {

std::string CurrentSessionIdText() {
  auto* hub = core::PlixGameManager::Instance();
  // A null is passed on from step to step, so a missing link at any point ends as a null record.
  auto data = hub ? hub->DataManager() : nullptr;
  auto tracking = data ? data->GetTracking() : nullptr;
  auto record = tracking ? tracking->Data() : nullptr;
  return engine::invariant::ToString(record ? record->SessionID() : std::int64_t{0});
}

void NewTrackingEvent(const std::string& eventID, std::vector<events::CustomEventParameter> parameters) {
  auto* hub = core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Error("No game event module; the tracking event " + eventID + " is dropped.");
    return;
  }
  events->IntegrationEvents().NewTrackingEvent(eventID, std::move(parameters));
}

}  // namespace plix::device
