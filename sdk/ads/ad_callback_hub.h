/*
 * Joins the code that shows ads with the code that wants to hear about them. An event enters
 * through a `Callback...` or `Dispatch...` operation and leaves through the delegates kept for
 * that event, while the private templates name the three things done to a list: add, remove and
 * raise. `AdManager` builds on this class and uses the same public operations as everyone else,
 * both to report interstitial triggers, rejections and banner visibility and to hear about its own
 * rewards. The event lists exist from construction, but the provider events have to be created
 * first.
 */
#pragma once

#include <map>
#include <string>

#include "sdk/ads/ad_provider_event.h"
#include "sdk/core/delegate.h"
#include "sdk/core/i_ad_manager.h"

namespace plix::ads {

// The one place every ad event passes through: a listener list per ad event, the impression-data
// list for revenue consumers and the ad-provider events by kind. The mediation adapter and the ad
// module report through the `Callback...` operations; every other module listens through the
// `Subscribe...` ones. The hub adds nothing of its own but the global switch: while
// `advertisementEnabled` is off, the event and provider operations warn and do nothing (the switch is
// read at every call), while impression data always flows. Main thread only.
class AdCallbackHub : public core::IAdManager {
 public:
  void SubscribeImpressionDataEvent(core::ImpressionDataEventCallback callback) override;
  void UnsubscribeImpressionDataEvent(core::ImpressionDataEventCallback callback) override;
  // The impression record travels as one object here, whereas the per-format impression operations
  // below take loose values. They are separate entry points with separate lists, so a listener
  // registered for one is not thereby registered for the other.
  void DispatchImpressionDataEvent(const core::AdImpressionData& adImpressionData) override;

  // Before the cache exists (the module's `Initialize`) these find no kind and do nothing.
  void SubscribeAdProviderEvent(core::AdProviderEventType eventType, core::OnAdProviderEventSent callback) override;
  // Provider listeners are kept per kind, so the kind given here has to be the one used when
  // subscribing. A delegate registered under two kinds needs two removals.
  void UnsubscribeAdProviderEvent(core::AdProviderEventType eventType, core::OnAdProviderEventSent callback) override;
  // `eventData` may be left out for kinds that carry nothing. As this is a virtual function, the
  // default comes from the type the call is made through: a call through `core::IAdManager` uses
  // the default declared there, if it has one, so the two declarations have to agree.
  void DispatchAdProviderEvent(core::AdProviderEventType eventType, core::EventData eventData = std::nullopt) override;

  // Rewarded ads have no rejected event, unlike interstitials. `AdManager::ShowRewardedAd` returns
  // without a callback of its own when nothing can be shown, so a listener here cannot count on
  // hearing about a refused request.
  void SubscribeRewardedAdTriggered(core::OnRewardedAdTriggered callback) override;
  void SubscribeRewardedAdImpression(core::OnRewardedAdImpression callback) override;
  void SubscribeRewardedAdClicked(core::OnRewardedAdClicked callback) override;
  void SubscribeRewardedAdDismissed(core::OnRewardedAdDismissed callback) override;
  void SubscribeRewardedAdStatusChanged(core::OnRewardedAdStatusChanged callback) override;
  void SubscribeRewardedAdRewarded(core::OnRewardedAdRewarded callback) override;
  void SubscribeRewardedAdRequested(core::OnRewardedAdRequested callback) override;
  void SubscribeRewardedAdLoaded(core::OnRewardedAdLoaded callback) override;
  void SubscribeRewardedAdFailed(core::OnRewardedAdFailed callback) override;
  void SubscribeRewardedAdExpired(core::OnRewardedAdExpired callback) override;
  void SubscribeRewardedAdFinished(core::OnRewardedAdFinished callback) override;
  // Each removal takes the same delegate type as its subscription. A listener whose callable
  // captures a raw pointer has to be removed before that object dies, unless the object owns the
  // list itself, as `AdManager` does with its reward listener.
  void UnsubscribeRewardedAdTriggered(core::OnRewardedAdTriggered callback) override;
  void UnsubscribeRewardedAdImpression(core::OnRewardedAdImpression callback) override;
  void UnsubscribeRewardedAdClicked(core::OnRewardedAdClicked callback) override;
  void UnsubscribeRewardedAdDismissed(core::OnRewardedAdDismissed callback) override;
  void UnsubscribeRewardedAdStatusChanged(core::OnRewardedAdStatusChanged callback) override;
  void UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded callback) override;
  void UnsubscribeRewardedAdRequested(core::OnRewardedAdRequested callback) override;
  void UnsubscribeRewardedAdLoaded(core::OnRewardedAdLoaded callback) override;
  void UnsubscribeRewardedAdFailed(core::OnRewardedAdFailed callback) override;
  void UnsubscribeRewardedAdExpired(core::OnRewardedAdExpired callback) override;
  void UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished callback) override;
  void CallbackRewardedAdTriggered(const std::string& context, const std::string& adUnitID) override;
  // The first string is a reward type, not the context that the other rewarded operations start
  // with. Four of the six arguments are strings, so swapping two of them still compiles and only
  // shows up as wrong values at the listeners.
  void CallbackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                    const std::string& placementId, double revenue, const std::string& adUnitID,
                                    int priority) override;
  void CallbackRewardedAdClicked(const std::string& context, const std::string& adUnitID) override;
  void CallbackRewardedAdDismissed(const std::string& context, const std::string& adUnitID) override;
  void CallbackRewardedAdStatusChanged(const std::string& adUnitID, bool status) override;
  // The context given here is compared by `AdManager::OnRewardCollected` with the name of
  // `InterstitialAdContext::InsteadOfRewarded`, so a reward earned through the replacement
  // interstitial has to be reported with exactly that text to be recognised as one.
  void CallbackRewardedAdRewarded(const std::string& context, const std::string& adUnitID) override;
  // The request, load, failure and expiry of a rewarded ad carry no context, only the ad unit. The
  // interstitial operations of the same names put a context in front, so code moved from one
  // format to the other has to shift its arguments.
  void CallbackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) override;
  void CallbackRewardedAdLoaded(const std::string& adUnitID) override;
  void CallbackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) override;
  void CallbackRewardedAdExpired(const std::string& adUnitID) override;
  void CallbackRewardedAdFinished(const std::string& context, const std::string& adUnitID) override;

  void SubscribeInterstitialAdTriggered(core::OnInterstitialAdTriggered callback) override;
  void SubscribeInterstitialAdRejected(core::OnInterstitialAdRejected callback) override;
  void SubscribeInterstitialAdImpression(core::OnInterstitialAdImpression callback) override;
  void SubscribeInterstitialAdClicked(core::OnInterstitialAdClicked callback) override;
  void SubscribeInterstitialAdDismissed(core::OnInterstitialAdDismissed callback) override;
  void SubscribeInterstitialAdRequested(core::OnInterstitialAdRequested callback) override;
  void SubscribeInterstitialAdLoaded(core::OnInterstitialAdLoaded callback) override;
  void SubscribeInterstitialAdFailed(core::OnInterstitialAdFailed callback) override;
  void SubscribeInterstitialAdExpired(core::OnInterstitialAdExpired callback) override;
  void SubscribeInterstitialAdFinished(core::OnInterstitialAdFinished callback) override;
  void UnsubscribeInterstitialAdTriggered(core::OnInterstitialAdTriggered callback) override;
  void UnsubscribeInterstitialAdRejected(core::OnInterstitialAdRejected callback) override;
  void UnsubscribeInterstitialAdImpression(core::OnInterstitialAdImpression callback) override;
  void UnsubscribeInterstitialAdClicked(core::OnInterstitialAdClicked callback) override;
  void UnsubscribeInterstitialAdDismissed(core::OnInterstitialAdDismissed callback) override;
  void UnsubscribeInterstitialAdRequested(core::OnInterstitialAdRequested callback) override;
  void UnsubscribeInterstitialAdLoaded(core::OnInterstitialAdLoaded callback) override;
  void UnsubscribeInterstitialAdFailed(core::OnInterstitialAdFailed callback) override;
  void UnsubscribeInterstitialAdExpired(core::OnInterstitialAdExpired callback) override;
  void UnsubscribeInterstitialAdFinished(core::OnInterstitialAdFinished callback) override;
  // `AdManager::ShowInterstitialAd` raises this before it calls the provider. It therefore marks
  // an ad handed over for showing and is no proof that one appeared; the impression is a separate
  // event.
  void CallbackInterstitialAdTriggered(const std::string& context, const std::string& adUnitID) override;
  // Raised when `AdManager::ShowInterstitialAd` turns a request down, either by its rules or
  // because the provider has no ad ready. `reason` is the short text, such as
  // "adProviderNotReady"; the longer wording goes to the log only. Asking
  // `InterstitialAdReadyToShow` does not raise it.
  void CallbackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                      const std::string& reason) override;
  // Differs from the rewarded impression only in the meaning of the first string, which is the
  // context here. The types are identical, so the compiler cannot tell the two argument lists
  // apart.
  void CallbackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                        const std::string& placementId, double revenue, const std::string& adUnitID,
                                        int priority) override;
  void CallbackInterstitialAdClicked(const std::string& context, const std::string& adUnitID) override;
  void CallbackInterstitialAdDismissed(const std::string& context, const std::string& adUnitID) override;
  void CallbackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                       const std::string& keywords) override;
  void CallbackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) override;
  void CallbackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                    const std::string& reason) override;
  void CallbackInterstitialAdExpired(const std::string& context, const std::string& adUnitID) override;
  void CallbackInterstitialAdFinished(const std::string& context, const std::string& adUnitID) override;

  // Banners have no context in any of their events and no triggered, dismissed, expired or
  // finished event. Visibility takes the place of those and is reported as a state that can change
  // repeatedly.
  void SubscribeBannerImpression(core::OnBannerAdImpression callback) override;
  void SubscribeBannerAdClicked(core::OnBannerAdClicked callback) override;
  void SubscribeBannerAdRequested(core::OnBannerAdRequested callback) override;
  void SubscribeBannerAdLoaded(core::OnBannerAdLoaded callback) override;
  void SubscribeBannerAdFailed(core::OnBannerAdFailed callback) override;
  void SubscribeBannerVisibilityChanged(core::BannerVisibilityChangeDelegate callback) override;
  void UnsubscribeBannerImpression(core::OnBannerAdImpression callback) override;
  void UnsubscribeBannerAdClicked(core::OnBannerAdClicked callback) override;
  void UnsubscribeBannerAdRequested(core::OnBannerAdRequested callback) override;
  void UnsubscribeBannerAdLoaded(core::OnBannerAdLoaded callback) override;
  void UnsubscribeBannerAdFailed(core::OnBannerAdFailed callback) override;
  void UnsubscribeBannerVisibilityChanged(core::BannerVisibilityChangeDelegate callback) override;
  // Starts directly with the network, so compared with the other two impressions every argument
  // sits one place further left.
  void CallbackBannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                                  const std::string& adUnitID, int priority) override;
  // The flag comes before the ad unit here, while `CallbackRewardedAdStatusChanged` takes the ad
  // unit first and the flag second.
  void CallbackBannerAdClicked(bool success, const std::string& adUnitID) override;
  void CallbackBannerAdRequested(const std::string& adUnitID, const std::string& keywords) override;
  void CallbackBannerAdLoaded(const std::string& adUnitID) override;
  void CallbackBannerAdFailed(const std::string& adUnitID, const std::string& reason) override;
  // `AdManager::Initialize` connects the provider's own visibility event to this operation, so
  // modules can follow the banner without knowing which provider is in use.
  void CallbackBannerVisibilityChanged(bool bannerVisibility) override;

  // `PlixGlobalConfig.advertisementEnabled` of the hub, read now; off without a hub (and then the
  // event operations do nothing, without a warning).
  static bool AdvertisementEnabled();

 protected:
  // One empty `AdProviderEvent` for every kind, replacing any earlier cache.
  void CreateAdProviderEventCache();

 private:
  // `Args` is deduced from both parameters, so the list and the delegate must have exactly the
  // same signature or the call does not compile. Two events with equal signatures look the same to
  // this template, however, so handing over the wrong one of two such lists goes unnoticed by the
  // compiler.
  template <class... Args>
  static void SubscribeTo(engine::Event<Args...>& list, const core::Delegate<void(Args...)>& callback);
  template <class... Args>
  static void UnsubscribeFrom(engine::Event<Args...>& list, const core::Delegate<void(Args...)>& callback);
  // `Values` is deduced apart from `Args`, so a value need not have exactly the listener's
  // parameter type as long as it converts to it. The values stay constant references because
  // several listeners may receive them, and moving from one would leave the next listener with an
  // emptied value.
  template <class... Args, class... Values>
  static void Notify(const engine::Event<Args...>& list, const Values&... values);

  // Each list takes its type from its delegate, so changing a delegate's signature changes the
  // list with it. The lists are private: derived classes reach them through the public operations
  // and so pass the same checks as other modules.
  core::OnRewardedAdImpression::Event rewardedAdImpressionListeners;
  core::OnRewardedAdTriggered::Event rewardedAdTriggeredListeners;
  core::OnRewardedAdClicked::Event rewardedAdClickedListeners;
  core::OnRewardedAdDismissed::Event rewardedAdDismissedListeners;
  core::OnRewardedAdStatusChanged::Event rewardedAdStatusChangedListeners;
  core::OnRewardedAdRewarded::Event rewardedAdRewardedListeners;
  core::OnRewardedAdRequested::Event rewardedAdRequestedListeners;
  core::OnRewardedAdLoaded::Event rewardedAdLoadedListeners;
  core::OnRewardedAdFailed::Event rewardedAdFailedListeners;
  core::OnRewardedAdExpired::Event rewardedAdExpiredListeners;
  core::OnRewardedAdFinished::Event rewardedAdFinishedListeners;
  core::OnInterstitialAdTriggered::Event interstitialAdTriggeredListeners;
  core::OnInterstitialAdRejected::Event interstitialAdRejectedListeners;
  core::OnInterstitialAdImpression::Event interstitialAdImpressionListeners;
  core::OnInterstitialAdClicked::Event interstitialAdClickedListeners;
  core::OnInterstitialAdDismissed::Event interstitialAdDismissedListeners;
  core::OnInterstitialAdRequested::Event interstitialAdRequestedListeners;
  core::OnInterstitialAdLoaded::Event interstitialAdLoadedListeners;
  core::OnInterstitialAdFailed::Event interstitialAdFailedListeners;
  core::OnInterstitialAdExpired::Event interstitialAdExpiredListeners;
  core::OnInterstitialAdFinished::Event interstitialAdFinishedListeners;
  core::OnBannerAdImpression::Event bannerAdImpressionListeners;
  core::OnBannerAdClicked::Event bannerAdClickedListeners;
  core::OnBannerAdRequested::Event bannerAdRequestedListeners;
  core::OnBannerAdLoaded::Event bannerAdLoadedListeners;
  core::OnBannerAdFailed::Event bannerAdFailedListeners;
  core::BannerVisibilityChangeDelegate::Event bannerVisibilityChangedListeners;
  core::ImpressionDataEventCallback::Event ImpressionDataEvent;
  // Empty until `CreateAdProviderEventCache` runs, which `AdManager::Initialize` does before it
  // looks at its settings. Running it again starts with fresh events, so provider listeners from
  // before are gone, while the lists above keep theirs.
  std::map<core::AdProviderEventType, AdProviderEvent> adProviderEventCache;
};

}  // namespace plix::ads
