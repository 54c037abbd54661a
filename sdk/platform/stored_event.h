#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "backend/kelto/kelto_client.h"
#include "engine/result.h"

namespace backend::sl {
class AnalyticsEvent;
}

namespace plix::platform {

// The stored form of one pending backend analytics event (Kelto's, and SL's in the same form), under "plix_event_" and
// its replay id: an object with "Name", "Timestamp", "Data" (an object of texts, or null), "Replay_id",
// "GameSessionID", "IsOffline" and "__isset", whose six flags ("name", "timestamp", "data", "replay_id",
// "gameSessionID", "isOffline") tell which fields are set. Member order carries no meaning.
inline constexpr std::string_view kStoredEventPrefix = "plix_event_";

std::string StoredEventKey(std::string_view replayId);

std::string ToStoredEventJson(const backend::kelto::AnalyticsEvent& event);
std::string ToStoredEventJson(const backend::sl::AnalyticsEvent& event);

// The event (a Kelto or an SL one); none for the JSON null; an error for text that is not JSON or not an
// event. Without "__isset", the members present and not null are the set fields. Errors name members,
// never values.
template <class AnalyticsEvent = backend::kelto::AnalyticsEvent>
engine::Result<std::optional<AnalyticsEvent>> FromStoredEventJson(std::string_view text);

extern template engine::Result<std::optional<backend::kelto::AnalyticsEvent>>
    FromStoredEventJson<backend::kelto::AnalyticsEvent>(std::string_view);
extern template engine::Result<std::optional<backend::sl::AnalyticsEvent>>
    FromStoredEventJson<backend::sl::AnalyticsEvent>(std::string_view);

}  // namespace plix::platform
