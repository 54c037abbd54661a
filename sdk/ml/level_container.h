#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/ml/record_details.h"
#include "sdk/ml/timeline_container.h"

namespace plix::ml {

class SessionContainer;

// One record per level attempt: its level number, its timeline and its outcome. Every operation acts on
// the last record; after a finish or a churn a fresh record waits at the end for the next start.
class LevelContainer final : public TimelineContainer {
 public:
  static constexpr std::string_view Key = "level-container";

  std::string ContainerKey() const override { return std::string(Key); }
  // A record with an identifier, a timeline and a level detail.
  std::shared_ptr<CollectionEntry> CreateEntry() override;

  // The session records whose last focus loss times the churn of a level that never finished; without
  // them the churn is timed now.
  void Sessions(std::weak_ptr<SessionContainer> sessions) { sessions_ = std::move(sessions); }

  void StartLevel(int levelID);
  // The level number is not compared with the record's.
  void FinishLevel(int levelID, bool success);
  void ChurnAtLevel(std::int64_t actualChurnTime);
  void SanityFixFinishLevel(const std::shared_ptr<CollectionEntry>& entry);
  void RetryAtLevel();
  void SkippedLevel();
  void PauseLevel(std::int64_t levelPauseTime);
  void ContinueLevel(std::int64_t levelContinueTime);
  bool IsCurrentLevelRunning();

 private:
  struct Level {
    std::shared_ptr<CollectionEntry> entry;
    IdentifierDetail* identifier;
    TimeDetail* time;
    LevelDetail* level;
  };
  static std::optional<Level> Parts(const std::shared_ptr<CollectionEntry>& entry);
  // The last record; a fresh one takes its place at the end when it lacks a level record's details.
  Level Last();

  std::weak_ptr<SessionContainer> sessions_;
};

}  // namespace plix::ml
