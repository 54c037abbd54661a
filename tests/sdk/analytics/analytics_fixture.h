/*
 * Puts the analytics module into a running hub and turns everything it sends out into text that a
 * test can compare. A test adds its adaptors, calls Start, raises an event on a source module or
 * calls the manager directly, and then reads the recorded entries. Start leaves the adaptors' own
 * start-up steps held, so an adaptor stays unready until Report is called with its StepOf. Two
 * records run side by side: a journal shared by the adaptors, which shows the order between them,
 * and the list that each adaptor keeps for itself.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sdk/ads/ad_manager.h"
#include "sdk/analytics/analytics_manager.h"
#include "sdk/analytics/analytics_settings.h"
#include "tests/sdk/sdk_fixture.h"

namespace analytics_test {

using plix::analytics::AnalyticsAdaptor;
using plix::analytics::AnalyticsManager;
using plix::analytics::AnalyticsSettings;
using plix::analytics::TextMap;
using plix::core::ConsentApplicability;
using plix::core::ConsentChangeReason;
using plix::core::EventData;
using plix::core::Text;
using plix::core::TextArray;

// An adaptor that writes every call it gets, with its arguments, into a journal shared with the test
// ("Recorder: TrackLevelStart([3,10])"), and throws from the operations the test names.
class RecordingAdaptor : public AnalyticsAdaptor {
 public:
  // The name prefixes this adaptor's journal entries and is also how log lines refer to it. The
  // journal pointer is shared, so several adaptors given the same one write into a single
  // sequence.
  RecordingAdaptor(std::string name, std::shared_ptr<std::vector<std::string>> journal);

  // Its own calls, without the name.
  std::vector<std::string> calls;
  // Holds bare operation names as they appear in the entries, such as "TrackLevelStart", without
  // arguments or adaptor name. It can be changed between events, so an adaptor may start up
  // normally and fail later.
  std::set<std::string> throwFrom;

  // Leaves no entry in the record, so a test can ask for readiness without disturbing the calls it
  // compares. It turns true once the adaptor's own start-up step has reported.
  bool IsAdaptorReady() override;
  // Plain text is recorded without quotes: the id user-7 gives "SetUserId(user-7)".
  void SetUserId(const std::string& userId) override;
  void ClearQueue() override;
  // Booleans are recorded as "True" and "False", with a capital letter, and the expected strings
  // must use the same form.
  void OnApplicationPause(bool pauseStatus) override;
  // Event data is recorded as a bracketed list, so the elements 3 and 10 give
  // "TrackLevelStart([3,10])". Data without a value is recorded as "none", which keeps it apart
  // from an empty list.
  void TrackLevelStart(const EventData& eventData) override;
  void TrackLevelComplete(const EventData& eventData) override;
  void TrackLevelFail(const EventData& eventData) override;
  void TrackCustomEvent(const EventData& eventData) override;
  void TrackLevelProgress(const EventData& eventData) override;
  void TrackLevelResumed(const EventData& eventData) override;
  void TrackIAPRequested(const EventData& eventData) override;
  void TrackIAPResponse(const EventData& eventData) override;
  void TrackSubscriptionRequested(const EventData& eventData) override;
  void TrackSubscriptionResponse(const EventData& eventData) override;
  void TrackResourceProgression(int amount) override;
  void TrackResourceAd(int amount) override;
  // The entry carries just the network name out of the impression data, as in
  // "TrackCustomAdImpression(Network)". A change in another field of the data does not show in the
  // record.
  void TrackCustomAdImpression(const plix::core::AdImpressionData& adImpressionData) override;
  void TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                 const std::string& placementId, double revenue, const std::string& adUnitID) override;
  void TrackRewardedAdClick(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdDismiss(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) override;
  void TrackRewardedAdReward(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) override;
  void TrackRewardedAdLoaded(const std::string& adUnitID) override;
  void TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) override;
  void TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                   const std::string& reason) override;
  void TrackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                     const std::string& placementId, double revenue,
                                     const std::string& adUnitID) override;
  void TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                    const std::string& keywords) override;
  void TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                 const std::string& reason) override;
  void TrackSettingsVibrationClick(const EventData& eventData) override;
  void TrackSettingsSoundClick(const EventData& eventData) override;
  void TrackSettingsGDPRClick(const EventData& eventData) override;
  // IsConsentGranted is inherited from the base class, and a test expects it to be false after
  // SetConsent(false), so the call has an effect beyond its entry.
  void SetConsent(bool isConsentGranted) override;
  void TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                               const std::string& adUnitID) override;
  void TrackBannerRequested(const std::string& adUnitID, const std::string& keywords) override;
  void TrackBannerLoaded(const std::string& adUnitID) override;
  void TrackBannerFailed(const std::string& adUnitID, const std::string& reason) override;
  void TrackBannerClick(const std::string& adUnitID) override;
  // The ad type is recorded by its name, or by its number when it has none: 7 gives
  // "TrackAdRequestTimeout(7)".
  void TrackAdRequestTimeout(plix::ml::AdType adType) override;
  void TrackSessionStart(const Text& sdkVersion, const Text& sessionID, const Text& startTime, const Text& freshMemory,
                         const Text& sessionNo) override;
  void TrackSessionEnd(const Text& sdkVersion, const Text& sessionID, const Text& endTime, const Text& duration,
                       const Text& sessionNo) override;
  void TrackSessionContinue(const Text& sdkVersion, const Text& sessionID, const Text& continueTime,
                            const Text& duration, const Text& freshMemory, const Text& sessionNo) override;
  void TrackSessionPause(const Text& sdkVersion, const Text& sessionID, const Text& pauseTime, const Text& duration,
                         const Text& sessionNo) override;
  // Enumerators are recorded by name, giving for instance
  // "TrackConsentStatusChange(Forced,Unknown,True,False)".
  void TrackConsentStatusChange(ConsentChangeReason reason, ConsentApplicability applicability, bool analyticsConsent,
                                bool adConsent) override;
  void TrackConsentPopupOpen(const Text& reason) override;
  // The map is recorded in braces as key=value pairs, as in
  // "TrackHardcoreUserModel(0.7,{f1=3,f2=2})".
  void TrackHardcoreUserModel(const Text& probability, const TextMap& featureValues) override;
  void TrackHighValueUserModel(const Text& probability, const TextMap& featureValues) override;
  void TrackAdChurnModel(const Text& pAdChurn, const Text& pIntAdChurn, const Text& pRewAdChurn,
                         const Text& pAdChurnNoReturn, const Text& pIntAdChurnNoReturn,
                         const Text& pRewAdChurnNoReturn) override;
  void TrackAdChurnSegments(const Text& pSerialChurner, const Text& pAdTolerator, const Text& pIntAdChurn,
                            const Text& pIntAdChurnNoReturn) override;
  void TrackSessionStateUpdate(const EventData& eventData) override;
  void TrackLevelStateUpdate(const EventData& eventData) override;
  void TrackSignUp(const Text& appVersion, const Text& deviceModel) override;
  void TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled, const Text& errorMsg) override;
  void TrackPlixConsentPopupOpened(const EventData& eventData) override;
  void TrackPlixConsentPopupResult(const EventData& eventData) override;
  void TrackATTPopupOpened() override;
  void TrackATTPopupResult(const EventData& eventData) override;
  void TrackATTBypassResult(const EventData& eventData) override;
  void TrackFakeNativeConsentPopupOpened() override;
  void TrackFakeNativeConsentPopupResult(const EventData& eventData) override;
  void TrackRemoteConfigValues(const EventData& eventData) override;
  void TrackExternalEvent(const EventData& eventData) override;

 private:
  // Takes a varying number of arguments of mixed types, so one helper can serve all the operations
  // above. Being a template, it can be used just where its definition is visible.
  template <class... Args>
  void Note(const std::string& operation, const Args&... args);

  // Shared ownership keeps the journal alive for as long as either the fixture or an adaptor still
  // holds it.
  std::shared_ptr<std::vector<std::string>> journal_;
};

// A UI module stand-in with a working screen event bus.
class ScreenEvents : public plix_test::FakeUIManager {
 public:
  using FakeUIManager::FakeUIManager;
  // The subscriptions are real here because the analytics module hears the settings buttons and
  // the consent popup through this bus.
  void SubscribeUIEvent(plix::core::UIEventType type, plix::core::OnEventSent callback) override;
  void UnsubscribeUIEvent(plix::core::UIEventType type, plix::core::OnEventSent callback) override;
  void DispatchUIEvent(plix::core::UIEventType type, EventData eventData) override;

 private:
  // One event object for each screen event kind, so that kinds do not share their listeners.
  std::map<plix::core::UIEventType, plix::core::OnEventSent::Event> listeners_;
};

// An A/B module stand-in whose remote values are the test's JSON text.
class RemoteValues : public plix_test::FakeABTestingManager {
 public:
  using FakeABTestingManager::FakeABTestingManager;
  // Reads the member at the moment of the call, so a test may replace the text between two
  // fetches.
  std::string GetRemoteConfigJSON() override { return json; }
  // Starts as an empty but valid JSON object, so a test that sets nothing still hands over
  // well-formed text.
  std::string json = "{}";
};

// The hub with the real analytics module over recording adaptors, each with a start-up step the test
// reports, the module's own step held likewise; real game event, data and ad modules (the ad module
// only as the callback hub), and stand-ins of the UI, A/B and consent modules.
class AnalyticsTest : public sdk_test::SdkTest {
 protected:
  AnalyticsTest();
  ~AnalyticsTest() override;

  // A recording adaptor with a held start-up step of its own, appended to the settings list.
  std::shared_ptr<RecordingAdaptor> AddAdaptor(const std::string& name);
  // Lists an adaptor in the settings (again).
  void List(const std::shared_ptr<AnalyticsAdaptor>& adaptor);
  // Uses at(), which throws for a name that was never added. The index operator would instead
  // insert a null step and fail later, at its first use. Since the name is the key, adaptors that
  // need separate steps need different names.
  std::shared_ptr<sdk_test::HeldStep> StepOf(const std::string& adaptorName) { return adaptorSteps.at(adaptorName); }
  // Starts the hub with analytics (and ads) on or off, reports the data module's step and then the
  // module's.
  void Start(bool analyticsEnabled = true, bool advertisementEnabled = true);
  // Reports the step and steps frames until it has reported.
  void Report(const std::shared_ptr<sdk_test::HeldStep>& step);
  // Forgets the adaptor calls so far.
  void ClearCalls() { adaptorCalls->clear(); }

  // ClearCalls empties this journal in place, so adaptors holding the pointer go on writing to it.
  // It does not touch the `calls` list of an adaptor, which a test has to clear separately.
  std::shared_ptr<std::vector<std::string>> adaptorCalls = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<AnalyticsManager> analytics = std::make_shared<AnalyticsManager>();
  std::shared_ptr<AnalyticsSettings> settings = std::make_shared<AnalyticsSettings>();
  // Held until a test reports it, which makes the time before the module listens to its sources
  // observable.
  std::shared_ptr<sdk_test::HeldStep> moduleStep = std::make_shared<sdk_test::HeldStep>("AnalyticsStep");
  std::map<std::string, std::shared_ptr<sdk_test::HeldStep>> adaptorSteps;
  // A real ad manager, because the pause and the tracking of ads are driven through its callbacks.
  std::shared_ptr<plix::ads::AdManager> ads = std::make_shared<plix::ads::AdManager>();
  // This pointer and the two after it have no initialiser, unlike the members above, so they are
  // null until assigned and must be set before the hub needs them.
  std::shared_ptr<ScreenEvents> ui;
  std::shared_ptr<RemoteValues> abTesting;
  std::shared_ptr<plix_test::FakeConsentManager> consent;
};

}  // namespace analytics_test
