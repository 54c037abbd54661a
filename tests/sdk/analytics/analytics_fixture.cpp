/*
 * Turns calls on an analytics adaptor into readable text and sets up the fixture that drives the
 * analytics module with such adaptors. A recorded call passes through Note, which writes the
 * operation and its arguments with the Show overloads, keeps the line in the adaptor's own list
 * and adds it to a journal that the fixture's adaptors share, giving the order across them. The
 * fixture's constructor binds the managers and fakes; a test then adds adaptors, calls Start and
 * reports the adaptor steps itself.
 */
#include "tests/sdk/analytics/analytics_fixture.h"

#include <stdexcept>

#include "engine/invariant.h"

namespace analytics_test {
namespace {

using engine::invariant::ToString;

std::string Show(const std::string& text) { return text; }
// A missing text is written as null, which keeps it distinct from an empty one, written as
// nothing.
std::string Show(const Text& text) { return text ? *text : "null"; }
std::string Show(int number) { return ToString(number); }
std::string Show(double number) { return ToString(number); }
// A raw string literal passed to Show would land here, because the built-in pointer to bool
// conversion outranks the one to std::string. Arguments meant as text must therefore already be
// std::string or Text.
std::string Show(bool flag) { return std::string(ToString(flag)); }
// No data at all gives none and an empty list gives []; the two entries 1 and 0 give [1,0].
std::string Show(const EventData& data) {
  if (!data) return "none";
  std::string text = "[";
  for (std::size_t i = 0; i < data->size(); ++i) text += (i ? "," : "") + Show((*data)[i]);
  return text + "]";
}
// Entries follow the map's own iteration order, as in {a=1,b=2}; an empty map gives {}.
std::string Show(const TextMap& map) {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : map) {
    text += (first ? "" : ",") + key + "=" + value;
    first = false;
  }
  return text + "}";
}
std::string Show(const plix::core::AdImpressionData& data) { return data.AdNetworkName; }
// Limited to enums so that it takes no part in overload choice for other types, while an enum
// passed to Note needs no overload of its own.
template <class E>
requires std::is_enum_v<E> std::string Show(E value) { return engine::EnumName(value); }

}  // namespace

// Note writes to the journal without a check, so it must not be null.
RecordingAdaptor::RecordingAdaptor(std::string name, std::shared_ptr<std::vector<std::string>> journal)
    : AnalyticsAdaptor(std::move(name)), journal_(std::move(journal)) {}

// Writes one call as text and stores it twice: as TrackRewardedAdClick(coins,unit1) in calls, and
// with the adaptor's name in front, as in A: TrackRewardedAdClick(coins,unit1), in the journal.
template <class... Args>
void RecordingAdaptor::Note(const std::string& operation, const Args&... args) {
  // The fold runs left to right and puts a comma before an argument once joined holds text. With
  // no arguments joined stays empty, which gives ClearQueue().
  std::string joined;
  ((joined += (joined.empty() ? "" : ",") + Show(args)), ...);
  auto call = operation + "(" + joined + ")";
  calls.push_back(call);
  journal_->push_back(Name() + ": " + call);
  // Thrown after both writes, so a scripted failure still leaves its call on record. The match is
  // on the operation name alone, and calls to that operation go on throwing while the name stays
  // in throwFrom.
  if (throwFrom.count(operation)) throw std::runtime_error("scripted failure");
}

// Returns the flag a test sets, in place of the base class's rule that activation makes an adaptor
// ready. It records nothing, so asking does not add to the journal.
bool RecordingAdaptor::IsAdaptorReady() { return isAdaptorReady; }
void RecordingAdaptor::SetUserId(const std::string& userId) { Note("SetUserId", userId); }
void RecordingAdaptor::ClearQueue() { Note("ClearQueue"); }
void RecordingAdaptor::OnApplicationPause(bool pauseStatus) { Note("OnApplicationPause", pauseStatus); }
// Methods taking EventData record the whole list as one bracketed argument, so a start with 1 and
// 0 reads TrackLevelStart([1,0]).
void RecordingAdaptor::TrackLevelStart(const EventData& d) { Note("TrackLevelStart", d); }
void RecordingAdaptor::TrackLevelComplete(const EventData& d) { Note("TrackLevelComplete", d); }
void RecordingAdaptor::TrackLevelFail(const EventData& d) { Note("TrackLevelFail", d); }
void RecordingAdaptor::TrackCustomEvent(const EventData& d) { Note("TrackCustomEvent", d); }
void RecordingAdaptor::TrackLevelProgress(const EventData& d) { Note("TrackLevelProgress", d); }
void RecordingAdaptor::TrackLevelResumed(const EventData& d) { Note("TrackLevelResumed", d); }
void RecordingAdaptor::TrackIAPRequested(const EventData& d) { Note("TrackIAPRequested", d); }
void RecordingAdaptor::TrackIAPResponse(const EventData& d) { Note("TrackIAPResponse", d); }
void RecordingAdaptor::TrackSubscriptionRequested(const EventData& d) { Note("TrackSubscriptionRequested", d); }
void RecordingAdaptor::TrackSubscriptionResponse(const EventData& d) { Note("TrackSubscriptionResponse", d); }
void RecordingAdaptor::TrackResourceProgression(int amount) { Note("TrackResourceProgression", amount); }
void RecordingAdaptor::TrackResourceAd(int amount) { Note("TrackResourceAd", amount); }
void RecordingAdaptor::TrackCustomAdImpression(const plix::core::AdImpressionData& data) {
  Note("TrackCustomAdImpression", data);
}
void RecordingAdaptor::TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) {
  Note("TrackRewardedAdTrigger", rewardType, adUnitID);
}
void RecordingAdaptor::TrackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                                 const std::string& placementId, double revenue,
                                                 const std::string& adUnitID) {
  Note("TrackRewardedAdImpression", rewardType, adNetwork, placementId, revenue, adUnitID);
}
void RecordingAdaptor::TrackRewardedAdClick(const std::string& rewardType, const std::string& adUnitID) {
  Note("TrackRewardedAdClick", rewardType, adUnitID);
}
void RecordingAdaptor::TrackRewardedAdDismiss(const std::string& rewardType, const std::string& adUnitID) {
  Note("TrackRewardedAdDismiss", rewardType, adUnitID);
}
// Status, request, load and failure calls carry no reward type, so the unit id comes first, unlike
// in the trigger, click, dismiss and reward calls.
void RecordingAdaptor::TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) {
  Note("TrackRewardedAdStatusChanged", adUnitId, status);
}
void RecordingAdaptor::TrackRewardedAdReward(const std::string& rewardType, const std::string& adUnitID) {
  Note("TrackRewardedAdReward", rewardType, adUnitID);
}
void RecordingAdaptor::TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) {
  Note("TrackRewardedAdRequested", adUnitID, keywords);
}
void RecordingAdaptor::TrackRewardedAdLoaded(const std::string& adUnitID) { Note("TrackRewardedAdLoaded", adUnitID); }
void RecordingAdaptor::TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) {
  Note("TrackRewardedAdFailed", adUnitID, reason);
}
// Interstitial calls all lead with the context, even requests, loads and failures, whose rewarded
// counterparts start with the unit id.
void RecordingAdaptor::TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID) {
  Note("TrackInterstitialAdTrigger", context, adUnitID);
}
void RecordingAdaptor::TrackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                                   const std::string& reason) {
  Note("TrackInterstitialAdRejected", context, adUnitID, reason);
}
void RecordingAdaptor::TrackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                                     const std::string& placementId, double revenue,
                                                     const std::string& adUnitID) {
  Note("TrackInterstitialAdImpression", context, adNetwork, placementId, revenue, adUnitID);
}
void RecordingAdaptor::TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID) {
  Note("TrackInterstitialAdClick", context, adUnitID);
}
void RecordingAdaptor::TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID) {
  Note("TrackInterstitialAdDismiss", context, adUnitID);
}
void RecordingAdaptor::TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                                    const std::string& keywords) {
  Note("TrackInterstitialAdRequested", context, adUnitID, keywords);
}
void RecordingAdaptor::TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) {
  Note("TrackInterstitialAdLoaded", context, adUnitID);
}
void RecordingAdaptor::TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                                 const std::string& reason) {
  Note("TrackInterstitialAdFailed", context, adUnitID, reason);
}
void RecordingAdaptor::TrackSettingsVibrationClick(const EventData& d) { Note("TrackSettingsVibrationClick", d); }
void RecordingAdaptor::TrackSettingsSoundClick(const EventData& d) { Note("TrackSettingsSoundClick", d); }
void RecordingAdaptor::TrackSettingsGDPRClick(const EventData& d) { Note("TrackSettingsGDPRClick", d); }
// The one recording method that also calls the base class, which keeps the consent state. The base
// goes first, so the state is set even when Note is scripted to throw.
void RecordingAdaptor::SetConsent(bool isConsentGranted) {
  AnalyticsAdaptor::SetConsent(isConsentGranted);
  Note("SetConsent", isConsentGranted);
}
void RecordingAdaptor::TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId,
                                               double revenue, const std::string& adUnitID) {
  Note("TrackBannerAdImpression", adNetwork, placementId, revenue, adUnitID);
}
void RecordingAdaptor::TrackBannerRequested(const std::string& adUnitID, const std::string& keywords) {
  Note("TrackBannerRequested", adUnitID, keywords);
}
void RecordingAdaptor::TrackBannerLoaded(const std::string& adUnitID) { Note("TrackBannerLoaded", adUnitID); }
void RecordingAdaptor::TrackBannerFailed(const std::string& adUnitID, const std::string& reason) {
  Note("TrackBannerFailed", adUnitID, reason);
}
void RecordingAdaptor::TrackBannerClick(const std::string& adUnitID) { Note("TrackBannerClick", adUnitID); }
void RecordingAdaptor::TrackAdRequestTimeout(plix::ml::AdType adType) { Note("TrackAdRequestTimeout", adType); }
// The session calls take Text, so a value the caller leaves out is recorded as null and still
// holds its place among the arguments.
void RecordingAdaptor::TrackSessionStart(const Text& sdkVersion, const Text& sessionID, const Text& startTime,
                                         const Text& freshMemory, const Text& sessionNo) {
  Note("TrackSessionStart", sdkVersion, sessionID, startTime, freshMemory, sessionNo);
}
void RecordingAdaptor::TrackSessionEnd(const Text& sdkVersion, const Text& sessionID, const Text& endTime,
                                       const Text& duration, const Text& sessionNo) {
  Note("TrackSessionEnd", sdkVersion, sessionID, endTime, duration, sessionNo);
}
// The only session call with both duration and fresh memory: start has just the memory, end and
// pause just the duration.
void RecordingAdaptor::TrackSessionContinue(const Text& sdkVersion, const Text& sessionID, const Text& continueTime,
                                            const Text& duration, const Text& freshMemory, const Text& sessionNo) {
  Note("TrackSessionContinue", sdkVersion, sessionID, continueTime, duration, freshMemory, sessionNo);
}
void RecordingAdaptor::TrackSessionPause(const Text& sdkVersion, const Text& sessionID, const Text& pauseTime,
                                         const Text& duration, const Text& sessionNo) {
  Note("TrackSessionPause", sdkVersion, sessionID, pauseTime, duration, sessionNo);
}
// Two flags of the same type follow the two enums, analytics consent first and ad consent second;
// the compiler would not notice them swapped.
void RecordingAdaptor::TrackConsentStatusChange(ConsentChangeReason reason, ConsentApplicability applicability,
                                                bool analyticsConsent, bool adConsent) {
  Note("TrackConsentStatusChange", reason, applicability, analyticsConsent, adConsent);
}
void RecordingAdaptor::TrackConsentPopupOpen(const Text& reason) { Note("TrackConsentPopupOpen", reason); }
// The probability arrives as text and is recorded unchanged, followed by the features, as in
// TrackHardcoreUserModel(0.7,{a=1,b=2}).
void RecordingAdaptor::TrackHardcoreUserModel(const Text& probability, const TextMap& featureValues) {
  Note("TrackHardcoreUserModel", probability, featureValues);
}
void RecordingAdaptor::TrackHighValueUserModel(const Text& probability, const TextMap& featureValues) {
  Note("TrackHighValueUserModel", probability, featureValues);
}
// Six values of one type, told apart in the record by position alone: three churn values, then
// their three NoReturn counterparts in the same order.
void RecordingAdaptor::TrackAdChurnModel(const Text& pAdChurn, const Text& pIntAdChurn, const Text& pRewAdChurn,
                                         const Text& pAdChurnNoReturn, const Text& pIntAdChurnNoReturn,
                                         const Text& pRewAdChurnNoReturn) {
  Note("TrackAdChurnModel", pAdChurn, pIntAdChurn, pRewAdChurn, pAdChurnNoReturn, pIntAdChurnNoReturn,
       pRewAdChurnNoReturn);
}
void RecordingAdaptor::TrackAdChurnSegments(const Text& pSerialChurner, const Text& pAdTolerator,
                                            const Text& pIntAdChurn, const Text& pIntAdChurnNoReturn) {
  Note("TrackAdChurnSegments", pSerialChurner, pAdTolerator, pIntAdChurn, pIntAdChurnNoReturn);
}
void RecordingAdaptor::TrackSessionStateUpdate(const EventData& d) { Note("TrackSessionStateUpdate", d); }
void RecordingAdaptor::TrackLevelStateUpdate(const EventData& d) { Note("TrackLevelStateUpdate", d); }
void RecordingAdaptor::TrackSignUp(const Text& appVersion, const Text& deviceModel) {
  Note("TrackSignUp", appVersion, deviceModel);
}
void RecordingAdaptor::TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled, const Text& errorMsg) {
  Note("TrackIDFAResponse", advertisingId, trackingEnabled, errorMsg);
}
void RecordingAdaptor::TrackPlixConsentPopupOpened(const EventData& d) { Note("TrackPlixConsentPopupOpened", d); }
void RecordingAdaptor::TrackPlixConsentPopupResult(const EventData& d) { Note("TrackPlixConsentPopupResult", d); }
void RecordingAdaptor::TrackATTPopupOpened() { Note("TrackATTPopupOpened"); }
void RecordingAdaptor::TrackATTPopupResult(const EventData& d) { Note("TrackATTPopupResult", d); }
void RecordingAdaptor::TrackATTBypassResult(const EventData& d) { Note("TrackATTBypassResult", d); }
void RecordingAdaptor::TrackFakeNativeConsentPopupOpened() { Note("TrackFakeNativeConsentPopupOpened"); }
void RecordingAdaptor::TrackFakeNativeConsentPopupResult(const EventData& d) {
  Note("TrackFakeNativeConsentPopupResult", d);
}
void RecordingAdaptor::TrackRemoteConfigValues(const EventData& d) { Note("TrackRemoteConfigValues", d); }
void RecordingAdaptor::TrackExternalEvent(const EventData& d) { Note("TrackExternalEvent", d); }

// Callbacks are kept per event type, so one added here hears only events dispatched with that
// type, and must be removed under it too.
void ScreenEvents::SubscribeUIEvent(plix::core::UIEventType type, plix::core::OnEventSent callback) {
  plix::core::Add(listeners_[type], callback);
}

void ScreenEvents::UnsubscribeUIEvent(plix::core::UIEventType type, plix::core::OnEventSent callback) {
  plix::core::Remove(listeners_[type], callback);
}

void ScreenEvents::DispatchUIEvent(plix::core::UIEventType type, EventData eventData) {
  listeners_[type].Invoke(eventData);
}

// Binds the analytics manager, settings and ad manager as existing objects, then the fakes that
// tests reach through ui, abTesting and consent. The hub is not started here, so a test can still
// add adaptors and change the fakes before Start.
AnalyticsTest::AnalyticsTest() {
  settings->ModuleInitializationStep(moduleStep);
  auto& container = tw.container();
  container.BindInstance<plix::core::IAnalyticsManager>(analytics);
  container.BindInstance<plix::core::IAnalyticsSettings>(settings);
  container.BindInstance<plix::core::IAdManager>(ads);
  ui = Bind<ScreenEvents, plix::core::IUIManager>("ui");
  abTesting = Bind<RemoteValues, plix::core::IABTestingManager>("abTesting");
  consent = Bind<plix_test::FakeConsentManager, plix::core::IConsentManager>("consent");
}

AnalyticsTest::~AnalyticsTest() = default;

// Gives the adaptor a held step of its own: the name Ads makes a step called AdsStep, stored under
// Ads in adaptorSteps. Start does not report that step, so the test must, through Report. A second
// adaptor of the same name is listed as well, but its step takes the first one's place in the map.
std::shared_ptr<RecordingAdaptor> AnalyticsTest::AddAdaptor(const std::string& name) {
  auto adaptor = std::make_shared<RecordingAdaptor>(name, adaptorCalls);
  auto step = std::make_shared<sdk_test::HeldStep>(name + "Step");
  adaptor->InitStep(step);
  adaptorSteps[name] = step;
  List(adaptor);
  return adaptor;
}

// Changes a copy of the list and hands it back through the setter. It appends without looking for
// duplicates, so an adaptor passed twice is listed twice.
void AnalyticsTest::List(const std::shared_ptr<AnalyticsAdaptor>& adaptor) {
  auto adaptors = settings->GetAnalyticsAdapters();
  adaptors.push_back(adaptor);
  settings->SetAnalyticsAdaptors(std::move(adaptors));
}

// Both switches are set before the hub receives the config. The data step is reported next and the
// module's own step last; adaptor steps stay held.
void AnalyticsTest::Start(bool analyticsEnabled, bool advertisementEnabled) {
  auto config = std::make_shared<plix::core::PlixGlobalConfig>();
  config->analyticsEnabled = analyticsEnabled;
  config->advertisementEnabled = advertisementEnabled;
  StartHub(nullptr, config);
  ReportDataStep();
  Report(moduleStep);
}

// Reports the step, then runs the world until the step counts as initialised, up to the limit of
// 5, and names the step on failure. ASSERT returns from this method only, so the calling test runs
// on after a failure.
void AnalyticsTest::Report(const std::shared_ptr<sdk_test::HeldStep>& step) {
  step->Report();
  ASSERT_TRUE(tw.StepUntil([&] { return step->IsInitialized(); }, 5)) << step->AssetName();
}

}  // namespace analytics_test
