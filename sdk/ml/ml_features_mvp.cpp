/*
 * Computes the player's features afresh on each call from the level, session and ad records. Small
 * helpers fetch a container's records through the hub and pick out the detail a feature needs; the
 * public methods count, add or divide what they find. GetFeatureValue maps a key to its method.
 * The features for the first hour and days all go through LevelEntriesWithinTimeFrame, which
 * measures from the installation time. Where a container or detail is absent, the records count as
 * none and the divisions are guarded, so callers get a number in place of an error.
 */
#include "sdk/ml/ml_features_mvp.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "engine/saturating.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/events/integration_events.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/session_container.h"
#include "sdk/platform/backend_client.h"

namespace plix::ml {
namespace {

using Key = HardcodedFeatureKeys;
using Records = MLFeaturesMVP::Records;

// 86400000; twice that, the longest window used here, still fits in 32 bits.
constexpr std::int32_t kDayMilliseconds = 24 * MLFeaturesMVP::MILLISECONDS_IN_ONE_HOUR;
// A left ad counts as returned when a session was active in the ten minutes from two seconds after it
// was asked to show.
constexpr std::int64_t kReturnDelay = 2000;
constexpr int kReturnWindow = 600000;

// The records of one of the module's containers; none without a module or container.
class Held {
 public:
  // Sharing ownership of the collection keeps the reference from records() usable for as long as
  // this object lives, so callers keep it in a local or use it within one expression.
  template <class Container>
  explicit Held(std::shared_ptr<Container> container) {
    if (container) collection_ = container->Collection();
  }
  const Records& records() const {
    // A static empty list, because the method returns a reference and needs something lasting to
    // refer to.
    static const Records none;
    return collection_ ? collection_->Entries() : none;
  }

 private:
  std::shared_ptr<MLDataCollection> collection_;
};

std::shared_ptr<core::IMachineLearningManager> Module() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->MLManager() : nullptr;
}

Held Levels() {
  auto module = Module();
  return Held(module ? module->LevelCollectionContainer() : nullptr);
}
Held Sessions() {
  auto module = Module();
  return Held(module ? module->SessionCollectionContainer() : nullptr);
}
Held Banners() {
  auto module = Module();
  return Held(module ? module->BannerAdCollectionContainer() : nullptr);
}
Held Interstitials() {
  auto module = Module();
  return Held(module ? module->InterstitialAdCollectionContainer() : nullptr);
}
Held Rewarded() {
  auto module = Module();
  return Held(module ? module->RewardedAdCollectionContainer() : nullptr);
}

// Empty when the record has no level detail, which is different from NotStarted: such a record
// matches no state at all.
std::optional<LevelState> StateOf(const CollectionEntry& entry) {
  auto level = entry.GetDetail<LevelDetail>();
  if (!level) return std::nullopt;
  return level->_levelState;
}

// Counts records, not levels: a level failed three times adds three to Failed.
int CountLevels(LevelState state) {
  auto held = Levels();
  return static_cast<int>(std::count_if(held.records().begin(), held.records().end(),
                                        [state](const auto& entry) { return StateOf(*entry) == state; }));
}

// Null when the record lacks the detail. The pointer doesn't own it, so it must not be kept beyond
// the use of the entry.
const TimeDetail* TimeOf(const CollectionEntry& entry) { return entry.GetDetail<TimeDetail>().get(); }
const AdvertisementDetail* AdOf(const CollectionEntry& entry) { return entry.GetDetail<AdvertisementDetail>().get(); }

int CountTriggered(const Held& held) {
  return static_cast<int>(std::count_if(held.records().begin(), held.records().end(), [](const auto& entry) {
    auto* ad = AdOf(*entry);
    // Unset is -1, and the comparison with 0 leaves out a stored 0 as well.
    return ad && ad->_triggeredAt > 0;
  }));
}

// Each entry returned is sure to have an advertisement detail, which Returned relies on. An ad
// triggered at 5000 with _dismissedAt at -1 is in the list; once _dismissedAt is 9000 it isn't.
Records LeftAds(const Held& held) {
  Records left;
  for (const auto& entry : held.records()) {
    auto* ad = AdOf(*entry);
    if (ad && ad->_triggeredAt > 0 && ad->_dismissedAt <= 0) left.push_back(entry);
  }
  return left;
}

// How many of the left ads were followed by an active session.
int Returned(const Records& left) {
  if (left.empty()) return 0;
  auto sessions = Sessions();
  int returned = 0;
  for (const auto& entry : left) {
    // An ad triggered at 10000 gives a window that starts at 12000 and is 600000 long. The sum
    // saturates, so a very late stored time can't wrap round to a negative one.
    auto from = engine::SaturatingAdd(AdOf(*entry)->_triggeredAt, kReturnDelay);
    bool back = std::any_of(sessions.records().begin(), sessions.records().end(), [from](const auto& session) {
      auto* time = TimeOf(*session);
      return time && time->ActiveIn(from, kReturnWindow);
    });
    // An ad counts once however many sessions fall in its window, so the result never exceeds the
    // number of left ads.
    if (back) ++returned;
  }
  return returned;
}

// With nothing to divide by the answer is 0, not NaN or infinity.
float Ratio(float part, float whole) { return whole == 0 ? 0.0f : part / whole; }

std::int64_t DeviceNow() { return engine::Clock::UtcNowUnixMilliseconds(); }

}  // namespace

// The switch has no default label, so compilers can warn about a key without a case. Counts above
// 16777216 may be rounded as they become float.
float MLFeaturesMVP::GetFeatureValue(HardcodedFeatureKeys featureKey) {
  switch (featureKey) {
    case Key::ScoreUpto: return ScoreUpto();
    case Key::LevelsAttemptedUpto: return static_cast<float>(LevelsAttemptedUpto());
    case Key::LevelsFailedUpto: return static_cast<float>(LevelsFailedUpto());
    case Key::LevelsCompletedUpto: return static_cast<float>(LevelsCompletedUpto());
    case Key::LevelsUnknownUpto: return static_cast<float>(LevelsUnknownUpto());
    case Key::LevelsChurnedUpto: return static_cast<float>(LevelsChurnedUpto());
    case Key::LevelsReachedUpto: return static_cast<float>(LevelsReachedUpto());
    case Key::InterstitialCountUpto: return static_cast<float>(InterstitialCountUpto());
    case Key::RewardedCountUpto: return static_cast<float>(RewardedCountUpto());
    case Key::LevelTimeDifferenceUpto: return LevelTimeDifferenceUpto();
    case Key::LevelDurationUpto: return LevelDurationUpto();
    case Key::AvgLevelDurationUpto: return AvgLevelDurationUpto();
    case Key::AvgDailyLevelsUpto: return AvgDailyLevelsUpto();
    case Key::H1_Playtime: return H1_Playtime();
    case Key::H1_24_Playtime: return H1_24_Playtime();
    case Key::D1_Playtime: return D1_Playtime();
    case Key::H1_GamePlays: return static_cast<float>(H1_GamePlays());
    case Key::H1_24_GamePlays: return static_cast<float>(H1_24_GamePlays());
    case Key::D1_GamePlays: return static_cast<float>(D1_GamePlays());
    case Key::H1_CompletedLevels: return static_cast<float>(H1_CompletedLevels());
    case Key::H1_24_CompletedLevels: return static_cast<float>(H1_24_CompletedLevels());
    case Key::D1_CompletedLevels: return static_cast<float>(D1_CompletedLevels());
    case Key::BannerRevenueUpto: return BannerRevenueUpto();
    case Key::InterstitialRevenueUpto: return InterstitialRevenueUpto();
    case Key::RewardedRevenueUpto: return RewardedRevenueUpto();
    case Key::IAPRevenueUpto: return IAPRevenueUpto();
    case Key::TotalRevenueUpto: return TotalRevenueUpto();
    case Key::PadChurnMin: return PadChurnMin();
    case Key::PadChurnMax: return PadChurnMax();
    case Key::PadChurnNoReturnMin: return PadChurnNoReturnMin();
    case Key::PadChurnNoReturnMax: return PadChurnNoReturnMax();
  }
  // Reached only by a value cast from a number that names no key.
  return 0;
}

// With a mean of 60000, an average of 45000 and a deviation of 10000 the score is 1.5; a mean of
// 100000 would give 5.5 and is cut to 3. The default configuration has deviation 0, so without a
// login answer the score is 0.
float MLFeaturesMVP::ScoreUpto() {
  auto configuration = MLConfiguration();
  if (configuration.stdDevLevelDuration == 0) return 0;
  float mean = LevelDurationUpto() / static_cast<float>(LevelsReachedUpto());
  float score = (mean - static_cast<float>(configuration.avgLevelDurationAllUsersPerLevel)) /
                static_cast<float>(configuration.stdDevLevelDuration);
  return std::clamp(score, -3.0f, 3.0f);
}

// Running and Unknown records count too, and repeated attempts at one level count separately;
// LevelsReachedUpto is the one that counts distinct levels.
int MLFeaturesMVP::LevelsAttemptedUpto() {
  auto held = Levels();
  return static_cast<int>(std::count_if(held.records().begin(), held.records().end(), [](const auto& entry) {
    auto state = StateOf(*entry);
    return state && *state != LevelState::NotStarted;
  }));
}

int MLFeaturesMVP::LevelsFailedUpto() { return CountLevels(LevelState::Failed); }
int MLFeaturesMVP::LevelsCompletedUpto() { return CountLevels(LevelState::Success); }
int MLFeaturesMVP::LevelsUnknownUpto() { return CountLevels(LevelState::Unknown); }
int MLFeaturesMVP::LevelsChurnedUpto() { return CountLevels(LevelState::Churned); }

// Running, Success, Failed and Churned all count as reached. Two records of level 7, one Failed
// and one Success, add a single 7 to the set.
int MLFeaturesMVP::LevelsReachedUpto() {
  std::set<std::int32_t> reached;
  auto held = Levels();
  for (const auto& entry : held.records()) {
    auto state = StateOf(*entry);
    auto identifier = entry->GetDetail<IdentifierDetail>();
    // Both details are needed: the state decides whether the record counts, the identifier which
    // level it is.
    if (!state || !identifier || *state == LevelState::NotStarted || *state == LevelState::Unknown) continue;
    // The level number is the identifier's low 32 bits.
    reached.insert(static_cast<std::int32_t>(identifier->_entryID));
  }
  // The floor of 1 lets the averages divide by this without a check of their own.
  return std::max(1, static_cast<int>(reached.size()));
}

int MLFeaturesMVP::InterstitialCountUpto() { return CountTriggered(Interstitials()); }
int MLFeaturesMVP::RewardedCountUpto() { return CountTriggered(Rewarded()); }

// Time played compared with what the completed levels would take at the general average. With
// 150000 played, 3 levels completed and an average of 40000 the result is 30000; below 0 means
// faster. The time of failed or churned attempts is in the first part but adds nothing to the
// second.
float MLFeaturesMVP::LevelTimeDifferenceUpto() {
  return LevelDurationUpto() - static_cast<float>(LevelsCompletedUpto()) *
                                   static_cast<float>(MLConfiguration().avgLevelDurationAllUsersPerLevel);
}

// Adds the active time of every level record, whatever its state; those without a time detail add
// nothing. Beyond 16777216, about 4.7 hours, a float can't hold every whole millisecond, so long
// totals are approximate.
float MLFeaturesMVP::LevelDurationUpto() {
  float sum = 0;
  auto held = Levels();
  for (const auto& entry : held.records()) {
    if (auto* time = TimeOf(*entry)) sum += static_cast<float>(time->GetActiveDuration());
  }
  return sum;
}

// The mean per distinct level, not per attempt: two attempts of 30000 at the same level give
// 60000.
float MLFeaturesMVP::AvgLevelDurationUpto() { return LevelDurationUpto() / static_cast<float>(LevelsReachedUpto()); }

float MLFeaturesMVP::AvgDailyLevelsUpto() {
  auto held = Sessions();
  // Takes the first session that has started, in the order of the records, and passes over earlier
  // ones that haven't.
  auto first = std::find_if(held.records().begin(), held.records().end(), [](const auto& entry) {
    auto* time = TimeOf(*entry);
    return time && time->IsStarted();
  });
  auto reached = static_cast<float>(LevelsReachedUpto());
  // With no started session there is no span to divide by, so half the levels reached stands in.
  if (first == held.records().end()) return reached * 0.5f;
  float elapsed = static_cast<float>(engine::SaturatingSub(DeviceNow(), TimeOf(**first)->_startedAt)) /
                  static_cast<float>(kDayMilliseconds);
  // Halves go to the even neighbour (the default rounding mode).
  float days = std::nearbyint(elapsed);
  // Ten levels over 2.5 days give 10 / 2 = 5. At least one day is assumed, which covers the first
  // half day, rounded to 0, and a device clock set back before the session's start.
  return reached / std::max(1.0f, days);
}

// A level belongs to the window it started in, with its whole duration: one started at minute 50
// and played for 30 minutes adds all 30. The sum can therefore pass an hour and is limited here;
// the longer windows below have no such limit.
float MLFeaturesMVP::H1_Playtime() {
  return std::clamp(PlaytimeWithin(0, MILLISECONDS_IN_ONE_HOUR), 0.0f, static_cast<float>(MILLISECONDS_IN_ONE_HOUR));
}
float MLFeaturesMVP::H1_24_Playtime() { return PlaytimeWithin(MILLISECONDS_IN_ONE_HOUR, kDayMilliseconds); }
float MLFeaturesMVP::D1_Playtime() { return PlaytimeWithin(kDayMilliseconds, 2 * kDayMilliseconds); }
// The windows adjoin without overlap because each excludes its end: a level started exactly
// 3600000 after installation is in H1_24 and not in H1.
int MLFeaturesMVP::H1_GamePlays() { return AttemptedLevelsWithin(0, MILLISECONDS_IN_ONE_HOUR); }
int MLFeaturesMVP::H1_24_GamePlays() { return AttemptedLevelsWithin(MILLISECONDS_IN_ONE_HOUR, kDayMilliseconds); }
int MLFeaturesMVP::D1_GamePlays() { return AttemptedLevelsWithin(kDayMilliseconds, 2 * kDayMilliseconds); }
int MLFeaturesMVP::H1_CompletedLevels() { return CompletedLevelsWithin(0, MILLISECONDS_IN_ONE_HOUR); }
int MLFeaturesMVP::H1_24_CompletedLevels() { return CompletedLevelsWithin(MILLISECONDS_IN_ONE_HOUR, kDayMilliseconds); }
int MLFeaturesMVP::D1_CompletedLevels() { return CompletedLevelsWithin(kDayMilliseconds, 2 * kDayMilliseconds); }

// The temporary holder lives until the whole expression ends, so the records remain valid during
// the call.
float MLFeaturesMVP::BannerRevenueUpto() { return RevenueUpto(Banners().records()); }
float MLFeaturesMVP::InterstitialRevenueUpto() { return RevenueUpto(Interstitials().records()); }
float MLFeaturesMVP::RewardedRevenueUpto() { return RevenueUpto(Rewarded().records()); }

// Comes from the tracking record and not from the ad records; 0 while any link from the hub to
// that record is absent.
float MLFeaturesMVP::IAPRevenueUpto() {
  auto* hub = core::PlixGameManager::Instance();
  auto data = hub ? hub->DataManager() : nullptr;
  auto tracking = data ? data->GetTracking() : nullptr;
  if (!tracking || !tracking->Data()) return 0;
  return static_cast<float>(tracking->Data()->IAPRevenue());
}

// Calling this is more than a read, also through GetFeatureValue, so it shouldn't be polled. The
// event is skipped without a hub or event manager, but the total is returned all the same.
float MLFeaturesMVP::TotalRevenueUpto() {
  float total = BannerRevenueUpto();
  total += InterstitialRevenueUpto();
  total += RewardedRevenueUpto();
  total += IAPRevenueUpto();
  auto* hub = core::PlixGameManager::Instance();
  if (auto events = hub ? hub->GameEventManager() : nullptr) {
    events->IntegrationEvents().NewTrackingEvent(
        "Total_Revenue_Changed",
        std::vector<events::CustomEventParameter>{{"RevenueUpTo", engine::invariant::ToString(total)}});
  }
  return total;
}

backend::kelto::MLConfig MLFeaturesMVP::MLConfiguration() {
  auto response = platform::BackendClient::LoginResponse();
  // An empty map is treated like no answer, since its first element couldn't be read. The
  // configuration is returned by value, so callers hold their own copy.
  if (response && response->mlConfig && !response->mlConfig->empty()) return response->mlConfig->begin()->second;
  return DefaultConfiguration();
}

backend::kelto::MLConfig MLFeaturesMVP::DefaultConfiguration() {
  backend::kelto::MLConfig configuration;
  backend::kelto::ModelConfig zero;
  // Thrift's setters also mark an optional field as present, which assigning to the member
  // wouldn't do.
  configuration.__set_Hardcore(zero);
  configuration.__set_HighValue(zero);
  configuration.__set_SerialChurner(zero);
  configuration.__set_AdTolerator(zero);
  configuration.__set_ChurnReduction(zero);
  configuration.__set_avgLevelDurationAll(0);
  configuration.__set_avgSumLevelTimesAll(0);
  configuration.__set_stdDevLevelDuration(0);
  return configuration;
}

// Pools both kinds before dividing, so the kind shown more often weighs more: 2 of 10
// interstitials and 1 of 5 rewarded ads give 3 / 15 = 0.2.
float MLFeaturesMVP::ProbabilityOfAdChurn() {
  auto left = InterstitialAdsUserExittedOn().size() + RewardedAdsUserExittedOn().size();
  return Ratio(static_cast<float>(left), static_cast<float>(InterstitialCountUpto() + RewardedCountUpto()));
}

float MLFeaturesMVP::ProbabilityOfInterstitialAdChurn() {
  return Ratio(static_cast<float>(InterstitialAdsUserExittedOn().size()), static_cast<float>(InterstitialCountUpto()));
}

float MLFeaturesMVP::ProbabilityOfRewardedAdChurn() {
  return Ratio(static_cast<float>(RewardedAdsUserExittedOn().size()), static_cast<float>(RewardedCountUpto()));
}

// With 4 ads left and 3 followed by a session the result is 1 - 3 / 4 = 0.25.
float MLFeaturesMVP::ProbabilityOfNotComingBackAfterAdChurn() {
  auto interstitials = InterstitialAdsUserExittedOn();
  auto rewarded = RewardedAdsUserExittedOn();
  auto left = static_cast<float>(interstitials.size() + rewarded.size());
  // Without this check, no left ads would mean 0 / 0; the answer 0 reads as nobody lost.
  if (left == 0) return 0;
  return 1 - static_cast<float>(Returned(interstitials) + Returned(rewarded)) / left;
}

float MLFeaturesMVP::ProbabilityOfNotComingBackAfterInterstitialAdChurn() {
  auto left = InterstitialAdsUserExittedOn();
  if (left.empty()) return 0;
  return 1 - static_cast<float>(Returned(left)) / static_cast<float>(left.size());
}

float MLFeaturesMVP::ProbabilityOfNotComingBackAfterRewardedAdChurn() {
  auto left = RewardedAdsUserExittedOn();
  if (left.empty()) return 0;
  return 1 - static_cast<float>(Returned(left)) / static_cast<float>(left.size());
}

// The lists share ownership of the entries, so they stay usable after the container's holder is
// gone.
Records MLFeaturesMVP::InterstitialAdsUserExittedOn() { return LeftAds(Interstitials()); }
Records MLFeaturesMVP::RewardedAdsUserExittedOn() { return LeftAds(Rewarded()); }

Records MLFeaturesMVP::LevelEntriesWithinTimeFrame(int from, int to) {
  // Read once for both ends: when it falls back to the device clock, two reads could differ and
  // change the window's length.
  auto installation = GetInstallationTime();
  auto start = engine::SaturatingAdd(installation, from);
  auto end = engine::SaturatingAdd(installation, to);
  Records within;
  auto held = Levels();
  for (const auto& entry : held.records()) {
    auto* time = TimeOf(*entry);
    // For an installation at 1000000 and the first hour, this keeps starts from 1000000 up to
    // 4599999. The IsStarted test comes first so that an unset start is never compared.
    if (time && time->IsStarted() && time->_startedAt >= start && time->_startedAt < end) within.push_back(entry);
  }
  return within;
}

float MLFeaturesMVP::PlaytimeWithin(int from, int to) {
  float sum = 0;
  for (const auto& entry : LevelEntriesWithinTimeFrame(from, to)) {
    // No null check is needed, as the time frame only returns entries with a time detail.
    sum += static_cast<float>(TimeOf(*entry)->GetActiveDuration());
  }
  return sum;
}

int MLFeaturesMVP::AttemptedLevelsWithin(int from, int to) {
  return static_cast<int>(LevelEntriesWithinTimeFrame(from, to).size());
}

// The window applies to the start, not the completion: a level begun in the first hour and
// completed later still counts for that hour.
int MLFeaturesMVP::CompletedLevelsWithin(int from, int to) {
  auto within = LevelEntriesWithinTimeFrame(from, to);
  return static_cast<int>(std::count_if(within.begin(), within.end(),
                                        [](const auto& entry) { return StateOf(*entry) == LevelState::Success; }));
}

// Prices are added whether or not the ad was shown; this method looks at no state or time.
float MLFeaturesMVP::RevenueUpto(const Records& records) {
  float sum = 0;
  for (const auto& entry : records) {
    if (auto* ad = AdOf(*entry)) sum += ad->_price;
  }
  return sum;
}

std::int64_t MLFeaturesMVP::GetInstallationTime() {
  auto held = Sessions();
  if (!held.records().empty()) {
    // Only the front record is asked. If it has no start, later sessions aren't tried and the
    // result moves on with the clock from call to call.
    if (auto* time = TimeOf(*held.records().front()); time && time->IsStarted()) return time->_startedAt;
  }
  return DeviceNow();
}

}  // namespace plix::ml
