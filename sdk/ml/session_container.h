#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/ml/record_details.h"
#include "sdk/ml/timeline_container.h"

namespace plix::ml {

// One record per app session: its session id and its timeline. The session ids are not compared with
// the stored ones: every operation acts on the last record.
class SessionContainer final : public TimelineContainer {
 public:
  static constexpr std::string_view Key = "session-container";

  std::string ContainerKey() const override { return std::string(Key); }
  // A record with an identifier and a timeline.
  std::shared_ptr<CollectionEntry> CreateEntry() override;

  // The session tracking record's last focus loss; -1 without one.
  std::int64_t LastChurnTime() const;
  // The time is not used: the session starts at server time now.
  void StartSession(std::int64_t sessionID, std::int64_t time);
  void PauseSession(std::int64_t sessionID, std::int64_t time);
  void ContinueSession(std::int64_t sessionID, std::int64_t time);
  void EndSession(std::int64_t sessionID, std::int64_t time);
  // Writes every session record to the log.
  void Verbose();

 private:
  struct Session {
    std::shared_ptr<CollectionEntry> entry;
    IdentifierDetail* identifier;
    TimeDetail* time;
  };
  static std::optional<Session> Parts(const std::shared_ptr<CollectionEntry>& entry);
  // The last record; a fresh one takes its place at the end when it lacks a session record's details.
  Session Last();
  // A record not started yet starts at `time` (a pause, continue or end that comes first); whether it did.
  static bool StartIfNotStarted(const Session& session, std::int64_t time);
};

}  // namespace plix::ml
