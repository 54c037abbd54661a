/*
 * Keeps the life of each ad as a record that callbacks fill in step by step. An update goes
 * through ChangeLast, which finds the last record, applies the change, corrects the seen and
 * clicked counts by the difference and normally stores the record. A request closes a record still
 * running and appends the next one, so it must come before the callbacks that describe the new ad.
 * Banners differ in that a failure or an impression ends the record and may open the next one
 * without a request.
 */
#include "sdk/ml/ad_containers.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "sdk/data/record_services.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::ml {
namespace {

std::int64_t Now() { return data::ServerNow(); }

// Lets a callback that arrives without its predecessors still begin the timeline, while one
// already started keeps its original start.
void StartIfNotStarted(TimeDetail& time) {
  if (!time.IsStarted()) time.Start();
}

}  // namespace

// --- every ad kind

std::shared_ptr<CollectionEntry> BaseAdContainer::CreateEntry() {
  auto entry = std::make_shared<CollectionEntry>();
  entry->AddDetail(std::make_shared<TimeDetail>());
  // AddDetail returns null only for a null detail or a repeated class; neither can occur on this
  // new entry, so its result can be dereferenced.
  entry->AddDetail(std::make_shared<AdvertisementDetail>())->_adType = adType_;
  return entry;
}

// The base class puts loaded records straight into its member without calling Collection, so the
// counts have to be rebuilt here.
int BaseAdContainer::Load() {
  auto size = BaseCollectionContainer::Load();
  Recount();
  return size;
}

void BaseAdContainer::Collection(std::shared_ptr<MLDataCollection> collection) {
  BaseCollectionContainer::Collection(std::move(collection));
  Recount();
}

// The raw pointers in the result point into details owned by the entry. The entry travels with
// them in the same struct and keeps them alive.
std::optional<BaseAdContainer::Ad> BaseAdContainer::Parts(const std::shared_ptr<CollectionEntry>& entry) {
  if (!entry) return std::nullopt;
  Ad parts{entry, entry->GetDetail<TimeDetail>().get(), entry->GetDetail<AdvertisementDetail>().get()};
  if (!parts.time || !parts.ad) return std::nullopt;
  return parts;
}

BaseAdContainer::Ad BaseAdContainer::Last() { return LastWith(&Parts); }

// A time of 0 means the event has not happened. Banners go by their load time because their
// records count as seen without a trigger.
bool BaseAdContainer::Seen(const AdvertisementDetail& ad) const {
  return (adType_ == ml::AdType::Banner ? ad._loadSuccessAt : ad._triggeredAt) > 0;
}

// Walks all records, so it runs only when the collection is replaced; ChangeLast keeps the counts
// current after that. With no collection both counts stay 0.
void BaseAdContainer::Recount() {
  seen_ = 0;
  clicked_ = 0;
  auto collection = BaseCollectionContainer::Collection();
  if (!collection) return;
  for (const auto& entry : collection->Entries()) {
    auto ad = entry->GetDetail<AdvertisementDetail>();
    if (!ad) continue;
    seen_ += Seen(*ad);
    clicked_ += ad->_clicked;
  }
}

// Compares the record before and after the change, so repeated callbacks do not count twice: a
// first click goes from false to true and adds 1, a second goes from true to true and adds 0. Code
// that changes the click flag or the time read by Seen outside this method would leave the counts
// wrong.
BaseAdContainer::Ad BaseAdContainer::ChangeLast(const std::function<void(const Ad&)>& change, bool store) {
  auto record = Last();
  bool seen = Seen(*record.ad);
  bool clicked = record.ad->_clicked;
  change(record);
  seen_ += static_cast<int>(Seen(*record.ad)) - static_cast<int>(seen);
  clicked_ += static_cast<int>(record.ad->_clicked) - static_cast<int>(clicked);
  if (store) SaveRecords({record.entry.get()});
  return record;
}

void BaseAdContainer::StartAndStop(TimeDetail& time) {
  StartIfNotStarted(time);
  time.Stop();
}

void BaseAdContainer::AdRequested(const std::string& adUnitID) {
  // Groups closing the old record and opening the new one, so that their writes are stored
  // together.
  Change([&] {
    auto previous = Last();
    // A record still in NotStarted, such as the one stored on the first start, is reused. Any
    // other state means it already belongs to an ad, so a new record is appended.
    if (previous.ad->_adState != AdState::NotStarted) {
      if (previous.time->IsRunning()) {
        previous.time->Stop();
        // A new request replaced an ad that was still under way.
        if (previous.ad->_adType != ml::AdType::Banner) previous.ad->_churned = true;
        SaveRecords({previous.entry.get()});
      }
      // The appended record becomes the last one, which is what makes the ChangeLast below write
      // to the new ad and not to the previous one.
      AppendRecord();
    }
    ChangeLast([&](const Ad& record) {
      record.time->Start();
      record.ad->_adUnitID = adUnitID;
      record.ad->_requestedAt = Now();
      record.ad->_adState = AdState::Requested;
    });
  });
}

void BaseAdContainer::AdLoaded() {
  ChangeLast([](const Ad& record) {
    record.ad->_loadSuccessAt = Now();
    record.ad->_adState = AdState::LoadingSuccessful;
    StartIfNotStarted(*record.time);
  });
}

void BaseAdContainer::AdTriggered(const std::string& context) {
  ChangeLast([&](const Ad& record) {
    record.ad->_adState = AdState::Triggered;
    record.ad->_triggeredAt = Now();
    record.ad->_context = context;
    StartIfNotStarted(*record.time);
  });
}

void BaseAdContainer::AdClicked() {
  ChangeLast([](const Ad& record) { record.ad->_clicked = true; });
}

void BaseAdContainer::AdFailed() {
  ChangeLast([](const Ad& record) {
    // Depends on the order of the AdState values: moving a state across Requested changes which
    // kind of failure is recorded.
    if (record.ad->_adState > AdState::Requested) {
      record.ad->_dismissedAt = Now();
      record.ad->_adState = AdState::FailedToWatched;
    } else {
      record.ad->_loadFailAt = Now();
      record.ad->_adState = AdState::LoadingFailed;
    }
    StartAndStop(*record.time);
  });
}

void BaseAdContainer::AdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                                   int priority) {
  // The counts change here at once; only the saving is put off.
  auto record = ChangeLast([&](const Ad& last) { Impress(last, adNetwork, placementId, revenue, priority); }, false);
  // The callback may arrive on any thread; the record is stored from the main thread.
  std::weak_ptr<BaseCollectionContainer> container = weak_from_this();
  // The entry is captured because a new request may have appended another record by the time this
  // runs, and Last would then find the wrong one. The weak pointer does not prolong the
  // container's life; if it is gone, the save is skipped.
  platform::DereRazuredu::RunFromMainThread([container, entry = record.entry] {
    if (auto self = std::static_pointer_cast<BaseAdContainer>(container.lock())) self->SaveRecords({entry.get()});
  });
}

// Leaves the timeline running: a video ad goes on until it is dismissed, fails or expires, while
// the banner container stops it itself.
void BaseAdContainer::Impress(const Ad& record, const std::string& adNetwork, const std::string& placementId,
                              double revenue, int priority) {
  record.ad->_adState = AdState::Impression;
  record.ad->_networkName = adNetwork;
  record.ad->_impressionAt = Now();
  record.ad->_placementID = placementId;
  record.ad->_price = static_cast<float>(revenue);
  record.ad->_priority = priority;
  StartIfNotStarted(*record.time);
}

// --- interstitial and rewarded

void BaseVideoAdContainer::AdExpired() {
  ChangeLast([](const Ad& record) {
    record.ad->_expiredAt = Now();
    record.ad->_adState = AdState::Expired;
    StartAndStop(*record.time);
  });
}

void BaseVideoAdContainer::AdDismissed() {
  ChangeLast([](const Ad& record) {
    record.ad->_dismissedAt = Now();
    record.ad->_adState = AdState::Dismissed;
    StartAndStop(*record.time);
  });
}

// Touches neither state nor timeline, so the reward may come before or after the dismissal.
void RewardedAdContainer::AdRewarded() {
  ChangeLast([](const Ad& record) { record.ad->_rewarded = true; });
}

// --- banners

void BannerAdContainer::AdRequested(const std::string& adUnitID, bool autoRefresh) {
  // Must run first, since it may append a record; Last below then finds the record of this
  // request.
  BaseAdContainer::AdRequested(adUnitID);
  engine::Log::Info(fmt::format("[ML] AdRequested, autoRefresh: {}", engine::invariant::ToString(autoRefresh)));
  Last().ad->_autoRefresh = autoRefresh;
}

void BannerAdContainer::AdFailed() {
  Change([this] {
    auto record = ChangeLast([](const Ad& last) {
      last.ad->_loadFailAt = Now();
      last.ad->_adState = AdState::LoadingFailed;
      StartAndStop(*last.time);
    });
    // Takes the closed record as returned by ChangeLast, because after the follow-up the last
    // record may already be the new one.
    FollowUp(record, "AdFailed");
    // ChangeLast stored the list before the follow-up could append to it, so the list is stored
    // again to include the new record.
    Save();
  });
}

void BannerAdContainer::AdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                                     int priority) {
  Change([&] {
    auto record = ChangeLast([&](const Ad& last) {
      Impress(last, adNetwork, placementId, revenue, priority);
      // No start check is needed, as Impress has already started the timeline.
      last.time->Stop();
    });
    FollowUp(record, "AdImpression");
    Save();
  });
}

void BannerAdContainer::FollowUp(const Ad& record, std::string_view callback) {
  if (!record.ad->_autoRefresh) {
    engine::Log::Info(fmt::format("[ML] {}, autoRefresh: false", callback));
    return;
  }
  engine::Log::Info(fmt::format("[ML] {}, autoRefresh: true, Starting new banner entry.", callback));
  AutoStartBannerEntry(record.entry);
}

// The new record is already in Requested with its timeline started. An explicit request that
// follows therefore does not reuse it but appends another; as a banner, the replaced record is not
// marked as churned.
void BannerAdContainer::AutoStartBannerEntry(const std::shared_ptr<CollectionEntry>& lastEntry) {
  auto previous = lastEntry ? lastEntry->GetDetail<AdvertisementDetail>() : nullptr;
  auto entry = CreateEntry();
  auto ad = entry->GetDetail<AdvertisementDetail>();
  ad->_adState = AdState::Requested;
  ad->_adType = ml::AdType::Banner;
  ad->_adUnitID = previous ? previous->_adUnitID : std::string();
  ad->_churned = false;
  ad->_clicked = false;
  ad->_context.clear();
  ad->_requestedAt = Now();
  entry->GetDetail<TimeDetail>()->Start();
  AppendRecord(entry);
}

}  // namespace plix::ml
