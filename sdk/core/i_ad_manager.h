/*
 * Sets the contract for showing rewarded, interstitial and banner ads and for telling listeners
 * what happens to them. The events of a format follow one pattern: a delegate type fixes the
 * arguments, a Subscribe and Unsubscribe pair manages listeners, and a Callback method takes the
 * same arguments from whoever reports the event. Beside these run two broader channels, one for
 * paid impressions and one for provider events picked by type. The settings interface supplies the
 * ids, the tokens and the provider adapter. Storage of listeners and the order of calls are left
 * to the implementation.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "sdk/core/delegate.h"
#include "sdk/core/i_module.h"
#include "sdk/core/module_enums.h"

namespace plix::core {

// Values count up from 0 in this order, and the EnumNames table at the end lists their names in
// the same order, so a new format has to be added at the same position in both.
enum class AdFormat { Banner, Interstitial, Rewarded };

// One paid ad impression.
struct AdImpressionData {
  std::string AdNetworkName;
  // The member has the same name as its type, so the type is written with its namespace;
  // unqualified, the name would change its meaning inside the struct.
  core::AdFormat AdFormat = core::AdFormat::Banner;
  std::string AdUnit;
  std::string Placement;
  double Revenue = 0;
  // An impression whose reporter sets only Revenue counts as US dollars, so a reporter paid in
  // another currency has to overwrite this as well.
  std::string Currency = "USD";
  std::string Precision;
};

using OnAdProviderEventSent = Delegate<void(const EventData& eventData)>;
using ImpressionDataEventCallback = Delegate<void(const AdImpressionData& adImpressionData)>;

using OnRewardedAdTriggered = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnRewardedAdClicked = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnRewardedAdDismissed = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnRewardedAdRewarded = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnRewardedAdFinished = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnRewardedAdImpression =
    Delegate<void(const std::string& rewardType, const std::string& adNetwork, const std::string& placementId,
                  double revenue, const std::string& adUnitID, int priority)>;
using OnRewardedAdStatusChanged = Delegate<void(const std::string& adUnitID, bool status)>;
using OnRewardedAdRequested = Delegate<void(const std::string& adUnitID, const std::string& keywords)>;
using OnRewardedAdLoaded = Delegate<void(const std::string& adUnitID)>;
using OnRewardedAdExpired = Delegate<void(const std::string& adUnitID)>;
using OnRewardedAdFailed = Delegate<void(const std::string& adUnitID, const std::string& reason)>;

using OnInterstitialAdTriggered = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnInterstitialAdClicked = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnInterstitialAdDismissed = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnInterstitialAdLoaded = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnInterstitialAdExpired = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnInterstitialAdFinished = Delegate<void(const std::string& context, const std::string& adUnitID)>;
using OnInterstitialAdRejected =
    Delegate<void(const std::string& context, const std::string& adUnitID, const std::string& reason)>;
using OnInterstitialAdFailed =
    Delegate<void(const std::string& context, const std::string& adUnitID, const std::string& reason)>;
using OnInterstitialAdImpression =
    Delegate<void(const std::string& context, const std::string& adNetwork, const std::string& placementId,
                  double revenue, const std::string& adUnitID, int priority)>;
using OnInterstitialAdRequested =
    Delegate<void(const std::string& context, const std::string& adUnitID, const std::string& keywords)>;

using OnBannerAdImpression = Delegate<void(const std::string& adNetwork, const std::string& placementId, double revenue,
                                           const std::string& adUnitID, int priority)>;
using OnBannerAdClicked = Delegate<void(bool success, const std::string& adUnitID)>;
using OnBannerAdFinished = Delegate<void(bool success, const std::string& adUnitID)>;
using OnBannerAdRequested = Delegate<void(const std::string& adUnitID, const std::string& keywords)>;
using OnBannerAdLoaded = Delegate<void(const std::string& adUnitID)>;
using OnBannerAdFailed = Delegate<void(const std::string& adUnitID, const std::string& reason)>;
using BannerVisibilityChangeDelegate = Delegate<void(bool bannerVisibility)>;

// Read-only view of the ad configuration. The texts come back by value, so a caller may keep them
// after the settings object is gone.
class IAdSettings {
 public:
  virtual ~IAdSettings() = default;
  virtual std::string GetAppID() = 0;
  virtual std::string GetIronSourceApplicationKey() = 0;
  virtual std::string GetInterstitialAdID() = 0;
  virtual std::string GetRewardedAdID() = 0;
  virtual std::string GetBannerAdID() = 0;
  virtual std::string GetMintegralAppID() = 0;
  virtual std::string GetMintegralAppKey() = 0;
  virtual std::string GetGADAppId() = 0;
  virtual std::string GetAppLovinSDKKey() = 0;
  virtual std::string GetSnapAppStoreAppId() = 0;
  virtual std::string GetSKAdNetworkIDs() = 0;
  // The returned pointer shares ownership, so the adapter stays alive for as long as a caller
  // holds it, even if the settings object is released first.
  virtual std::shared_ptr<ads::IAdProviderAdapter> GetAdapter() = 0;
  virtual std::string GetAdjustIAPToken() = 0;
  virtual std::string GetAdjustSubscriptionToken() = 0;
  virtual std::string GetAdjustPrePermissionPromptToken() = 0;
  virtual std::string GetAdjustApplePopupToken() = 0;
  virtual std::string GetAdNetworkGameID() = 0;
};

// Implementations provide every method below, as all of them are pure virtual. None is const, so
// even a plain query needs a non-const manager.
class IAdManager : public IModule, public IConfigurable<IAdSettings> {
 public:
  virtual std::shared_ptr<ads::AdRuleConfiguration> AdConfiguration() = 0;
  // This and the next four queries have no setter in this class, so the implementation has to keep
  // the values current itself.
  virtual engine::UtcTime LastFailTime() = 0;
  virtual int GamesPlayedSinceLastInterstitial() = 0;
  virtual int LastPlayedLevel() = 0;
  virtual bool CurrentRewardedWatchStatus() = 0;
  virtual float CurrentProgressLevel() = 0;

  // Listeners get one struct instead of a list of arguments, so a field can be added without
  // changing the delegate type. The struct names its ad format, which lets one listener tell
  // banner, interstitial and rewarded revenue apart.
  virtual void SubscribeImpressionDataEvent(ImpressionDataEventCallback callback) = 0;
  // Delegates compare by target and method name. One made from a bare lambda equals only its own
  // copies, so the caller must keep the delegate it subscribed and pass that one or a copy;
  // writing the same lambda again makes an unequal delegate.
  virtual void UnsubscribeImpressionDataEvent(ImpressionDataEventCallback callback) = 0;
  virtual void DispatchImpressionDataEvent(const AdImpressionData& adImpressionData) = 0;

  // The delegate itself does not record an event type, which is why subscribing and unsubscribing
  // both name it.
  virtual void SubscribeAdProviderEvent(AdProviderEventType eventType, OnAdProviderEventSent callback) = 0;
  virtual void UnsubscribeAdProviderEvent(AdProviderEventType eventType, OnAdProviderEventSent callback) = 0;
  // Leaving out the data sends an empty optional, so a listener has to check for a value before it
  // reads the array. The default is taken from the static type of the call: an override that
  // declares another one is ignored when called through this interface.
  virtual void DispatchAdProviderEvent(AdProviderEventType eventType, EventData eventData = std::nullopt) = 0;

  // Returns nothing, unlike ShowInterstitialAd, so a caller that needs the outcome has to follow
  // it through the rewarded events below.
  virtual void ShowRewardedAd(const std::string& context) = 0;
  virtual bool RewardedAdReadyToShow() = 0;

  // The Triggered, Clicked, Dismissed, Rewarded and Finished delegates are one and the same C++
  // type under five names. Passing a handler to the wrong Subscribe method therefore compiles, and
  // only the method name keeps these events apart.
  virtual void SubscribeRewardedAdTriggered(OnRewardedAdTriggered callback) = 0;
  // The first argument is the reward type, not the context that the interstitial impression has in
  // that place. Both delegates are the same C++ type, so a handler shared between them would
  // receive two different meanings.
  virtual void SubscribeRewardedAdImpression(OnRewardedAdImpression callback) = 0;
  virtual void SubscribeRewardedAdClicked(OnRewardedAdClicked callback) = 0;
  virtual void SubscribeRewardedAdDismissed(OnRewardedAdDismissed callback) = 0;
  virtual void SubscribeRewardedAdStatusChanged(OnRewardedAdStatusChanged callback) = 0;
  virtual void SubscribeRewardedAdRewarded(OnRewardedAdRewarded callback) = 0;
  virtual void SubscribeRewardedAdRequested(OnRewardedAdRequested callback) = 0;
  virtual void SubscribeRewardedAdLoaded(OnRewardedAdLoaded callback) = 0;
  virtual void SubscribeRewardedAdFailed(OnRewardedAdFailed callback) = 0;
  virtual void SubscribeRewardedAdExpired(OnRewardedAdExpired callback) = 0;
  virtual void SubscribeRewardedAdFinished(OnRewardedAdFinished callback) = 0;
  // Each Unsubscribe method takes a delegate rather than a token. The constructor with just a
  // target and a method name makes one that is equal to the subscribed delegate without needing
  // its body.
  virtual void UnsubscribeRewardedAdTriggered(OnRewardedAdTriggered callback) = 0;
  virtual void UnsubscribeRewardedAdImpression(OnRewardedAdImpression callback) = 0;
  virtual void UnsubscribeRewardedAdClicked(OnRewardedAdClicked callback) = 0;
  virtual void UnsubscribeRewardedAdDismissed(OnRewardedAdDismissed callback) = 0;
  virtual void UnsubscribeRewardedAdStatusChanged(OnRewardedAdStatusChanged callback) = 0;
  virtual void UnsubscribeRewardedAdRewarded(OnRewardedAdRewarded callback) = 0;
  virtual void UnsubscribeRewardedAdRequested(OnRewardedAdRequested callback) = 0;
  virtual void UnsubscribeRewardedAdLoaded(OnRewardedAdLoaded callback) = 0;
  virtual void UnsubscribeRewardedAdFailed(OnRewardedAdFailed callback) = 0;
  virtual void UnsubscribeRewardedAdExpired(OnRewardedAdExpired callback) = 0;
  virtual void UnsubscribeRewardedAdFinished(OnRewardedAdFinished callback) = 0;
  // The Callback methods are the reporting side of the subscriptions above, and their arguments
  // match the delegate types one for one. Changing a signature means changing the delegate alias
  // with it, and then the listeners.
  virtual void CallbackRewardedAdTriggered(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                            const std::string& placementId, double revenue, const std::string& adUnitID,
                                            int priority) = 0;
  virtual void CallbackRewardedAdClicked(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackRewardedAdDismissed(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackRewardedAdStatusChanged(const std::string& adUnitID, bool status) = 0;
  virtual void CallbackRewardedAdRewarded(const std::string& context, const std::string& adUnitID) = 0;
  // The ad unit comes first here and the keywords second, while Triggered and Clicked put the
  // context first and the ad unit second. All are texts, so swapped arguments compile.
  virtual void CallbackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) = 0;
  // Carries only the ad unit; the interstitial counterpart passes a context before it.
  virtual void CallbackRewardedAdLoaded(const std::string& adUnitID) = 0;
  virtual void CallbackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) = 0;
  virtual void CallbackRewardedAdExpired(const std::string& adUnitID) = 0;
  virtual void CallbackRewardedAdFinished(const std::string& context, const std::string& adUnitID) = 0;

  // An implementation that overrides just one of the two overloads hides the other for calls made
  // through its own type, so it should override both or bring the other in with a using
  // declaration.
  virtual bool ShowInterstitialAd() = 0;
  virtual bool ShowInterstitialAd(InterstitialAdContext context) = 0;
  virtual bool InterstitialAdReadyToShow() = 0;

  virtual void SubscribeInterstitialAdTriggered(OnInterstitialAdTriggered callback) = 0;
  // Rejected exists only for interstitials. It has the same three text arguments as Failed, so
  // nothing but the method chosen tells a refusal from a failure.
  virtual void SubscribeInterstitialAdRejected(OnInterstitialAdRejected callback) = 0;
  virtual void SubscribeInterstitialAdImpression(OnInterstitialAdImpression callback) = 0;
  virtual void SubscribeInterstitialAdClicked(OnInterstitialAdClicked callback) = 0;
  virtual void SubscribeInterstitialAdDismissed(OnInterstitialAdDismissed callback) = 0;
  virtual void SubscribeInterstitialAdRequested(OnInterstitialAdRequested callback) = 0;
  virtual void SubscribeInterstitialAdLoaded(OnInterstitialAdLoaded callback) = 0;
  virtual void SubscribeInterstitialAdFailed(OnInterstitialAdFailed callback) = 0;
  virtual void SubscribeInterstitialAdExpired(OnInterstitialAdExpired callback) = 0;
  virtual void SubscribeInterstitialAdFinished(OnInterstitialAdFinished callback) = 0;
  virtual void UnsubscribeInterstitialAdTriggered(OnInterstitialAdTriggered callback) = 0;
  virtual void UnsubscribeInterstitialAdRejected(OnInterstitialAdRejected callback) = 0;
  virtual void UnsubscribeInterstitialAdImpression(OnInterstitialAdImpression callback) = 0;
  virtual void UnsubscribeInterstitialAdClicked(OnInterstitialAdClicked callback) = 0;
  virtual void UnsubscribeInterstitialAdDismissed(OnInterstitialAdDismissed callback) = 0;
  virtual void UnsubscribeInterstitialAdRequested(OnInterstitialAdRequested callback) = 0;
  virtual void UnsubscribeInterstitialAdLoaded(OnInterstitialAdLoaded callback) = 0;
  virtual void UnsubscribeInterstitialAdFailed(OnInterstitialAdFailed callback) = 0;
  virtual void UnsubscribeInterstitialAdExpired(OnInterstitialAdExpired callback) = 0;
  virtual void UnsubscribeInterstitialAdFinished(OnInterstitialAdFinished callback) = 0;
  virtual void CallbackInterstitialAdTriggered(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                              const std::string& reason) = 0;
  virtual void CallbackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                                const std::string& placementId, double revenue,
                                                const std::string& adUnitID, int priority) = 0;
  virtual void CallbackInterstitialAdClicked(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackInterstitialAdDismissed(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                               const std::string& keywords) = 0;
  virtual void CallbackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                            const std::string& reason) = 0;
  virtual void CallbackInterstitialAdExpired(const std::string& context, const std::string& adUnitID) = 0;
  virtual void CallbackInterstitialAdFinished(const std::string& context, const std::string& adUnitID) = 0;

  // A call without an argument passes -1, so an implementation has to handle a negative width as
  // well as real ones.
  virtual float GetBannerHeight(float width = -1) = 0;
  // Calling it with no arguments asks for a 320 by 50 banner at the bottom centre. To change just
  // the size, a caller still has to spell out the position, because defaults fill in from the
  // right.
  virtual void ShowBannerAd(BannerPosition bannerPosition = BannerPosition::BottomCenter, int bannerWidth = 320,
                            int bannerHeight = 50) = 0;
  virtual void HideBannerAd() = 0;

  // Banner events carry no context. An impression starts directly with the network name and has
  // five arguments, against six for the other two formats.
  virtual void SubscribeBannerImpression(OnBannerAdImpression callback) = 0;
  virtual void SubscribeBannerAdClicked(OnBannerAdClicked callback) = 0;
  virtual void SubscribeBannerAdRequested(OnBannerAdRequested callback) = 0;
  virtual void SubscribeBannerAdLoaded(OnBannerAdLoaded callback) = 0;
  virtual void SubscribeBannerAdFailed(OnBannerAdFailed callback) = 0;
  virtual void SubscribeBannerVisibilityChanged(BannerVisibilityChangeDelegate callback) = 0;
  virtual void UnsubscribeBannerImpression(OnBannerAdImpression callback) = 0;
  virtual void UnsubscribeBannerAdClicked(OnBannerAdClicked callback) = 0;
  virtual void UnsubscribeBannerAdRequested(OnBannerAdRequested callback) = 0;
  virtual void UnsubscribeBannerAdLoaded(OnBannerAdLoaded callback) = 0;
  virtual void UnsubscribeBannerAdFailed(OnBannerAdFailed callback) = 0;
  virtual void UnsubscribeBannerVisibilityChanged(BannerVisibilityChangeDelegate callback) = 0;
  virtual void CallbackBannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                                          const std::string& adUnitID, int priority) = 0;
  // The flag comes first. A string literal converts to bool as true, so passing two literals, such
  // as a context and an ad unit, compiles and reports success.
  virtual void CallbackBannerAdClicked(bool success, const std::string& adUnitID) = 0;
  virtual void CallbackBannerAdRequested(const std::string& adUnitID, const std::string& keywords) = 0;
  virtual void CallbackBannerAdLoaded(const std::string& adUnitID) = 0;
  virtual void CallbackBannerAdFailed(const std::string& adUnitID, const std::string& reason) = 0;
  virtual void CallbackBannerVisibilityChanged(bool bannerVisibility) = 0;

  // Answers with the same enum that the consent manager's applied event passes as its
  // applicability.
  virtual ConsentApplicability IsConsentApplicable() = 0;
};

}  // namespace plix::core

// Placed after the namespace closes because a template from engine cannot be specialized from
// inside plix::core.
template <>
struct engine::EnumNames<plix::core::AdFormat> {
  // The position is the enum value: Rewarded is 2, and names[2] is "Rewarded". With the size
  // raised but a name left out, the last entry would silently be an empty view.
  static constexpr std::array<std::string_view, 3> names{"Banner", "Interstitial", "Rewarded"};
};
