#include "sdk/data/advertisement_data.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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
  int AdvertisementData::*priority;
  std::string AdvertisementData::*network;
  int AdvertisementData::*price;
  int AdvertisementData::*impressionCount;
  bool AdvertisementData::*requestStatus;
  PlayerModelContainer container;
};

const TypeFields* FieldsOf(AdType type) {
  using D = AdvertisementData;
  static const TypeFields rewarded{&D::rewardedPriority,        &D::lastRewardedNetwork,       &D::lastRewardedPrice,
                                   &D::rewardedImpressionCount, &D::lastRewardedRequestStatus, PlayerModelContainer::RewardedAd};
  static const TypeFields interstitial{&D::interstitialPriority,        &D::lastInterstitialNetwork,
                                       &D::lastInterstitialPrice,       &D::interstitialImpressionCount,
                                       &D::lastInterstitialRequestStatus, PlayerModelContainer::InterstitialAd};
  static const TypeFields banner{&D::bannerPriority,        &D::lastBannerNetwork,       &D::lastBannerPrice,
                                 &D::bannerImpressionCount, &D::lastBannerRequestStatus, PlayerModelContainer::BannerAd};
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
  static const std::function<void()> save = [] {
    auto dataManager = HubDataManager();
    auto adData = dataManager ? dataManager->GetAdData() : nullptr;
    if (!adData) return;
    adData->SaveData();
    adData->RequestData();
  };
  platform::DereRazuredu::RunFromMainThread(save);
}

double RoundHalfToEven(double value) {
  double rounded = std::round(value);
  if (std::fabs(rounded - value) == 0.5) rounded = 2.0 * std::round(value / 2.0);
  return rounded;
}

int QuantisedPrice(AdType type, double price) {
  if (std::isnan(price) || std::fabs(price) < std::numeric_limits<double>::denorm_min()) return -1;
  bool banner = type == AdType::BannerAd;
  double scale = banner ? 4000 : 200;
  int step = banner ? 25 : 5;
  // Prices too large for an int keep the largest step that fits.
  double steps = std::min(std::max(0.0, RoundHalfToEven(price * scale)),
                          std::floor(static_cast<double>(std::numeric_limits<int>::max()) / step));
  return static_cast<int>(steps) * step;
}

}  // namespace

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
  auto* fields = FieldsOf(type);
  if (!fields) return;
  this->*fields->requestStatus = status;
  Info("Last Request Status SET", type, ToString(status));
  QueueSave();
}

bool AdvertisementData::GetLastAdRequestStatus(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return true;
  bool status = this->*fields->requestStatus;
  Info("Last Request Status GET", type, ToString(status));
  return status;
}

void AdvertisementData::SetLastApproxPrice(AdType type, double price) {
  auto* fields = FieldsOf(type);
  if (!fields) return;
  this->*fields->price = QuantisedPrice(type, price);
  Info("Approx Price SET", type, ToString(this->*fields->price));
  QueueSave();
}

int AdvertisementData::GetLastApproxPrice(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return 0;
  int price = this->*fields->price;
  Info("Approx Price GET", type, ToString(price));
  return price;
}

void AdvertisementData::SetLastNetwork(AdType type, const std::string& networkName) {
  auto* fields = FieldsOf(type);
  if (!fields) return;
  this->*fields->network = networkName;
  Info("Network name SET", type, networkName);
  QueueSave();
}

std::string AdvertisementData::GetLastNetwork(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return {};
  const std::string& network = this->*fields->network;
  Info("Network Name GET", type, network);
  return network;
}

void AdvertisementData::SetAdImpressionCount(AdType type, int count) {
  auto* fields = FieldsOf(type);
  if (!fields) return;
  this->*fields->impressionCount = count;
  Info("Impression Count SET", type, ToString(count));
  QueueSave();
}

int AdvertisementData::GetAdImpressionCount(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return 0;
  int count = this->*fields->impressionCount;
  Info("Impression Count GET", type, ToString(count));
  return count;
}

void AdvertisementData::SetPriority(AdType type, std::optional<int> priority) {
  if (!priority) {
    engine::Log::Info("[AD_DATA] Start Prio SET:" + engine::EnumName(type) + ": has no value");
    return;
  }
  auto* fields = FieldsOf(type);
  if (!fields) return;
  this->*fields->priority = *priority;
  Info("Start Prio SET", type, ToString(*priority));
  QueueSave();
}

int AdvertisementData::GetPriorty(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return -1;
  int priority = this->*fields->priority;
  Info("Start Prio GET", type, ToString(priority));
  return priority;
}

int AdvertisementData::SeenCount(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return 0;
  auto records = PlayerModelRecords::Records(fields->container);
  return static_cast<int>(std::count_if(records.begin(), records.end(), [type](const PlayerModelRecord& record) {
    if (!record.advertisement) return false;
    auto seenAt = type == AdType::BannerAd ? record.advertisement->loadSuccessAt : record.advertisement->triggeredAt;
    return seenAt > 0;
  }));
}

int AdvertisementData::ClickedCount(AdType type) const {
  auto* fields = FieldsOf(type);
  if (!fields) return 0;
  auto records = PlayerModelRecords::Records(fields->container);
  return static_cast<int>(std::count_if(records.begin(), records.end(), [](const PlayerModelRecord& record) {
    return record.advertisement && record.advertisement->clicked;
  }));
}

int AdvertisementData::InterstitialSeen() const { return SeenCount(AdType::InterstitialAd); }
int AdvertisementData::RewardedSeen() const { return SeenCount(AdType::RewardedAd); }
int AdvertisementData::BannerSeen() const { return SeenCount(AdType::BannerAd); }
int AdvertisementData::InterstitialClicked() const { return ClickedCount(AdType::InterstitialAd); }
int AdvertisementData::RewardedClicked() const { return ClickedCount(AdType::RewardedAd); }
int AdvertisementData::BannerClicked() const { return ClickedCount(AdType::BannerAd); }

bool AdvertisementData::HasCTR(AdType type) const { return SeenCount(type) > 0; }

float AdvertisementData::GetCTR(AdType type) const {
  int seen = SeenCount(type);
  if (seen == 0) return 0;
  float ratio = static_cast<float>(ClickedCount(type)) / static_cast<float>(seen);
  for (std::size_t i = 1; i < CtrSteps.size(); ++i) {
    if (ratio < CtrSteps[i]) return CtrSteps[i - 1];
  }
  return CtrSteps.back();
}

}  // namespace plix::data
