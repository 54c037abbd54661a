/*
 * Keeps each waiting analytics event as one JSON string in the preferences store. Store and Forget
 * build the same key from the replay id, so a second Store of an event overwrites its entry and
 * Forget finds it. Load goes the other way, cutting the prefix off each key to get back the id
 * that the event must carry.
 */
#include "starlume_sdk/analytics/stored_analytic_events.h"

#include <algorithm>
#include <tuple>

#include "engine/prefs.h"
#include "sdk/platform/stored_event.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::analytics {

using backend::sl::AnalyticsEvent;

std::string StoredAnalyticEvents::Key(std::string_view replayId) {
  std::string key(KeyPrefix);
  key += replayId;
  return key;
}

void StoredAnalyticEvents::Store(const AnalyticsEvent& event) {
  engine::Prefs::SetString(Key(event.replay_id), plix::platform::ToStoredEventJson(event));
}

void StoredAnalyticEvents::Forget(std::string_view replayId) { engine::Prefs::DeleteKey(Key(replayId)); }

std::vector<AnalyticsEvent> StoredAnalyticEvents::Load() {
  std::vector<AnalyticsEvent> events;
  for (const auto& [key, text] : engine::Prefs::StringsStartingWith(KeyPrefix)) {
    auto id = std::string_view(key).substr(KeyPrefix.size());
    auto parsed = plix::platform::FromStoredEventJson<AnalyticsEvent>(text);
    std::string fault;
    if (!parsed) {
      fault = parsed.error();
    } else if (!*parsed) {
      // The order of these tests matters: each one dereferences what the one before it has shown
      // to be there.
      fault = "the stored event is null";
    } else if ((*parsed)->replay_id != id) {
      fault = "the stored event carries another replay id";
    }
    if (!fault.empty()) {
      core::SLLogger::LogError("WavroAnalytic",
                               "The stored analytic event " + key + " cannot be sent: " + fault + "; it is deleted.");
      engine::Prefs::DeleteKey(key);
      continue;
    }
    events.push_back(std::move(**parsed));
  }
  // The replay id breaks ties between equal timestamps: (5, b), (5, a), (3, c) come out as c, a,
  // b.
  std::stable_sort(events.begin(), events.end(), [](const AnalyticsEvent& a, const AnalyticsEvent& b) {
    return std::tie(a.timestamp, a.replay_id) < std::tie(b.timestamp, b.replay_id);
  });
  return events;
}

}  // namespace starlume::analytics
