#pragma once

#include <cstddef>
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

// What the data module reads of the player-model containers: counts and the last record, so that no
// session event or ad request copies a container.
class IPlayerModelRecords {
 public:
  virtual ~IPlayerModelRecords() = default;
  // The number of the container's records; 0 when the container is missing.
  virtual std::size_t RecordCount(PlayerModelContainer container) const = 0;
  // The container's last record; none when it has none.
  virtual std::optional<PlayerModelRecord> LastRecord(PlayerModelContainer container) const = 0;
  // How many of the container's records carry this entry id (for levels, the attempts at a level).
  virtual std::size_t EntryIDCount(PlayerModelContainer container, std::int64_t entryID) const = 0;
  // How many of an ad container's records were seen: for banners loaded, for the other ads triggered.
  virtual int SeenCount(PlayerModelContainer container) const = 0;
  // How many of an ad container's records were clicked.
  virtual int ClickedCount(PlayerModelContainer container) const = 0;
};

// Until the player-model module is built there are no containers, so every container reads as empty:
// the state updates log that the last record is missing and the ad counts are 0.
class NoPlayerModelRecords : public IPlayerModelRecords {
 public:
  std::size_t RecordCount(PlayerModelContainer) const override { return 0; }
  std::optional<PlayerModelRecord> LastRecord(PlayerModelContainer) const override { return std::nullopt; }
  std::size_t EntryIDCount(PlayerModelContainer, std::int64_t) const override { return 0; }
  int SeenCount(PlayerModelContainer) const override { return 0; }
  int ClickedCount(PlayerModelContainer) const override { return 0; }
};

// The process-wide reader of the containers; the player-model module (or a test) installs its own.
class PlayerModelRecords {
 public:
  static std::shared_ptr<IPlayerModelRecords> Get();
  // Null puts back the reader that has no containers.
  static void Set(std::shared_ptr<IPlayerModelRecords> records);
};

}  // namespace plix::data
