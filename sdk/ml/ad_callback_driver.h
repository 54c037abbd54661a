/*
 * Declares the link between the ad module's callbacks and the three ad containers, with the
 * handlers grouped by ad kind and each kind having its own container. The containers find the ad
 * by position, not by ID: an update goes into the last record. Callbacks therefore have to arrive
 * in the order of the ad's life, the request first, or their times and states land in the wrong
 * record.
 */
#pragma once

#include <memory>
#include <string>

#include "sdk/ml/ad_containers.h"

namespace plix::ml {

// What the ad module's callbacks do to the ad records: one handler per callback the records follow,
// taking that callback's arguments, for the module to subscribe. Arguments a record does not keep are
// not used.
class AdCallbackDriver {
 public:
  // Ownership is shared, so the containers live at least as long as the driver. Pass the same
  // instances that the readers of the counts hold; records changed in a separate instance would
  // not show there.
  AdCallbackDriver(std::shared_ptr<RewardedAdContainer> rewarded, std::shared_ptr<InterstitialAdContainer> interstitial,
                   std::shared_ptr<BannerAdContainer> banner);

  // There is no context here, unlike in the interstitial request. All these arguments are strings,
  // so a swapped order still compiles.
  void RewardedAdRequested(const std::string& adUnitID, const std::string& keywords);
  void RewardedAdLoaded(const std::string& adUnitID);
  void RewardedAdFailed(const std::string& adUnitID, const std::string& reason);
  void RewardedAdTriggered(const std::string& context, const std::string& adUnitID);
  void RewardedAdImpression(const std::string& context, const std::string& adNetwork, const std::string& placementId,
                            double revenue, const std::string& adUnitID, int priority);
  void RewardedAdClicked(const std::string& context, const std::string& adUnitID);
  void RewardedAdDismissed(const std::string& context, const std::string& adUnitID);
  void RewardedAdRewarded(const std::string& context, const std::string& adUnitID);
  void RewardedAdExpired(const std::string& adUnitID);

  void InterstitialAdRequested(const std::string& context, const std::string& adUnitID, const std::string& keywords);
  void InterstitialAdLoaded(const std::string& context, const std::string& adUnitID);
  // The container's AdFailed takes no reason; it tells a failed load from a failed show by the
  // record's state.
  void InterstitialAdFailed(const std::string& context, const std::string& adUnitID, const std::string& reason);
  void InterstitialAdTriggered(const std::string& context, const std::string& adUnitID);
  void InterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                const std::string& placementId, double revenue, const std::string& adUnitID,
                                int priority);
  void InterstitialAdClicked(const std::string& context, const std::string& adUnitID);
  void InterstitialAdDismissed(const std::string& context, const std::string& adUnitID);
  void InterstitialAdExpired(const std::string& context, const std::string& adUnitID);

  // Banner requests keep the records' default auto-refresh.
  void BannerAdRequested(const std::string& adUnitID, const std::string& keywords);
  void BannerAdLoaded(const std::string& adUnitID);
  void BannerAdFailed(const std::string& adUnitID, const std::string& reason);
  void BannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                          const std::string& adUnitID, int priority);
  // The flag comes first: a string literal passed in its place would silently convert to true.
  void BannerAdClicked(bool success, const std::string& adUnitID);

 private:
  std::shared_ptr<RewardedAdContainer> rewarded_;
  std::shared_ptr<InterstitialAdContainer> interstitial_;
  std::shared_ptr<BannerAdContainer> banner_;
};

}  // namespace plix::ml
