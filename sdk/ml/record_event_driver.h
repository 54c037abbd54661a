#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "sdk/core/game_event_type.h"
#include "sdk/core/module_types.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/session_container.h"

namespace plix::ml {

// What the game events do to the level and session records. Each route names a game event and the
// handler the module subscribes to it. Event data that lacks what a handler needs (a missing or short
// array, a text that is not a number) is logged and dropped, and no record changes.
class RecordEventDriver {
 public:
  using Handler = void (RecordEventDriver::*)(const core::EventData& data);
  struct Route {
    core::GameEventType kind;
    Handler handle;
  };

  RecordEventDriver(std::shared_ptr<LevelContainer> levels, std::shared_ptr<SessionContainer> sessions);

  static const std::array<Route, 9>& Routes();
  // The route's handler for the kind; nothing for a kind the records do not follow.
  void Handle(core::GameEventType kind, const core::EventData& data);

  // [0] level number.
  void OnLevelStarted(const core::EventData& data);
  void OnLevelPassed(const core::EventData& data);
  void OnLevelFailed(const core::EventData& data);
  void OnSkipLevelRewardApplied(const core::EventData& data);
  // [2] the resume source: a resume paid with a rewarded video marks the level retried.
  void OnLevelResumed(const core::EventData& data);
  // [1] session id, [2] time (the churn models' dispatch at a session start is the module's).
  void OnSessionStart(const core::EventData& data);
  void OnSessionEnd(const core::EventData& data);
  void OnSessionPause(const core::EventData& data);
  void OnSessionContinue(const core::EventData& data);

 private:
  using SessionChange = void (SessionContainer::*)(std::int64_t sessionID, std::int64_t time);
  using LevelChange = void (LevelContainer::*)(std::int64_t time);
  // Reads the event's session id and time, then changes the last session and the running level.
  void Session(core::GameEventType kind, const core::EventData& data, SessionChange session, LevelChange level);
  // Reads the event's level number, then changes the level records.
  static void Level(core::GameEventType kind, const core::EventData& data,
                    const std::function<void(int level)>& change);

  std::shared_ptr<LevelContainer> levels_;
  std::shared_ptr<SessionContainer> sessions_;
};

}  // namespace plix::ml
