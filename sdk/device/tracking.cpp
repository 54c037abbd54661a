#include "sdk/device/tracking.h"

#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::device {

std::string CurrentSessionIdText() { return "0"; }

void NewTrackingEvent(const std::string& eventID, const TrackingParameters& parameters) {
  auto* hub = core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Error("No game event module; the tracking event " + eventID + " is dropped.");
    return;
  }
  core::TextArray data{eventID};
  for (auto& [name, value] : parameters) {
    data.emplace_back(name);
    data.emplace_back(value);
  }
  events->DispatchGameEvent(core::GameEventType::OnCustomTrackingEvent, std::move(data));
}

}  // namespace plix::device
