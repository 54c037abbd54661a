#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "backend/kelto/kelto_client.h"
#include "engine/result.h"

namespace plix::platform {

// The stored form of one pending backend analytics event, under "plix_event_" and its replay id: an
// object with "Name", "Timestamp", "Data" (an object of texts, or null), "Replay_id", "GameSessionID",
// "IsOffline" and "__isset", whose six flags ("name", "timestamp", "data", "replay_id",
// "gameSessionID", "isOffline") tell which fields are set. Member order carries no meaning.
inline constexpr std::string_view kStoredEventPrefix = "plix_event_";

std::string StoredEventKey(std::string_view replayId);

std::string ToStoredEventJson(const backend::kelto::AnalyticsEvent& event);

// The event; none for the JSON null; an error for text that is not JSON or not an event. Without
// "__isset", the members present and not null are the set fields. Errors name members, never values.
engine::Result<std::optional<backend::kelto::AnalyticsEvent>> FromStoredEventJson(std::string_view text);

}  // namespace plix::platform
