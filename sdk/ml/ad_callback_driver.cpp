/*
 * Passes the callbacks of rewarded, interstitial and banner ads on to one container per format. It
 * keeps no ad state of its own and adds no checks, ordering or filtering: each callback becomes
 * exactly one container call. Parameters that the container call does not take are left unnamed
 * and dropped here.
 */
#include "sdk/ml/ad_callback_driver.h"

namespace plix::ml {

// Shares ownership of the three containers. None is tested for null, here or in the callbacks, so
// all three must be set before the first callback arrives.
AdCallbackDriver::AdCallbackDriver(std::shared_ptr<RewardedAdContainer> rewarded,
                                   std::shared_ptr<InterstitialAdContainer> interstitial,
                                   std::shared_ptr<BannerAdContainer> banner)
    : rewarded_(std::move(rewarded)), interstitial_(std::move(interstitial)), banner_(std::move(banner)) {}

// The ad unit ID is the first string here but the second in the interstitial callback; as both are
// plain strings, the compiler would not notice a mix-up.
void AdCallbackDriver::RewardedAdRequested(const std::string& adUnitID, const std::string&) {
  rewarded_->AdRequested(adUnitID);
}
void AdCallbackDriver::RewardedAdLoaded(const std::string&) { rewarded_->AdLoaded(); }
// Both strings stop here, so the container learns that the ad failed but gets no details.
void AdCallbackDriver::RewardedAdFailed(const std::string&, const std::string&) { rewarded_->AdFailed(); }
void AdCallbackDriver::RewardedAdTriggered(const std::string& context, const std::string&) {
  rewarded_->AdTriggered(context);
}
// Network, placement, revenue and priority go on; the first string and the one between revenue and
// priority do not.
void AdCallbackDriver::RewardedAdImpression(const std::string&, const std::string& adNetwork,
                                            const std::string& placementId, double revenue, const std::string&,
                                            int priority) {
  rewarded_->AdImpression(adNetwork, placementId, revenue, priority);
}
void AdCallbackDriver::RewardedAdClicked(const std::string&, const std::string&) { rewarded_->AdClicked(); }
void AdCallbackDriver::RewardedAdDismissed(const std::string&, const std::string&) { rewarded_->AdDismissed(); }
// Forwarded independently of the dismissal, so the container sees the two in whatever order they
// arrive.
void AdCallbackDriver::RewardedAdRewarded(const std::string&, const std::string&) { rewarded_->AdRewarded(); }
void AdCallbackDriver::RewardedAdExpired(const std::string&) { rewarded_->AdExpired(); }

void AdCallbackDriver::InterstitialAdRequested(const std::string&, const std::string& adUnitID, const std::string&) {
  interstitial_->AdRequested(adUnitID);
}
void AdCallbackDriver::InterstitialAdLoaded(const std::string&, const std::string&) { interstitial_->AdLoaded(); }
void AdCallbackDriver::InterstitialAdFailed(const std::string&, const std::string&, const std::string&) {
  interstitial_->AdFailed();
}
// Only the context is passed on, as for rewarded ads.
void AdCallbackDriver::InterstitialAdTriggered(const std::string& context, const std::string&) {
  interstitial_->AdTriggered(context);
}
void AdCallbackDriver::InterstitialAdImpression(const std::string&, const std::string& adNetwork,
                                                const std::string& placementId, double revenue, const std::string&,
                                                int priority) {
  interstitial_->AdImpression(adNetwork, placementId, revenue, priority);
}
void AdCallbackDriver::InterstitialAdClicked(const std::string&, const std::string&) { interstitial_->AdClicked(); }
void AdCallbackDriver::InterstitialAdDismissed(const std::string&, const std::string&) { interstitial_->AdDismissed(); }
void AdCallbackDriver::InterstitialAdExpired(const std::string&, const std::string&) { interstitial_->AdExpired(); }

void AdCallbackDriver::BannerAdRequested(const std::string& adUnitID, const std::string&) {
  banner_->AdRequested(adUnitID);
}
void AdCallbackDriver::BannerAdLoaded(const std::string&) { banner_->AdLoaded(); }
void AdCallbackDriver::BannerAdFailed(const std::string&, const std::string&) { banner_->AdFailed(); }
// Has no leading string to skip, unlike the other two impression callbacks, so the network comes
// first.
void AdCallbackDriver::BannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                                          const std::string&, int priority) {
  banner_->AdImpression(adNetwork, placementId, revenue, priority);
}
void AdCallbackDriver::BannerAdClicked(bool, const std::string&) { banner_->AdClicked(); }

}  // namespace plix::ml
