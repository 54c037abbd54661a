#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/analytics/analytics_adaptor.h"
#include "sdk/analytics/analytics_settings.h"
#include "sdk/core/i_ab_testing_manager.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/i_analytics_manager.h"
#include "sdk/core/i_consent_manager.h"
#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/i_ui_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"

namespace plix::analytics {

// The SDK's analytics module. It owns no destination: it activates each adaptor of its settings once
// that adaptor's start-up step has reported (the adaptor then gets the backend user id and replays what
// it queued), and once its own step has reported it hears the game, screen, ad, remote-configuration
// and consent events and hands each to every adaptor, in settings order, through the operation of its
// kind. It keeps session tracking informed of pauses and resumes, a shown ad counting as a pause.
//
// Nothing an adaptor or a sender gets wrong leaves the module: event data that does not have the
// layout of its kind is logged and dropped before any adaptor sees it, and an adaptor that fails is
// logged with the operation while the adaptors after it still get the event.
class AnalyticsManager : public core::ModuleBase<core::IAnalyticsManager, core::IAnalyticsSettings, AnalyticsSettings>,
                         public core::ModuleContext<core::module_keys::Analytics> {
 public:
  enum class SupportedContextKeys { Base };

  ~AnalyticsManager() override;

  // True once the module's step has reported with analytics on and every source is heard.
  bool IsReadyToTrack() override { return initCompleted; }
  // Hands the consent to every listed adaptor (twice to one listed twice) while analytics is on.
  void SetConsent(bool isConsentGranted) override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
  // The settings must be an `AnalyticsSettings`; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IAnalyticsSettings> settings) override;

  // Each adaptor of the settings once, in the order of its first appearance.
  const std::vector<std::shared_ptr<AnalyticsAdaptor>>& Adapters() const { return _adapters; }

  // Game events.
  void TrackHardcoreUserModel(const EventData& eventData);
  void TrackHighValueUserModel(const EventData& eventData);
  void TrackAdChurnModel(const EventData& eventData);
  void TrackAdChurnSegments(const EventData& eventData);
  void TrackLevelStart(const EventData& eventData);
  void TrackLevelComplete(const EventData& eventData);
  void TrackLevelFail(const EventData& eventData);
  void TrackCustomEvent(const EventData& eventData);
  void TrackLevelProgress(const EventData& eventData);
  void TrackLevelResumed(const EventData& eventData);
  void TrackSessionStateUpdate(const EventData& eventData);
  void TrackLevelStateUpdate(const EventData& eventData);
  void TrackIAPRequested(const EventData& eventData);
  void TrackIAPResponse(const EventData& eventData);
  void TrackSubscriptionRequested(const EventData& eventData);
  void TrackSubscriptionResponse(const EventData& eventData);
  void TrackIDFAResponse(const EventData& eventData);
  void TrackSessionStart(const EventData& eventData);
  void TrackSessionEnd(const EventData& eventData);
  void TrackSessionPause(const EventData& eventData);
  void TrackSessionContinue(const EventData& eventData);
  void TrackSignUp(const EventData& eventData);
  void TrackExternalEvent(const EventData& eventData);
  void TrackPlixConsentPopupOpened(const EventData& eventData);
  void TrackPlixConsentPopupResult(const EventData& eventData);
  void TrackATTPopupOpened(const EventData& eventData);
  void TrackATTPopupResult(const EventData& eventData);
  void TrackATTBypassed(const EventData& eventData);

  // Screen events.
  void TrackSettingsSoundClick(const EventData& eventData);
  void TrackSettingsVibrationClick(const EventData& eventData);
  void TrackSettingsGDPRClick(const EventData& eventData);
  void TrackConsentPopupOpened(const EventData& eventData);

  // Ad events.
  void TrackCustomAdImpression(const core::AdImpressionData& adImpressionData);
  void TrackRewardedAdTrigger(const std::string& context, const std::string& adUnitID);
  void TrackRewardedAdImpression(const std::string& context, const std::string& adNetwork,
                                 const std::string& placementId, double revenue, const std::string& adUnitID,
                                 int priority);
  void TrackRewardedAdClick(const std::string& context, const std::string& adUnitID);
  void TrackRewardedAdDismiss(const std::string& context, const std::string& adUnitID);
  void TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status);
  void TrackRewardedAdReward(const std::string& context, const std::string& adUnitID);
  void TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords);
  void TrackRewardedAdLoaded(const std::string& adUnitID);
  void TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason);
  void TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID);
  void TrackInsterstitialAdRejected(const std::string& context, const std::string& adUnitID, const std::string& reason);
  void TrackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                     const std::string& placementId, double revenue, const std::string& adUnitID,
                                     int priority);
  void TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID);
  void TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID);
  void TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                    const std::string& keywords);
  void TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID);
  void TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID, const std::string& reason);
  void TrackBannerImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                             const std::string& adUnitID, int priority);
  void TrackBannerAdRequested(const std::string& adUnitID, const std::string& keywords);
  void TrackBannerAdLoaded(const std::string& adUnitID);
  void TrackBannerAdFailed(const std::string& adUnitID, const std::string& reason);
  void TrackBannerClick(bool success, const std::string& adUnitID);

  // Consent changes: a consent applied again (`Skip`) is not an event.
  void TrackConsentStatusChange(core::ConsentChangeReason reason, core::ConsentApplicability applicability,
                                bool analyticsConsent, bool adConsent);

  // Operations no source of the SDK calls.
  void TrackResourceProgression(int amount);
  void TrackResourceAd(int amount);
  // Element 0 names a player-model ad type.
  void TrackAdRequestTimeout(const EventData& eventData);
  void TrackFakeNativeConsentPopupOpened(const EventData& eventData);
  void TrackFakeNativeConsentPopupResult(const EventData& eventData);

 private:
  // The kinds of full-screen ad that count as a pause while they are up.
  enum class ShownAd { None, Rewarded, Interstitial };

  void OnAdaptorInitialized(const std::shared_ptr<AnalyticsAdaptor>& adaptor);
  void SetUserId(AnalyticsAdaptor& adaptor);
  void OnModulesLoaded();
  void RegisterGameEvents(core::IGameEventManager& events);
  void RegisterUIEvents(core::IUIManager& ui);
  // Subscribes every ad event handler, or with `subscribe` false takes them off.
  void WireAdEvents(core::IAdManager& ads, bool subscribe);
  void OnRemoteConfigsFetched();
  // The pause that a shown ad stands for: begun at its trigger, ended when it is dismissed, or when
  // it fails after its trigger (it was never shown, so no dismissal follows).
  void BeginAdPause(ShownAd ad);
  void EndAdPause(ShownAd ad, bool dismissed);
  void UpdateTracking(bool pause);
  bool AnalyticsEnabled() const;
  // Calls `call` on every adaptor of `_adapters`; one that fails is logged and skipped.
  template <class Call>
  void FanOut(std::string_view operation, const Call& call);
  // Writes the ad event's log line, then fans it out.
  template <class Call>
  void TrackAd(std::string_view logName, std::string_view operation, const Call& call);
  // Reads the event data as its kind's layout and writes the log line (`prepare` does both and
  // returns the call to make on each adaptor); data that does not fit reaches no adaptor.
  template <class Prepare>
  void Track(std::string_view operation, const EventData& eventData, const Prepare& prepare);
  // Calls `call` on every adaptor of the settings list, duplicates included.
  template <class Call>
  void ForEachListed(std::string_view operation, const Call& call);
  void Unsubscribe();

  std::vector<std::shared_ptr<AnalyticsAdaptor>> _adapters;
  std::shared_ptr<core::SDKInitializationStep> moduleStep_;
  std::vector<std::shared_ptr<core::SDKInitializationStep>> adaptorSteps_;
  ShownAd adPause_ = ShownAd::None;
  bool adEventsWired_ = false;
  std::weak_ptr<core::IGameEventManager> gameEvents_;
  std::weak_ptr<core::IUIManager> ui_;
  std::weak_ptr<core::IAdManager> ads_;
  std::weak_ptr<core::IABTestingManager> abTesting_;
  std::weak_ptr<core::IConsentManager> consent_;
};

}  // namespace plix::analytics

template <>
struct engine::EnumNames<plix::analytics::AnalyticsManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
