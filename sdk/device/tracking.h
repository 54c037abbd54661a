#pragma once

#include <string>
#include <vector>

#include "sdk/events/integration_events.h"

// What the device services send through the hub's records and game event module.
namespace plix::device {

// The tracking record's current session id as decimal text; "0" while the data module has no record.
std::string CurrentSessionIdText();

// A custom tracking event of the game event module's integration events.
void NewTrackingEvent(const std::string& eventID, std::vector<events::CustomEventParameter> parameters);

}  // namespace plix::device
