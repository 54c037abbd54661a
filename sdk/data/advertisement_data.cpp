/*
 * Keeps the last known ad values per ad type and derives click-through rates from the player-model
 * records. The public setters and getters pass a TypeFields slot to Store or Read, which use
 * FieldsOf to find the member for the ad type, so the choice of type is made in one place. Store
 * changes this object at once, but the save runs later and works on the record that the data
 * module holds by then. The seen and clicked counts are not stored here.
 */
#include "sdk/data/advertisement_data.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_model_records.h"
#include "sdk/data/record_services.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::data {
namespace {

using AdType = AdvertisementData::AdType;
using engine::invariant::ToString;

// The members that hold one ad type's values.
struct TypeFields {
  // These are pointers to members, not to values, so one static table serves every
  // AdvertisementData object.
  int AdvertisementData::*priority;
  std::string AdvertisementData::*network;
  int AdvertisementData::*price;
  int AdvertisementData::*impressionCount;
  bool AdvertisementData::*requestStatus;
  PlayerModelContainer container;
};

// Returns null for a value outside the three ad types, which an enum can hold after a cast;
// callers must check before using the result.
const TypeFields* FieldsOf(AdType type) {
  using D = AdvertisementData;
  static const TypeFields rewarded{&D::rewardedPriority,          &D::lastRewardedNetwork,
                                   &D::lastRewardedPrice,         &D::rewardedImpressionCount,
                                   &D::lastRewardedRequestStatus, PlayerModelContainer::RewardedAd};
  static const TypeFields interstitial{&D::interstitialPriority,          &D::lastInterstitialNetwork,
                                       &D::lastInterstitialPrice,         &D::interstitialImpressionCount,
                                       &D::lastInterstitialRequestStatus, PlayerModelContainer::InterstitialAd};
  static const TypeFields banner{&D::bannerPriority,          &D::lastBannerNetwork,
                                 &D::lastBannerPrice,         &D::bannerImpressionCount,
                                 &D::lastBannerRequestStatus, PlayerModelContainer::BannerAd};
  switch (type) {
    case AdType::RewardedAd: return &rewarded;
    case AdType::InterstitialAd: return &interstitial;
    case AdType::BannerAd: return &banner;
  }
  return nullptr;
}

void Info(std::string_view what, AdType type, std::string_view value) {
  engine::Log::Info(fmt::format("[AD_DATA] {}:{}:{}", what, engine::EnumName(type), value));
}

// In a later frame, stores the data module's current advertisement record and republishes it.
void QueueSave() {
  // The callback captures no record and asks the hub when it runs, so it stays valid if the
  // setter's object is gone or its holder has been replaced. Without a data module or a loaded
  // record it does nothing.
  static const std::function<void()> save = [] {
    auto dataManager = HubDataManager();
    auto adData = dataManager ? dataManager->GetAdData() : nullptr;
    if (!adData) return;
    adData->SaveData();
    adData->RequestData();
  };
  platform::DereRazuredu::RunFromMainThread(save);
}

// The member of `TypeFields` that names one value's member for an ad type.
template <class V>
using Slot = V AdvertisementData::*TypeFields::*;

template <class V>
std::string Shown(const V& value) {
  if constexpr (std::is_same_v<V, std::string>) {
    return value;
  } else {
    return std::string(ToString(value));
  }
}

// Stores the value in the ad type's member, logs what was stored and queues the save.
template <class V>
void Store(AdvertisementData& data, AdType type, Slot<V> slot, V value, std::string_view what) {
  auto* fields = FieldsOf(type);
  if (!fields) return;
  // Two steps: slot picks the pointer for the wanted value from the table row, and that pointer
  // then picks the member of data. For BannerAd and &TypeFields::price this ends at
  // lastBannerPrice.
  V& member = data.*(fields->*slot);
  member = std::move(value);
  // Logs the member, not the parameter, because a string value has just been moved from.
  Info(what, type, Shown(member));
  QueueSave();
}

// The ad type's member, logged; `fallback`, without a line, outside the three ad types.
template <class V>
V Read(const AdvertisementData& data, AdType type, Slot<V> slot, V fallback, std::string_view what) {
  auto* fields = FieldsOf(type);
  if (!fields) return fallback;
  const V& value = data.*(fields->*slot);
  Info(what, type, Shown(value));
  return value;
}

// Sends ties to the even neighbour, where std::round goes away from zero. For 2.5, std::round
// gives 3 at a distance of exactly 0.5, so the result becomes 2 * round(1.25) = 2; 3.5 gives 2 *
// round(1.75) = 4.
double RoundHalfToEven(double value) {
  double rounded = std::round(value);
  if (std::fabs(rounded - value) == 0.5) rounded = 2.0 * std::round(value / 2.0);
  return rounded;
}

// Scale and step together turn a price per impression into a price per thousand. A rewarded price
// of 0.012 gives 2.4, rounded to 2 steps of 5, so 10; a banner price of 0.0004 gives 1.6, rounded
// to 2 steps of 25, so 50. Negative prices, and positive ones under half a step, become 0 and not
// -1, so they still count as a known price.
int QuantisedPrice(AdType type, double price) {
  // No nonzero double is smaller in magnitude than denorm_min, so the second test matches zero
  // only.
  if (std::isnan(price) || std::fabs(price) < std::numeric_limits<double>::denorm_min()) return -1;
  bool banner = type == AdType::BannerAd;
  double scale = banner ? 4000 : 200;
  int step = banner ? 25 : 5;
  // Prices too large for an int keep the largest step that fits.
  double steps = std::min(std::max(0.0, RoundHalfToEven(price * scale)),
                          std::floor(static_cast<double>(std::numeric_limits<int>::max()) / step));
  // The cap is taken in steps, not in the final price, so the product cannot overflow: with a step
  // of 5 at most 429496729 * 5 = 2147483645. An infinite price ends there too.
  return static_cast<int>(steps) * step;
}

}  // namespace

// Unlike the default constructor, which leaves prices at 0 and statuses false, this one sets
// prices to -1, so HasLastApproxPrice answers false until a price is stored.
AdvertisementData::AdvertisementData(int rewardedPriority, int interstitialPriority, int bannerPriority)
    : rewardedPriority(rewardedPriority),
      interstitialPriority(interstitialPriority),
      bannerPriority(bannerPriority),
      lastRewardedPrice(-1),
      lastInterstitialPrice(-1),
      lastBannerPrice(-1),
      lastRewardedRequestStatus(true),
      lastInterstitialRequestStatus(true),
      lastBannerRequestStatus(true) {}

void AdvertisementData::StoreDefaultData() { StoreRecord(storageKey, AdvertisementData(-1, -1, -1)); }

void AdvertisementData::SetLastAdRequestStatus(AdType type, bool status) {
  Store(*this, type, &TypeFields::requestStatus, status, "Last Request Status SET");
}

bool AdvertisementData::GetLastAdRequestStatus(AdType type) const {
  return Read(*this, type, &TypeFields::requestStatus, true, "Last Request Status GET");
}

void AdvertisementData::SetLastApproxPrice(AdType type, double price) {
  Store(*this, type, &TypeFields::price, QuantisedPrice(type, price), "Approx Price SET");
}

int AdvertisementData::GetLastApproxPrice(AdType type) const {
  return Read(*this, type, &TypeFields::price, 0, "Approx Price GET");
}

void AdvertisementData::SetLastNetwork(AdType type, const std::string& networkName) {
  Store(*this, type, &TypeFields::network, networkName, "Network name SET");
}

std::string AdvertisementData::GetLastNetwork(AdType type) const {
  return Read(*this, type, &TypeFields::network, {}, "Network Name GET");
}

void AdvertisementData::SetAdImpressionCount(AdType type, int count) {
  Store(*this, type, &TypeFields::impressionCount, count, "Impression Count SET");
}

int AdvertisementData::GetAdImpressionCount(AdType type) const {
  return Read(*this, type, &TypeFields::impressionCount, 0, "Impression Count GET");
}

void AdvertisementData::SetPriority(AdType type, std::optional<int> priority) {
  if (!priority) {
    engine::Log::Info("[AD_DATA] Start Prio SET:" + engine::EnumName(type) + ": has no value");
    return;
  }
  Store(*this, type, &TypeFields::priority, *priority, "Start Prio SET");
}

int AdvertisementData::GetPriorty(AdType type) const {
  return Read(*this, type, &TypeFields::priority, -1, "Start Prio GET");
}

// Asks the player-model records on each call; an ad type without a table row counts as 0.
int AdvertisementData::SeenCount(AdType type) const {
  auto* fields = FieldsOf(type);
  return fields ? PlayerModelRecords::Get()->SeenCount(fields->container) : 0;
}

int AdvertisementData::ClickedCount(AdType type) const {
  auto* fields = FieldsOf(type);
  return fields ? PlayerModelRecords::Get()->ClickedCount(fields->container) : 0;
}

int AdvertisementData::InterstitialSeen() const { return SeenCount(AdType::InterstitialAd); }
int AdvertisementData::RewardedSeen() const { return SeenCount(AdType::RewardedAd); }
int AdvertisementData::BannerSeen() const { return SeenCount(AdType::BannerAd); }
int AdvertisementData::InterstitialClicked() const { return ClickedCount(AdType::InterstitialAd); }
int AdvertisementData::RewardedClicked() const { return ClickedCount(AdType::RewardedAd); }
int AdvertisementData::BannerClicked() const { return ClickedCount(AdType::BannerAd); }

bool AdvertisementData::HasCTR(AdType type) const { return SeenCount(type) > 0; }

// Rounds the ratio down to a step, which relies on CtrSteps being in ascending order. With 7
// clicks on 100 seen ads, 0.07 is first below 0.1, so the result is 0.05; a ratio equal to a step
// yields that step.
float AdvertisementData::GetCTR(AdType type) const {
  int seen = SeenCount(type);
  // Avoids dividing by zero; the answer equals the lowest step, so HasCTR is needed to tell the
  // two apart.
  if (seen == 0) return 0;
  float ratio = static_cast<float>(ClickedCount(type)) / static_cast<float>(seen);
  for (std::size_t i = 1; i < CtrSteps.size(); ++i) {
    if (ratio < CtrSteps[i]) return CtrSteps[i - 1];
  }
  // Reached from a ratio of 0.5 upwards, including more clicks than seen ads.
  return CtrSteps.back();
}

}  // namespace plix::data
