#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/json.h"

namespace plix::data {

// What the SDK learnt, per ad type, from the last ad requests and impressions: start priority, last
// network, approximate last price, impressions this session and whether the last load succeeded;
// and the click-through rates derived from the player-model ad records. Every setter logs and queues
// a save of the whole record on the main thread. For a value outside the three ad types the setters
// do nothing and the getters answer fixed defaults, without log lines.
class AdvertisementData {
 public:
  static constexpr std::string_view storageKey = "advertisement_data";
  static constexpr std::array<float, 8> CtrSteps{0.0f, 0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};

  enum class AdType { RewardedAd, InterstitialAd, BannerAd };

  AdvertisementData() = default;
  AdvertisementData(int rewardedPriority, int interstitialPriority, int bannerPriority);

  // Writes the default record (every priority and price -1, no networks, no impressions, every last
  // request successful) under the key.
  static void StoreDefaultData();

  void SetLastAdRequestStatus(AdType type, bool status);
  bool GetLastAdRequestStatus(AdType type) const;
  // Stores the price per thousand impressions, quantised: steps of 5 whole units for rewarded and
  // interstitial ads, steps of 25 hundredths for banners; -1 for a price of zero or not a number.
  void SetLastApproxPrice(AdType type, double price);
  int GetLastApproxPrice(AdType type) const;
  bool HasLastApproxPrice(AdType type) const { return GetLastApproxPrice(type) != -1; }
  void SetLastNetwork(AdType type, const std::string& networkName);
  std::string GetLastNetwork(AdType type) const;
  bool HasLastNetwork(AdType type) const { return !GetLastNetwork(type).empty(); }
  void SetAdImpressionCount(AdType type, int count);
  int GetAdImpressionCount(AdType type) const;
  void IncrementAdImpressionCount(AdType type) { SetAdImpressionCount(type, GetAdImpressionCount(type) + 1); }
  // Without a value it only logs.
  void SetPriority(AdType type, std::optional<int> priority);
  int GetPriorty(AdType type) const;
  bool HasPriority(AdType type) const { return GetPriorty(type) > 0; }
  bool HasCTR(AdType type) const;
  // The step of the click-through-rate table just below the clicked-to-seen ratio.
  float GetCTR(AdType type) const;

  // Counts over the player-model ad records, computed on every read.
  int InterstitialSeen() const;
  int RewardedSeen() const;
  int BannerSeen() const;
  int InterstitialClicked() const;
  int RewardedClicked() const;
  int BannerClicked() const;

  int rewardedPriority = 0;
  int interstitialPriority = 0;
  int bannerPriority = 0;
  std::string lastRewardedNetwork;
  std::string lastInterstitialNetwork;
  std::string lastBannerNetwork;
  int lastRewardedPrice = 0;
  int lastInterstitialPrice = 0;
  int lastBannerPrice = 0;
  int rewardedImpressionCount = 0;
  int interstitialImpressionCount = 0;
  int bannerImpressionCount = 0;
  bool lastRewardedRequestStatus = false;
  bool lastInterstitialRequestStatus = false;
  bool lastBannerRequestStatus = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using T = AdvertisementData;
    return std::make_tuple(
        Field("rewardedPriority", &T::rewardedPriority), Field("interstitialPriority", &T::interstitialPriority),
        Field("bannerPriority", &T::bannerPriority), Field("lastRewardedNetwork", &T::lastRewardedNetwork),
        Field("lastInterstitialNetwork", &T::lastInterstitialNetwork),
        Field("lastBannerNetwork", &T::lastBannerNetwork), Field("lastRewardedPrice", &T::lastRewardedPrice),
        Field("lastInterstitialPrice", &T::lastInterstitialPrice), Field("lastBannerPrice", &T::lastBannerPrice),
        Field("rewardedImpressionCount", &T::rewardedImpressionCount),
        Field("interstitialImpressionCount", &T::interstitialImpressionCount),
        Field("bannerImpressionCount", &T::bannerImpressionCount),
        Field("lastRewardedRequestStatus", &T::lastRewardedRequestStatus),
        Field("lastInterstitialRequestStatus", &T::lastInterstitialRequestStatus),
        Field("lastBannerRequestStatus", &T::lastBannerRequestStatus));
  }

 private:
  int SeenCount(AdType type) const;
  int ClickedCount(AdType type) const;
};

}  // namespace plix::data

template <>
struct engine::EnumNames<plix::data::AdvertisementData::AdType> {
  static constexpr std::array<std::string_view, 3> names{"RewardedAd", "InterstitialAd", "BannerAd"};
};
