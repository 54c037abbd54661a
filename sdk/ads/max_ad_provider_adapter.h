#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "platform/ads/ad_mediation_sdk.h"
#include "sdk/ads/i_ad_provider_adapter.h"
#include "sdk/data/advertisement_data.h"
#include "sdk/platform/backend_client.h"

namespace plix::core {
class SDKInitializationStep;
}

namespace plix::ads {

// The ad module's adapter over the ad mediation SDK. Once the SDK's own start-up step has reported,
// it preloads one interstitial and one rewarded ad after remotely configured delays, loads the next
// after every close, retries failed loads after 2, 4, 8, 16 and 32 s (then again from 2), creates and
// shows the banner on demand, turns every SDK callback into the ad module's notifications, records each
// paid impression in the stored advertisement statistics and publishes its revenue, and asks the
// backend whether consent rules apply to the player. Its waits run as routines on the hub, in real
// time. Main thread only, except the consent answer, which arrives on a worker thread.
class MAXAdProviderAdapter : public IAdProviderAdapter, public std::enable_shared_from_this<MAXAdProviderAdapter> {
 public:
  static constexpr std::string_view providerKey = "max";

  MAXAdProviderAdapter() = default;
  MAXAdProviderAdapter(const MAXAdProviderAdapter&) = delete;
  MAXAdProviderAdapter& operator=(const MAXAdProviderAdapter&) = delete;
  ~MAXAdProviderAdapter() override;

  engine::Event<bool>& BannerVisibilityChanged() override { return bannerVisibilityChanged_; }
  bool IsAdapterReady() override { return initialized; }
  // The settings' module step must be the ad module's `AdManagerInitializationStep`; the adapter waits
  // for its provider step, the ad mediation SDK's.
  void Initialize(std::shared_ptr<AdSettings> settings) override;
  void ShowInterstitialAd(core::InterstitialAdContext context) override;
  void ShowRewardedAd(const std::string& context) override;
  void ShowBannerAd(core::BannerPosition position, int width, int height) override;
  void HideBannerAd() override;
  bool RewardedAdReadyToShow() override;
  bool InterstitialAdReadyToShow() override;
  core::ConsentApplicability IsConsentApplicable() override { return _consentApplicability.load(); }

  // Asks the SDK to load one ad of the type, after `coolOff` seconds of real time when that is not 0;
  // nothing while one is loading or ready.
  void RequestInterstitialAd(int coolOff);
  void RequestRewardedAd(int coolOff);

  int RewardedRequestFailCount() const { return rewardedRequestFailCount; }
  void RewardedRequestFailCount(int count) { rewardedRequestFailCount = count; }
  int InterstitialRequestFailCount() const { return interstitialRequestFailCount; }
  void InterstitialRequestFailCount(int count) { interstitialRequestFailCount = count; }
  int BannerRequestFailCount() const { return bannerRequestFailCount; }
  void BannerRequestFailCount(int count) { bannerRequestFailCount = count; }

 private:
  using AdType = data::AdvertisementData::AdType;
  using AdInfo = standin::ads::AdInfo;
  using ErrorInfo = standin::ads::ErrorInfo;

  void OnProviderInitialized();
  void SubscribeSdkCallbacks();
  void UnsubscribeSdkCallbacks();
  void RequestConsentApplicability();
  void OnConsentApplicabilityReceivedEvent(platform::BackendClient::RequestStatus status, bool response);

  void RequestFirstInterstitialDelayed();
  void RequestNextInterstitialDelayed();
  void RequestFirstRewardedDelayed();
  void RequestNextRewardedDelayed();
  // The load delay under `key` in seconds; 0 while A/B testing is off.
  int LoadDelay(const char* key, bool rewarded);
  static engine::Routine WaitForInterstitial(std::weak_ptr<MAXAdProviderAdapter> self, int seconds);
  static engine::Routine WaitForRewardedAd(std::weak_ptr<MAXAdProviderAdapter> self, int seconds);
  static engine::Routine WaitAndRequestBanner(std::weak_ptr<MAXAdProviderAdapter> self,
                                              standin::ads::BannerPosition position, int delay);
  void StartBannerRoutine(int delay);
  void StopBannerRoutine(bool dropHandle);

  std::string Keywords(AdType type) const;
  bool HasSeenTooManyAds(AdType type) const;
  std::string InterstitialContextName() const;

  // Ad SDK callbacks.
  void OnRewardedVideoLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedVideoLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& error);
  void OnRewardedVideoShowFailedEvent(const std::string& adUnitId, const ErrorInfo& error, const AdInfo& adInfo);
  void OnRewardedVideoClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId, const standin::ads::Reward& reward,
                                          const AdInfo& adInfo);
  void OnRewardedVideoClosedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialFailedEvent(const std::string& adUnitId, const ErrorInfo& error);
  void OnInterstitialShownEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialShowFailedEvent(const std::string& adUnitId, const ErrorInfo& error, const AdInfo& adInfo);
  void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnBannerAdLoaded(const std::string& adUnitId, const AdInfo& adInfo);
  void OnBannerAdFailed(const std::string& adUnitId, const ErrorInfo& error);
  void OnBannerAdClicked(const std::string& adUnitId, const AdInfo& adInfo);
  void OnImpressionTrackedEvent(const std::string& adUnitId, const AdInfo& adInfo);

  engine::Event<bool> bannerVisibilityChanged_;
  std::string rewardedAdContext;
  bool rewardedAdLoading = false;
  bool interstitialAdLoading = false;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;
  bool initialized = false;
  int rewardedRequestFailCount = 0;
  int interstitialRequestFailCount = 0;
  int bannerRequestFailCount = 0;
  std::optional<engine::Coroutine> _bannerRoutine;
  bool _showBannerAfterLoad = false;
  bool _bannerLoaded = false;
  bool _bannerRequestPending = false;
  engine::UtcTime _lastRewardedRequest;
  engine::UtcTime _lastInterstitialRequest;
  standin::ads::BannerPosition _bannerPosition = standin::ads::BannerPosition::BottomCenter;
  std::string _lastShownRewardedContext;
  core::InterstitialAdContext _lastShownInterstitialContext = core::InterstitialAdContext::Default;
  // Written by the backend client's worker thread, read on the main thread.
  std::atomic<core::ConsentApplicability> _consentApplicability{core::ConsentApplicability::Unknown};
  std::shared_ptr<core::SDKInitializationStep> _providerInitStep;
  bool sdkCallbacksSubscribed_ = false;
  bool consentSubscribed_ = false;
};

}  // namespace plix::ads
