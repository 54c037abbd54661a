/*
 * Passes ad events from the code that reports them to the listeners that subscribed. There is one
 * listener list per rewarded, interstitial and banner event, and each has a Subscribe, an
 * Unsubscribe and a Callback method that go through SubscribeTo, UnsubscribeFrom and Notify. Those
 * three share one gate, EnabledOrWarn, which reads the advertisement flag from the SDK hub on each
 * call. Provider events use the same gate but live in a map keyed by event type, which
 * CreateAdProviderEventCache must fill before a subscription can take hold. Impression data events
 * bypass the gate.
 */
#include "sdk/ads/ad_callback_hub.h"

#include "engine/enum_names.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::ads {
namespace {

// Two texts for one condition, so the log tells whether a listed ad event or a provider event was
// refused.
constexpr const char* EventsDisabledWarning =
    "[AD MANAGEMENT] Ad Management Disabled, ad manager events are disabled at the moment.";
constexpr const char* ProviderEventsDisabledWarning =
    "[AD MANAGEMENT] Ad Management Disabled, ad provider events are disabled at the moment.";

// Whether ads are on; when they are off, logs `warning`. Without a hub (the SDK has not been created or
// has been torn down) nothing is on and there is nobody to warn.
bool EnabledOrWarn(const char* warning) {
  // Tested apart from the flag, because AdvertisementEnabled also returns false without a hub and
  // a warning would then follow.
  if (!core::PlixGameManager::Instance()) return false;
  if (AdCallbackHub::AdvertisementEnabled()) return true;
  engine::Log::Warning(warning);
  return false;
}

}  // namespace

bool AdCallbackHub::AdvertisementEnabled() {
  auto* hub = core::PlixGameManager::Instance();
  // A missing hub or missing global config counts as ads being off. Nothing is cached, so a change
  // to the flag takes effect at the next call.
  return hub && hub->PlixGlobalConfig() && hub->PlixGlobalConfig()->advertisementEnabled;
}

// Makes one empty slot per event type. Provider subscribe, unsubscribe and dispatch only look
// slots up and never create them, so before this has run they do nothing.
void AdCallbackHub::CreateAdProviderEventCache() {
  // Running this again drops the provider listeners registered so far.
  adProviderEventCache.clear();
  constexpr auto kinds = engine::EnumNames<core::AdProviderEventType>::names.size();
  // Counts from 0 up to the number of enum names, so it relies on the enum's values being
  // consecutive from 0: with three names the slots are 0, 1 and 2.
  for (std::size_t value = 0; value < kinds; ++value) {
    adProviderEventCache.try_emplace(static_cast<core::AdProviderEventType>(value));
  }
}

// Args is deduced from both the list and the callback, so pairing a callback with a list of
// another signature does not compile. While ads are off the callback is not stored for later; the
// caller has to subscribe again once they are on.
template <class... Args>
void AdCallbackHub::SubscribeTo(engine::Event<Args...>& list, const core::Delegate<void(Args...)>& callback) {
  if (EnabledOrWarn(EventsDisabledWarning)) core::Add(list, callback);
}

// Mirrors SubscribeTo and passes the same gate, so the list is changed only while ads are on.
template <class... Args>
void AdCallbackHub::UnsubscribeFrom(engine::Event<Args...>& list, const core::Delegate<void(Args...)>& callback) {
  if (EnabledOrWarn(EventsDisabledWarning)) core::Remove(list, callback);
}

// Values is deduced apart from Args, so the arguments need only convert to what the event expects.
// The gate comes before the subscriber test, so with ads off a warning is logged even when nobody
// listens. Nothing here queues the call or changes thread, so a listener that touches the
// interface has to arrange that itself.
template <class... Args, class... Values>
void AdCallbackHub::Notify(const engine::Event<Args...>& list, const Values&... values) {
  if (EnabledOrWarn(EventsDisabledWarning) && list.HasSubscribers()) list.Invoke(values...);
}

// ---------------------------------------------------------------------------------------------
// Impression data and ad-provider events

void AdCallbackHub::SubscribeImpressionDataEvent(core::ImpressionDataEventCallback callback) {
  // Uses core::Add directly instead of SubscribeTo, so listeners can register before the hub
  // exists or while ads are off.
  core::Add(ImpressionDataEvent, callback);
}

void AdCallbackHub::UnsubscribeImpressionDataEvent(core::ImpressionDataEventCallback callback) {
  // Ungated like the subscription, so a listener can be taken off whatever the state of the ad
  // flag.
  core::Remove(ImpressionDataEvent, callback);
}

// Delivers whenever there are subscribers, without asking whether ads are enabled.
void AdCallbackHub::DispatchImpressionDataEvent(const core::AdImpressionData& adImpressionData) {
  if (ImpressionDataEvent.HasSubscribers()) ImpressionDataEvent.Invoke(adImpressionData);
}

// The delegate is added to the slot of its event type. A type without a slot is ignored silently,
// while ads being off is logged.
void AdCallbackHub::SubscribeAdProviderEvent(core::AdProviderEventType eventType,
                                             core::OnAdProviderEventSent callback) {
  if (!EnabledOrWarn(ProviderEventsDisabledWarning)) return;
  auto it = adProviderEventCache.find(eventType);
  if (it != adProviderEventCache.end()) it->second += callback;
}

// Follows the same steps as the subscription: gate first, then the slot, and no effect if the slot
// is absent.
void AdCallbackHub::UnsubscribeAdProviderEvent(core::AdProviderEventType eventType,
                                               core::OnAdProviderEventSent callback) {
  if (!EnabledOrWarn(ProviderEventsDisabledWarning)) return;
  auto it = adProviderEventCache.find(eventType);
  if (it != adProviderEventCache.end()) it->second -= callback;
}

// Reaches only the listeners of this one event type. The slot is dispatched without a subscriber
// test here, unlike the lists in Notify.
void AdCallbackHub::DispatchAdProviderEvent(core::AdProviderEventType eventType, core::EventData eventData) {
  if (!EnabledOrWarn(ProviderEventsDisabledWarning)) return;
  auto it = adProviderEventCache.find(eventType);
  if (it != adProviderEventCache.end()) it->second.Dispatch(eventData);
}

// ---------------------------------------------------------------------------------------------
// Rewarded, interstitial and banner events

void AdCallbackHub::SubscribeRewardedAdTriggered(core::OnRewardedAdTriggered callback) {
  // The rewarded subscriptions from here on differ only in the list they name. A new event needs
  // its own list and the same trio of Subscribe, Unsubscribe and Callback methods.
  SubscribeTo(rewardedAdTriggeredListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdImpression(core::OnRewardedAdImpression callback) {
  SubscribeTo(rewardedAdImpressionListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdClicked(core::OnRewardedAdClicked callback) {
  SubscribeTo(rewardedAdClickedListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdDismissed(core::OnRewardedAdDismissed callback) {
  SubscribeTo(rewardedAdDismissedListeners, callback);
}
// Status changes exist for rewarded ads only; the interstitial and banner groups have no such
// event.
void AdCallbackHub::SubscribeRewardedAdStatusChanged(core::OnRewardedAdStatusChanged callback) {
  SubscribeTo(rewardedAdStatusChangedListeners, callback);
}
// Kept apart from the finished and dismissed events, so a listener that grants something can wait
// for this one alone.
void AdCallbackHub::SubscribeRewardedAdRewarded(core::OnRewardedAdRewarded callback) {
  SubscribeTo(rewardedAdRewardedListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdRequested(core::OnRewardedAdRequested callback) {
  SubscribeTo(rewardedAdRequestedListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdLoaded(core::OnRewardedAdLoaded callback) {
  SubscribeTo(rewardedAdLoadedListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdFailed(core::OnRewardedAdFailed callback) {
  SubscribeTo(rewardedAdFailedListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdExpired(core::OnRewardedAdExpired callback) {
  SubscribeTo(rewardedAdExpiredListeners, callback);
}
void AdCallbackHub::SubscribeRewardedAdFinished(core::OnRewardedAdFinished callback) {
  SubscribeTo(rewardedAdFinishedListeners, callback);
}
// The removals name the same lists as the subscriptions above. Each pair must stay on one list, or
// a listener would remain registered after its removal.
void AdCallbackHub::UnsubscribeRewardedAdTriggered(core::OnRewardedAdTriggered callback) {
  UnsubscribeFrom(rewardedAdTriggeredListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdImpression(core::OnRewardedAdImpression callback) {
  UnsubscribeFrom(rewardedAdImpressionListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdClicked(core::OnRewardedAdClicked callback) {
  UnsubscribeFrom(rewardedAdClickedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdDismissed(core::OnRewardedAdDismissed callback) {
  UnsubscribeFrom(rewardedAdDismissedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdStatusChanged(core::OnRewardedAdStatusChanged callback) {
  UnsubscribeFrom(rewardedAdStatusChangedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded callback) {
  UnsubscribeFrom(rewardedAdRewardedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdRequested(core::OnRewardedAdRequested callback) {
  UnsubscribeFrom(rewardedAdRequestedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdLoaded(core::OnRewardedAdLoaded callback) {
  UnsubscribeFrom(rewardedAdLoadedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdFailed(core::OnRewardedAdFailed callback) {
  UnsubscribeFrom(rewardedAdFailedListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdExpired(core::OnRewardedAdExpired callback) {
  UnsubscribeFrom(rewardedAdExpiredListeners, callback);
}
void AdCallbackHub::UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished callback) {
  UnsubscribeFrom(rewardedAdFinishedListeners, callback);
}
// The context comes before the ad unit id. Both are strings, so swapped arguments would still
// compile and reach the listeners in the wrong places.
void AdCallbackHub::CallbackRewardedAdTriggered(const std::string& context, const std::string& adUnitID) {
  Notify(rewardedAdTriggeredListeners, context, adUnitID);
}
// Six values pass through in this order. The first is the reward type, where the interstitial
// version has a context and the banner version has nothing, so the network is second here.
void AdCallbackHub::CallbackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                                 const std::string& placementId, double revenue,
                                                 const std::string& adUnitID, int priority) {
  Notify(rewardedAdImpressionListeners, rewardType, adNetwork, placementId, revenue, adUnitID, priority);
}
void AdCallbackHub::CallbackRewardedAdClicked(const std::string& context, const std::string& adUnitID) {
  Notify(rewardedAdClickedListeners, context, adUnitID);
}
void AdCallbackHub::CallbackRewardedAdDismissed(const std::string& context, const std::string& adUnitID) {
  Notify(rewardedAdDismissedListeners, context, adUnitID);
}
// The ad unit id comes first and no context is passed, unlike the click and dismissal events
// around it.
void AdCallbackHub::CallbackRewardedAdStatusChanged(const std::string& adUnitID, bool status) {
  Notify(rewardedAdStatusChangedListeners, adUnitID, status);
}
void AdCallbackHub::CallbackRewardedAdRewarded(const std::string& context, const std::string& adUnitID) {
  Notify(rewardedAdRewardedListeners, context, adUnitID);
}
// Takes no context, while the interstitial request event puts one in front of the same two
// strings.
void AdCallbackHub::CallbackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) {
  Notify(rewardedAdRequestedListeners, adUnitID, keywords);
}
// Reports the ad unit alone; the interstitial counterpart also passes a context.
void AdCallbackHub::CallbackRewardedAdLoaded(const std::string& adUnitID) {
  Notify(rewardedAdLoadedListeners, adUnitID);
}
// The ad unit id is followed by the reason, which is handed on as text without being interpreted.
void AdCallbackHub::CallbackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) {
  Notify(rewardedAdFailedListeners, adUnitID, reason);
}
// Like the loaded event, this carries only the ad unit id.
void AdCallbackHub::CallbackRewardedAdExpired(const std::string& adUnitID) {
  Notify(rewardedAdExpiredListeners, adUnitID);
}
// Back to context and ad unit id, the same shape as the triggered, clicked, dismissed and rewarded
// events.
void AdCallbackHub::CallbackRewardedAdFinished(const std::string& context, const std::string& adUnitID) {
  Notify(rewardedAdFinishedListeners, context, adUnitID);
}
// The interstitial group repeats the rewarded pattern on its own lists, so a listener for one ad
// kind hears nothing of the other.
void AdCallbackHub::SubscribeInterstitialAdTriggered(core::OnInterstitialAdTriggered callback) {
  SubscribeTo(interstitialAdTriggeredListeners, callback);
}
// Rejection exists for interstitials only and is separate from failure, although both events carry
// the same three strings.
void AdCallbackHub::SubscribeInterstitialAdRejected(core::OnInterstitialAdRejected callback) {
  SubscribeTo(interstitialAdRejectedListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdImpression(core::OnInterstitialAdImpression callback) {
  SubscribeTo(interstitialAdImpressionListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdClicked(core::OnInterstitialAdClicked callback) {
  SubscribeTo(interstitialAdClickedListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdDismissed(core::OnInterstitialAdDismissed callback) {
  SubscribeTo(interstitialAdDismissedListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdRequested(core::OnInterstitialAdRequested callback) {
  SubscribeTo(interstitialAdRequestedListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdLoaded(core::OnInterstitialAdLoaded callback) {
  SubscribeTo(interstitialAdLoadedListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdFailed(core::OnInterstitialAdFailed callback) {
  SubscribeTo(interstitialAdFailedListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdExpired(core::OnInterstitialAdExpired callback) {
  SubscribeTo(interstitialAdExpiredListeners, callback);
}
void AdCallbackHub::SubscribeInterstitialAdFinished(core::OnInterstitialAdFinished callback) {
  SubscribeTo(interstitialAdFinishedListeners, callback);
}
// Removal has to use the interstitial method that matches the subscription. The rewarded and
// banner methods search other lists.
void AdCallbackHub::UnsubscribeInterstitialAdTriggered(core::OnInterstitialAdTriggered callback) {
  UnsubscribeFrom(interstitialAdTriggeredListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdRejected(core::OnInterstitialAdRejected callback) {
  UnsubscribeFrom(interstitialAdRejectedListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdImpression(core::OnInterstitialAdImpression callback) {
  UnsubscribeFrom(interstitialAdImpressionListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdClicked(core::OnInterstitialAdClicked callback) {
  UnsubscribeFrom(interstitialAdClickedListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdDismissed(core::OnInterstitialAdDismissed callback) {
  UnsubscribeFrom(interstitialAdDismissedListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdRequested(core::OnInterstitialAdRequested callback) {
  UnsubscribeFrom(interstitialAdRequestedListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdLoaded(core::OnInterstitialAdLoaded callback) {
  UnsubscribeFrom(interstitialAdLoadedListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdFailed(core::OnInterstitialAdFailed callback) {
  UnsubscribeFrom(interstitialAdFailedListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdExpired(core::OnInterstitialAdExpired callback) {
  UnsubscribeFrom(interstitialAdExpiredListeners, callback);
}
void AdCallbackHub::UnsubscribeInterstitialAdFinished(core::OnInterstitialAdFinished callback) {
  UnsubscribeFrom(interstitialAdFinishedListeners, callback);
}
// In this group the context leads each callback, including requested, loaded, failed and expired,
// whose rewarded versions omit it.
void AdCallbackHub::CallbackInterstitialAdTriggered(const std::string& context, const std::string& adUnitID) {
  Notify(interstitialAdTriggeredListeners, context, adUnitID);
}
// Context, ad unit id and reason are all strings, so only their order tells them apart.
void AdCallbackHub::CallbackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                                   const std::string& reason) {
  Notify(interstitialAdRejectedListeners, context, adUnitID, reason);
}
// Matches the rewarded impression in types and order, with the context in place of the reward
// type.
void AdCallbackHub::CallbackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                                     const std::string& placementId, double revenue,
                                                     const std::string& adUnitID, int priority) {
  Notify(interstitialAdImpressionListeners, context, adNetwork, placementId, revenue, adUnitID, priority);
}
void AdCallbackHub::CallbackInterstitialAdClicked(const std::string& context, const std::string& adUnitID) {
  Notify(interstitialAdClickedListeners, context, adUnitID);
}
void AdCallbackHub::CallbackInterstitialAdDismissed(const std::string& context, const std::string& adUnitID) {
  Notify(interstitialAdDismissedListeners, context, adUnitID);
}
// The keywords come last, after the ad unit id, and are passed on unchanged.
void AdCallbackHub::CallbackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                                    const std::string& keywords) {
  Notify(interstitialAdRequestedListeners, context, adUnitID, keywords);
}
void AdCallbackHub::CallbackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) {
  Notify(interstitialAdLoadedListeners, context, adUnitID);
}
// Has the same shape as the rejection callback but notifies a different list, so a listener
// interested in both must subscribe twice.
void AdCallbackHub::CallbackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                                 const std::string& reason) {
  Notify(interstitialAdFailedListeners, context, adUnitID, reason);
}
void AdCallbackHub::CallbackInterstitialAdExpired(const std::string& context, const std::string& adUnitID) {
  Notify(interstitialAdExpiredListeners, context, adUnitID);
}
void AdCallbackHub::CallbackInterstitialAdFinished(const std::string& context, const std::string& adUnitID) {
  Notify(interstitialAdFinishedListeners, context, adUnitID);
}
// Banner events have no context and no triggered, dismissed, expired or finished stage. What they
// add is the change of visibility.
void AdCallbackHub::SubscribeBannerImpression(core::OnBannerAdImpression callback) {
  SubscribeTo(bannerAdImpressionListeners, callback);
}
void AdCallbackHub::SubscribeBannerAdClicked(core::OnBannerAdClicked callback) {
  SubscribeTo(bannerAdClickedListeners, callback);
}
void AdCallbackHub::SubscribeBannerAdRequested(core::OnBannerAdRequested callback) {
  SubscribeTo(bannerAdRequestedListeners, callback);
}
void AdCallbackHub::SubscribeBannerAdLoaded(core::OnBannerAdLoaded callback) {
  SubscribeTo(bannerAdLoadedListeners, callback);
}
void AdCallbackHub::SubscribeBannerAdFailed(core::OnBannerAdFailed callback) {
  SubscribeTo(bannerAdFailedListeners, callback);
}
// The delegate type breaks the naming pattern of its neighbours, but the subscription passes the
// same gate.
void AdCallbackHub::SubscribeBannerVisibilityChanged(core::BannerVisibilityChangeDelegate callback) {
  SubscribeTo(bannerVisibilityChangedListeners, callback);
}
// Banner removals follow the same rule as the other groups: one list per event, shared with its
// subscription.
void AdCallbackHub::UnsubscribeBannerImpression(core::OnBannerAdImpression callback) {
  UnsubscribeFrom(bannerAdImpressionListeners, callback);
}
void AdCallbackHub::UnsubscribeBannerAdClicked(core::OnBannerAdClicked callback) {
  UnsubscribeFrom(bannerAdClickedListeners, callback);
}
void AdCallbackHub::UnsubscribeBannerAdRequested(core::OnBannerAdRequested callback) {
  UnsubscribeFrom(bannerAdRequestedListeners, callback);
}
void AdCallbackHub::UnsubscribeBannerAdLoaded(core::OnBannerAdLoaded callback) {
  UnsubscribeFrom(bannerAdLoadedListeners, callback);
}
void AdCallbackHub::UnsubscribeBannerAdFailed(core::OnBannerAdFailed callback) {
  UnsubscribeFrom(bannerAdFailedListeners, callback);
}
void AdCallbackHub::UnsubscribeBannerVisibilityChanged(core::BannerVisibilityChangeDelegate callback) {
  UnsubscribeFrom(bannerVisibilityChangedListeners, callback);
}
// Five values instead of six: with no leading context or reward type the network is the first
// argument, and the ad networks page reads it from there.
void AdCallbackHub::CallbackBannerAdImpression(const std::string& adNetwork, const std::string& placementId,
                                               double revenue, const std::string& adUnitID, int priority) {
  Notify(bannerAdImpressionListeners, adNetwork, placementId, revenue, adUnitID, priority);
}
// The success flag comes before the ad unit id, the reverse of the rewarded status event, where
// the id is first.
void AdCallbackHub::CallbackBannerAdClicked(bool success, const std::string& adUnitID) {
  Notify(bannerAdClickedListeners, success, adUnitID);
}
// Ad unit id and keywords, the same shape as the rewarded request.
void AdCallbackHub::CallbackBannerAdRequested(const std::string& adUnitID, const std::string& keywords) {
  Notify(bannerAdRequestedListeners, adUnitID, keywords);
}
void AdCallbackHub::CallbackBannerAdLoaded(const std::string& adUnitID) { Notify(bannerAdLoadedListeners, adUnitID); }
// Ad unit id and reason, the same shape as the rewarded failure.
void AdCallbackHub::CallbackBannerAdFailed(const std::string& adUnitID, const std::string& reason) {
  Notify(bannerAdFailedListeners, adUnitID, reason);
}
// Carries the visibility alone, without an ad unit id, so a listener cannot tell from the event
// which banner changed. Each call is passed on, even if the value equals the previous one.
void AdCallbackHub::CallbackBannerVisibilityChanged(bool bannerVisibility) {
  Notify(bannerVisibilityChangedListeners, bannerVisibility);
}

}  // namespace plix::ads
