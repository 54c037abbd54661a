#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/runtime/ordered_map.h"
#include "engine/json.h"
#include "engine/result.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"
#include "sdk/core/sdk_initialization_step.h"

namespace plix::analytics {

using core::EventData;
using core::Text;

// Texts by name in the order they were first added; a name added again keeps its place.
using TextMap = backend::runtime::OrderedMap<std::string, std::string>;

// One analytics destination of the SDK: a designer asset that the analytics module hands every event
// to, one operation per event kind. This base ignores every event; a destination overrides the kinds
// it sends. An adaptor is not ready (and queues what it receives) until the module activates it once
// its own start-up step has reported.
class AnalyticsAdaptor {
 public:
  // `name` is the adaptor asset's name, which the module's log lines show.
  explicit AnalyticsAdaptor(std::string name = "AnalyticsAdaptor");
  virtual ~AnalyticsAdaptor() = default;
  AnalyticsAdaptor(const AnalyticsAdaptor&) = delete;
  AnalyticsAdaptor& operator=(const AnalyticsAdaptor&) = delete;

  virtual bool IsAdaptorReady() { return isAdaptorReady; }
  virtual void SetUserId(const std::string& /*userId*/) {}
  // Sends, in arrival order, what was queued before the adaptor was ready.
  virtual void ClearQueue() {}
  virtual void OnApplicationPause(bool /*pauseStatus*/) {}
  virtual void TrackLevelStart(const EventData& /*eventData*/) {}
  virtual void TrackLevelComplete(const EventData& /*eventData*/) {}
  virtual void TrackLevelFail(const EventData& /*eventData*/) {}
  virtual void TrackCustomEvent(const EventData& /*eventData*/) {}
  virtual void TrackLevelProgress(const EventData& /*eventData*/) {}
  virtual void TrackLevelResumed(const EventData& /*eventData*/) {}
  virtual void TrackIAPRequested(const EventData& /*eventData*/) {}
  virtual void TrackIAPResponse(const EventData& /*eventData*/) {}
  virtual void TrackSubscriptionRequested(const EventData& /*eventData*/) {}
  virtual void TrackSubscriptionResponse(const EventData& /*eventData*/) {}
  virtual void TrackResourceProgression(int /*amount*/) {}
  virtual void TrackResourceAd(int /*amount*/) {}
  virtual void TrackCustomAdImpression(const core::AdImpressionData& /*adImpressionData*/) {}
  virtual void TrackRewardedAdTrigger(const std::string& /*rewardType*/, const std::string& /*adUnitID*/) {}
  virtual void TrackRewardedAdImpression(const std::string& /*rewardType*/, const std::string& /*adNetwork*/,
                                         const std::string& /*placementId*/, double /*revenue*/,
                                         const std::string& /*adUnitID*/) {}
  virtual void TrackRewardedAdClick(const std::string& /*rewardType*/, const std::string& /*adUnitID*/) {}
  virtual void TrackRewardedAdDismiss(const std::string& /*rewardType*/, const std::string& /*adUnitID*/) {}
  virtual void TrackRewardedAdStatusChanged(const std::string& /*adUnitId*/, bool /*status*/) {}
  virtual void TrackRewardedAdReward(const std::string& /*rewardType*/, const std::string& /*adUnitID*/) {}
  virtual void TrackRewardedAdRequested(const std::string& /*adUnitID*/, const std::string& /*keywords*/) {}
  virtual void TrackRewardedAdLoaded(const std::string& /*adUnitID*/) {}
  virtual void TrackRewardedAdFailed(const std::string& /*adUnitID*/, const std::string& /*reason*/) {}
  virtual void TrackInterstitialAdTrigger(const std::string& /*context*/, const std::string& /*adUnitID*/) {}
  virtual void TrackInterstitialAdRejected(const std::string& /*context*/, const std::string& /*adUnitID*/,
                                           const std::string& /*reason*/) {}
  virtual void TrackInterstitialAdImpression(const std::string& /*context*/, const std::string& /*adNetwork*/,
                                             const std::string& /*placementId*/, double /*revenue*/,
                                             const std::string& /*adUnitID*/) {}
  virtual void TrackInterstitialAdClick(const std::string& /*context*/, const std::string& /*adUnitID*/) {}
  virtual void TrackInterstitialAdDismiss(const std::string& /*context*/, const std::string& /*adUnitID*/) {}
  virtual void TrackInterstitialAdRequested(const std::string& /*context*/, const std::string& /*adUnitID*/,
                                            const std::string& /*keywords*/) {}
  virtual void TrackInterstitialAdLoaded(const std::string& /*context*/, const std::string& /*adUnitID*/) {}
  virtual void TrackInterstitialAdFailed(const std::string& /*context*/, const std::string& /*adUnitID*/,
                                         const std::string& /*reason*/) {}
  virtual void TrackSettingsVibrationClick(const EventData& /*eventData*/) {}
  virtual void TrackSettingsSoundClick(const EventData& /*eventData*/) {}
  virtual void TrackSettingsGDPRClick(const EventData& /*eventData*/) {}
  virtual void SetConsent(bool isConsentGranted) { this->isConsentGranted = isConsentGranted; }
  virtual void TrackBannerAdImpression(const std::string& /*adNetwork*/, const std::string& /*placementId*/,
                                       double /*revenue*/, const std::string& /*adUnitID*/) {}
  virtual void TrackBannerRequested(const std::string& /*adUnitID*/, const std::string& /*keywords*/) {}
  virtual void TrackBannerLoaded(const std::string& /*adUnitID*/) {}
  virtual void TrackBannerFailed(const std::string& /*adUnitID*/, const std::string& /*reason*/) {}
  virtual void TrackBannerClick(const std::string& /*adUnitID*/) {}
  virtual void TrackAdRequestTimeout(ml::AdType /*adType*/) {}
  virtual void TrackSessionStart(const Text& /*sdkVersion*/, const Text& /*sessionID*/, const Text& /*startTime*/,
                                 const Text& /*freshMemory*/, const Text& /*sessionNo*/) {}
  virtual void TrackSessionEnd(const Text& /*sdkVersion*/, const Text& /*sessionID*/, const Text& /*endTime*/,
                               const Text& /*duration*/, const Text& /*sessionNo*/) {}
  virtual void TrackSessionContinue(const Text& /*sdkVersion*/, const Text& /*sessionID*/, const Text& /*continueTime*/,
                                    const Text& /*duration*/, const Text& /*freshMemory*/, const Text& /*sessionNo*/) {}
  virtual void TrackSessionPause(const Text& /*sdkVersion*/, const Text& /*sessionID*/, const Text& /*pauseTime*/,
                                 const Text& /*duration*/, const Text& /*sessionNo*/) {}
  virtual void TrackConsentStatusChange(core::ConsentChangeReason /*reason*/,
                                        core::ConsentApplicability /*applicability*/, bool /*analyticsConsent*/,
                                        bool /*adConsent*/) {}
  virtual void TrackConsentPopupOpen(const Text& /*reason*/) {}
  virtual void TrackHardcoreUserModel(const Text& /*probability*/, const TextMap& /*featureValues*/) {}
  virtual void TrackHighValueUserModel(const Text& /*probability*/, const TextMap& /*featureValues*/) {}
  virtual void TrackAdChurnModel(const Text& /*pAdChurn*/, const Text& /*pIntAdChurn*/, const Text& /*pRewAdChurn*/,
                                 const Text& /*pAdChurnNoReturn*/, const Text& /*pIntAdChurnNoReturn*/,
                                 const Text& /*pRewAdChurnNoReturn*/) {}
  virtual void TrackAdChurnSegments(const Text& /*pSerialChurner*/, const Text& /*pAdTolerator*/,
                                    const Text& /*pIntAdChurn*/, const Text& /*pIntAdChurnNoReturn*/) {}
  virtual void TrackSessionStateUpdate(const EventData& /*eventData*/) {}
  virtual void TrackLevelStateUpdate(const EventData& /*eventData*/) {}
  virtual void TrackSignUp(const Text& /*appVersion*/, const Text& /*deviceModel*/) {}
  virtual void TrackIDFAResponse(const Text& /*advertisingId*/, const Text& /*trackingEnabled*/,
                                 const Text& /*errorMsg*/) {}
  virtual void TrackPlixConsentPopupOpened(const EventData& /*eventData*/) {}
  virtual void TrackPlixConsentPopupResult(const EventData& /*eventData*/) {}
  virtual void TrackATTPopupOpened() {}
  virtual void TrackATTPopupResult(const EventData& /*eventData*/) {}
  virtual void TrackATTBypassResult(const EventData& /*eventData*/) {}
  virtual void TrackFakeNativeConsentPopupOpened() {}
  virtual void TrackFakeNativeConsentPopupResult(const EventData& /*eventData*/) {}
  virtual void TrackRemoteConfigValues(const EventData& /*eventData*/) {}
  virtual void TrackExternalEvent(const EventData& /*eventData*/) {}

  // The adaptor's own start-up step: the one given, else the step of the SDK's graph that the
  // designer data names (none when it names none).
  std::shared_ptr<core::SDKInitializationStep> InitStep() const;
  void InitStep(std::shared_ptr<core::SDKInitializationStep> step) { initStep_ = std::move(step); }
  // From now on the adaptor is ready: what it receives goes to its destination at once.
  void Activate() { isAdaptorReady = true; }
  bool IsConsentGranted() const { return isConsentGranted; }
  const std::string& Name() const { return name_; }

  // The start-up step's name (designer data).
  std::string initStep;

  // The adaptor a designer asset names by its class name ("AnalyticsAdaptor" is this base); null for
  // a name that is none of them.
  static std::shared_ptr<AnalyticsAdaptor> Create(std::string_view className, std::string name);
  // The adaptor described by the asset at `path` ({"type": class name, "initStep": step name}), named
  // after the asset.
  static engine::Result<std::shared_ptr<AnalyticsAdaptor>> Load(std::string_view path);

 protected:
  bool isConsentGranted = true;
  bool isAdaptorReady = false;

 private:
  std::string name_;
  std::shared_ptr<core::SDKInitializationStep> initStep_;
};

// The queue of a concrete adaptor: while the adaptor is not ready its events wait here, in memory
// only, in arrival order; once it is ready they go to the destination at once. A record leaves the
// queue only once it has been sent, so a replay that an error stops keeps exactly the records still
// to send, and the next replay sends none of them twice.
template <class Record>
class EventQueue {
 public:
  template <class Send>
  void SendOrQueue(bool ready, Record record, Send&& send) {
    if (ready) {
      send(record);
      return;
    }
    queued_.push_back(std::move(record));
  }

  template <class Send>
  void Replay(Send&& send) {
    while (!queued_.empty()) {
      send(queued_.front());
      queued_.pop_front();
    }
  }

  const std::deque<Record>& Records() const { return queued_; }

 private:
  std::deque<Record> queued_;
};

}  // namespace plix::analytics

// A settings asset lists its adaptors by asset path; an asset listed twice is one adaptor.
template <>
struct engine::json::Codec<std::vector<std::shared_ptr<plix::analytics::AnalyticsAdaptor>>> {
  static bool Read(const Json& j, std::vector<std::shared_ptr<plix::analytics::AnalyticsAdaptor>>& out,
                   std::string& error);
};
