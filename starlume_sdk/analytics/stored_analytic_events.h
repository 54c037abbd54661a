#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backend/sl/wavro_platform_client.h"

namespace starlume::analytics {

// The platform sink's events that SL has not accepted yet, each in the preferences store under
// "save-key-sl-event-" and its replay id, in the stored form of the publisher bridge's pending events, so
// that a process killed before SL answered leaves them for the next start. Main thread: the preferences
// store is used there only.
class StoredAnalyticEvents {
 public:
  static constexpr std::string_view KeyPrefix = "save-key-sl-event-";

  static std::string Key(std::string_view replayId);
  // Writes the event under its replay id, replacing what was stored there.
  static void Store(const backend::sl::AnalyticsEvent& event);
  static void Forget(std::string_view replayId);
  // Every stored event, oldest first. An entry that cannot be read, or that names another replay id
  // than its key, is deleted with an error line naming its key (never its text).
  static std::vector<backend::sl::AnalyticsEvent> Load();
};

}  // namespace starlume::analytics
