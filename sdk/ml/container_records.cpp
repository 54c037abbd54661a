/*
 * Answers the data module's questions about player records by choosing a container from an
 * enumeration value and reading its current state. Of reaches all five containers and AdsOf only
 * the three ad kinds, so the seen and clicked counts exist only for those. Nothing is cached or
 * changed here: a missing container or collection gives 0 or no record, and a found record is
 * copied into a plain structure.
 */
#include "sdk/ml/container_records.h"

#include <algorithm>

namespace plix::ml {

using data::PlayerModelContainer;

ContainerRecords::ContainerRecords(std::shared_ptr<SessionContainer> sessions, std::shared_ptr<LevelContainer> levels,
                                   std::shared_ptr<BannerAdContainer> banners,
                                   std::shared_ptr<InterstitialAdContainer> interstitials,
                                   std::shared_ptr<RewardedAdContainer> rewarded)
    : sessions_(std::move(sessions)),
      levels_(std::move(levels)),
      banners_(std::move(banners)),
      interstitials_(std::move(interstitials)),
      rewarded_(std::move(rewarded)) {}

// The pointer is borrowed from the shared members and is null for an unknown value or a container
// that was not supplied. Callers have to check it.
BaseCollectionContainer* ContainerRecords::Of(PlayerModelContainer container) const {
  switch (container) {
    case PlayerModelContainer::Session: return sessions_.get();
    case PlayerModelContainer::Level: return levels_.get();
    default: return AdsOf(container);
  }
}

BaseAdContainer* ContainerRecords::AdsOf(PlayerModelContainer container) const {
  switch (container) {
    case PlayerModelContainer::BannerAd: return banners_.get();
    case PlayerModelContainer::InterstitialAd: return interstitials_.get();
    case PlayerModelContainer::RewardedAd: return rewarded_.get();
    default: return nullptr;
  }
}

std::size_t ContainerRecords::RecordCount(PlayerModelContainer container) const {
  auto* held = Of(container);
  // The collection is checked separately because a container's setter accepts null.
  auto collection = held ? held->Collection() : nullptr;
  return collection ? collection->Entries().size() : 0;
}

// Reads the collection directly and not through the container's own LastRecord, which would append
// a record when there is none. A query must not create data.
std::optional<data::PlayerModelRecord> ContainerRecords::LastRecord(PlayerModelContainer container) const {
  auto* held = Of(container);
  auto collection = held ? held->Collection() : nullptr;
  auto last = collection ? collection->LastEntry() : nullptr;
  if (!last) return std::nullopt;
  return Describe(*last);
}

// Walks every record, so the cost grows with the container. Records without an identifier never
// match; those made by the ad containers' CreateEntry have none and add 0.
std::size_t ContainerRecords::EntryIDCount(PlayerModelContainer container, std::int64_t entryID) const {
  auto* held = Of(container);
  auto collection = held ? held->Collection() : nullptr;
  if (!collection) return 0;
  const auto& entries = collection->Entries();
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [entryID](const auto& entry) {
    // The entry's type is a template parameter of this generic lambda, so the template keyword is
    // required to parse the call.
    auto identifier = entry->template GetDetail<IdentifierDetail>();
    return identifier && identifier->_entryID == entryID;
  }));
}

// Session and Level give 0 here even when they hold records, since AdsOf returns null for them.
int ContainerRecords::SeenCount(PlayerModelContainer container) const {
  auto* ads = AdsOf(container);
  return ads ? ads->SeenCount() : 0;
}

int ContainerRecords::ClickedCount(PlayerModelContainer container) const {
  auto* ads = AdsOf(container);
  return ads ? ads->ClickedCount() : 0;
}

// Copies only the details the record has; the fields of a missing one keep the defaults of
// PlayerModelRecord. A banner record, for example, gets its times and advertisement but no level
// state.
data::PlayerModelRecord ContainerRecords::Describe(const CollectionEntry& entry) {
  data::PlayerModelRecord record;
  if (auto identifier = entry.GetDetail<IdentifierDetail>()) record.entryID = identifier->_entryID;
  if (auto time = entry.GetDetail<TimeDetail>()) {
    record.startedAt = time->_startedAt;
    record.finishedAt = time->_finishedAt;
    record.onlineDuration = time->GetOnlineDuration();
    record.offlineDuration = time->GetOfflineDuration();
    record.inactiveDuration = time->GetInactiveDuration();
    record.totalDuration = time->GetTotalDuration();
  }
  if (auto level = entry.GetDetail<LevelDetail>()) record.levelState = engine::EnumName(level->_levelState);
  if (auto ad = entry.GetDetail<AdvertisementDetail>()) {
    record.advertisement = data::PlayerModelRecord::Advertisement{ad->_triggeredAt, ad->_loadSuccessAt, ad->_clicked};
  }
  return record;
}

}  // namespace plix::ml
