/*
 * Turns game events into changes of the level and session containers. Handle looks the event's
 * kind up in the route table and calls the matching handler, which reads the positions it needs
 * through an EventReader. A value that is missing or does not parse is logged there and ends the
 * handler before a container is touched. Session events change the session record first and then
 * the running level, both with the same time.
 */
#include "sdk/ml/record_event_driver.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/events/integration_events.h"

namespace plix::ml {
namespace {

using core::GameEventType;

// Reads one entry of an event's data, or logs why the event is dropped.
class EventReader {
 public:
  EventReader(GameEventType kind, const core::EventData& data) : kind_(kind), data_(data) {}

  // The data pointer, the array's length and the entry itself are checked in that order, as each
  // may be absent. The view points into the event's data, so it must not be kept after the event
  // is handled.
  std::optional<std::string_view> Text(std::size_t index, std::string_view what) const {
    if (data_ && index < data_->size() && (*data_)[index]) return *(*data_)[index];
    return Dropped(index, what);
  }
  std::optional<std::int32_t> Int(std::size_t index, std::string_view what) const {
    return Number(index, what, engine::invariant::ParseInt);
  }
  std::optional<std::int64_t> Long(std::size_t index, std::string_view what) const {
    return Number(index, what, engine::invariant::ParseInt64);
  }

 private:
  // Takes its return type from the parser, so one body serves both widths. A missing text was
  // already logged by Text and returns without a second message; a text that does not parse is
  // logged here.
  template <class Parse>
  auto Number(std::size_t index, std::string_view what, Parse parse) const -> decltype(parse(std::string_view())) {
    auto text = Text(index, what);
    if (!text) return std::nullopt;
    if (auto number = parse(*text)) return number;
    return Dropped(index, what);
  }
  // Returns nullopt_t, which converts to whichever optional the calling reader returns.
  std::nullopt_t Dropped(std::size_t index, std::string_view what) const {
    engine::Log::Error(fmt::format("[ML] The {} event is dropped: its data holds no {} at [{}].",
                                   engine::EnumName(kind_), what, index));
    return std::nullopt;
  }

  GameEventType kind_;
  // Held by reference: a reader must not outlive the event data it was made for.
  const core::EventData& data_;
};

}  // namespace

RecordEventDriver::RecordEventDriver(std::shared_ptr<LevelContainer> levels, std::shared_ptr<SessionContainer> sessions)
    : levels_(std::move(levels)), sessions_(std::move(sessions)) {}

// Built once, at the first call. The array's size is part of the type, so a new route needs the
// count raised here and in the header; a count larger than the list would leave entries with a
// null handler.
const std::array<RecordEventDriver::Route, 9>& RecordEventDriver::Routes() {
  static const std::array<Route, 9> routes{{
      {GameEventType::OnLevelStarted, &RecordEventDriver::OnLevelStarted},
      {GameEventType::OnLevelPassed, &RecordEventDriver::OnLevelPassed},
      {GameEventType::OnLevelFailed, &RecordEventDriver::OnLevelFailed},
      {GameEventType::OnSkipLevelRewardApplied, &RecordEventDriver::OnSkipLevelRewardApplied},
      {GameEventType::OnLevelResumed, &RecordEventDriver::OnLevelResumed},
      {GameEventType::OnSessionStart, &RecordEventDriver::OnSessionStart},
      {GameEventType::OnSessionEnd, &RecordEventDriver::OnSessionEnd},
      {GameEventType::OnSessionPause, &RecordEventDriver::OnSessionPause},
      {GameEventType::OnSessionContinue, &RecordEventDriver::OnSessionContinue},
  }};
  return routes;
}

// The loop does not stop at a match, but the table names each kind once, so at most one handler
// runs.
void RecordEventDriver::Handle(GameEventType kind, const core::EventData& data) {
  for (const auto& route : Routes()) {
    if (route.kind == kind) (this->*route.handle)(data);
  }
}

void RecordEventDriver::OnLevelStarted(const core::EventData& data) {
  Level(GameEventType::OnLevelStarted, data, [this](int level) { levels_->StartLevel(level); });
}

void RecordEventDriver::OnLevelPassed(const core::EventData& data) {
  Level(GameEventType::OnLevelPassed, data, [this](int level) { levels_->FinishLevel(level, true); });
}

void RecordEventDriver::OnLevelFailed(const core::EventData& data) {
  Level(GameEventType::OnLevelFailed, data, [this](int level) { levels_->FinishLevel(level, false); });
}

// Reads nothing from the event, so it works even when the data is null.
void RecordEventDriver::OnSkipLevelRewardApplied(const core::EventData&) { levels_->SkippedLevel(); }

void RecordEventDriver::OnLevelResumed(const core::EventData& data) {
  auto source = EventReader(GameEventType::OnLevelResumed, data).Text(2, "resume source");
  // The source arrives as the enum value's name and is compared as text. Another source is ignored
  // without a log message.
  if (source && *source == engine::EnumName(events::ResumeLevelSource::RewardedVideo)) levels_->RetryAtLevel();
}

void RecordEventDriver::OnSessionStart(const core::EventData& data) {
  Session(GameEventType::OnSessionStart, data, &SessionContainer::StartSession, &LevelContainer::ContinueLevel);
}

// The level is paused, not finished, when the session ends: a level may span sessions, and the
// next session start continues it.
void RecordEventDriver::OnSessionEnd(const core::EventData& data) {
  Session(GameEventType::OnSessionEnd, data, &SessionContainer::EndSession, &LevelContainer::PauseLevel);
}

void RecordEventDriver::OnSessionPause(const core::EventData& data) {
  Session(GameEventType::OnSessionPause, data, &SessionContainer::PauseSession, &LevelContainer::PauseLevel);
}

void RecordEventDriver::OnSessionContinue(const core::EventData& data) {
  Session(GameEventType::OnSessionContinue, data, &SessionContainer::ContinueSession, &LevelContainer::ContinueLevel);
}

// Both values are read before either container changes, so a missing time cannot leave the session
// changed and the level not.
void RecordEventDriver::Session(GameEventType kind, const core::EventData& data, SessionChange session,
                                LevelChange level) {
  EventReader reader(kind, data);
  auto id = reader.Long(1, "session id");
  if (!id) return;
  auto time = reader.Long(2, "time");
  if (!time) return;
  ((*sessions_).*session)(*id, *time);
  ((*levels_).*level)(*time);
}

// The change runs inside this call and only with a parsed number.
void RecordEventDriver::Level(GameEventType kind, const core::EventData& data,
                              const std::function<void(int level)>& change) {
  if (auto level = EventReader(kind, data).Int(0, "level number")) change(*level);
}

}  // namespace plix::ml
