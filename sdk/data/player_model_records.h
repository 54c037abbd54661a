#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plix::data {

// The player-model module's record containers, as the session and advertisement records read them.
enum class PlayerModelContainer { Session, Level, BannerAd, InterstitialAd, RewardedAd };

// One record of a container, with the details the stored records read. Times are Unix milliseconds
// of server time (-1 while unset), durations milliseconds.
struct PlayerModelRecord {
  struct Advertisement {
    std::int64_t triggeredAt = -1;
    std::int64_t loadSuccessAt = -1;
    bool clicked = false;
  };

  std::int64_t entryID = 0;
  std::int64_t startedAt = -1;
  std::int64_t finishedAt = -1;
  std::int64_t onlineDuration = 0;
  std::int64_t offlineDuration = 0;
  std::int64_t inactiveDuration = 0;
  std::int64_t totalDuration = 0;
  // A level record's state, by name.
  std::string levelState;
  // None when the record has no advertisement detail.
  std::optional<Advertisement> advertisement;
};

class IPlayerModelRecords {
 public:
  virtual ~IPlayerModelRecords() = default;
  // The container's records in the order they were created; none when the container is missing.
  virtual std::vector<PlayerModelRecord> Records(PlayerModelContainer container) const = 0;
};

// Until the player-model module is built there are no containers, so every container reads as empty:
// the state updates log that the last record is missing and the ad counts are 0.
class NoPlayerModelRecords : public IPlayerModelRecords {
 public:
  std::vector<PlayerModelRecord> Records(PlayerModelContainer) const override { return {}; }
};

// The process-wide reader of the containers; the player-model module (or a test) installs its own.
class PlayerModelRecords {
 public:
  static std::shared_ptr<IPlayerModelRecords> Get();
  // Null puts back the reader that has no containers.
  static void Set(std::shared_ptr<IPlayerModelRecords> records);

  static std::vector<PlayerModelRecord> Records(PlayerModelContainer container) { return Get()->Records(container); }
};

}  // namespace plix::data
