#pragma once

#include <string>
#include <utility>
#include <vector>

// What the device services send through the hub's records and game event module.
namespace plix::device {

// The tracking record's current session id as decimal text; "0" while the data module has no record.
std::string CurrentSessionIdText();

using TrackingParameters = std::vector<std::pair<std::string, std::string>>;

// A custom tracking event of the game event module's integration events.
void NewTrackingEvent(const std::string& eventID, const TrackingParameters& parameters);

}  // namespace plix::device
