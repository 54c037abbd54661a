#pragma once

#include <memory>

#include "sdk/data/player_model_records.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/session_container.h"

namespace plix::ml {

// The data module's reader over the five live containers, which the module installs. Counts come from
// the containers as they stand; the seen and clicked counts are kept by the ad containers as records
// change, so no read walks an ad container.
class ContainerRecords final : public data::IPlayerModelRecords {
 public:
  ContainerRecords(std::shared_ptr<SessionContainer> sessions, std::shared_ptr<LevelContainer> levels,
                   std::shared_ptr<BannerAdContainer> banners, std::shared_ptr<InterstitialAdContainer> interstitials,
                   std::shared_ptr<RewardedAdContainer> rewarded);

  std::size_t RecordCount(data::PlayerModelContainer container) const override;
  std::optional<data::PlayerModelRecord> LastRecord(data::PlayerModelContainer container) const override;
  std::size_t EntryIDCount(data::PlayerModelContainer container, std::int64_t entryID) const override;
  int SeenCount(data::PlayerModelContainer container) const override;
  int ClickedCount(data::PlayerModelContainer container) const override;

  // The record as the data module reads it.
  static data::PlayerModelRecord Describe(const CollectionEntry& entry);

 private:
  BaseCollectionContainer* Of(data::PlayerModelContainer container) const;
  BaseAdContainer* AdsOf(data::PlayerModelContainer container) const;

  std::shared_ptr<SessionContainer> sessions_;
  std::shared_ptr<LevelContainer> levels_;
  std::shared_ptr<BannerAdContainer> banners_;
  std::shared_ptr<InterstitialAdContainer> interstitials_;
  std::shared_ptr<RewardedAdContainer> rewarded_;
};

}  // namespace plix::ml
