/*
 * Carries game, screen, ad, remote-config and consent events to a list of analytics adaptors, and
 * treats shown ads as application pauses. Initialize collects the adaptors and waits on start-up
 * steps; when the module's own step fires, OnModulesLoaded subscribes the handlers, provided
 * analytics is enabled. A handler typically logs its event and hands a callable to FanOut,
 * directly, through TrackAd, or through Track, which first checks the event's layout. Adaptors are
 * activated on their own steps, independently of the module's. Callbacks hold a raw this, so the
 * destructor has to take the subscriptions off again.
 */
#include "sdk/analytics/analytics_manager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/analytics/event_layout.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::analytics {
namespace {

using core::GameEventType;
using core::UIEventType;
using engine::invariant::ToString;
using platform::DereRazuredu;

std::string Fixed(float value) { return core::PlixExtensions::ToInvariantFixedPointString(value); }

// The message of whatever an adaptor or a listener threw.
std::string Reason(std::exception_ptr error) {
  // An exception_ptr cannot be inspected directly, so the exception is thrown again to sort it by
  // type. The pointer must not be null; the callers here pass std::current_exception() from inside
  // a catch block, where it is set.
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    // The text is copied into the returned string, so it stays valid after the exception object is
    // gone.
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

using GameEventHandler = void (AnalyticsManager::*)(const EventData&);

// One row of the subscription table. The operation text serves as the subscription's name:
// RegisterGameEvents subscribes under it and Unsubscribe passes the same text to take the handler
// off, so both must read it from this row.
struct EventSource {
  GameEventType type;
  const char* operation;
  GameEventHandler handler;
};

// The game events the module hears, in the order it subscribes to them.
const std::array<EventSource, 28> kGameEvents{{
    {GameEventType::OnHardcoreUserModelRan, "TrackHardcoreUserModel", &AnalyticsManager::TrackHardcoreUserModel},
    {GameEventType::OnHighValueUserModelRan, "TrackHighValueUserModel", &AnalyticsManager::TrackHighValueUserModel},
    {GameEventType::OnAdChurnFeaturesReadyToSend, "TrackAdChurnModel", &AnalyticsManager::TrackAdChurnModel},
    {GameEventType::OnAdChurnerSegmentAssignmentReady, "TrackAdChurnSegments", &AnalyticsManager::TrackAdChurnSegments},
    {GameEventType::OnLevelStarted, "TrackLevelStart", &AnalyticsManager::TrackLevelStart},
    {GameEventType::OnLevelPassed, "TrackLevelComplete", &AnalyticsManager::TrackLevelComplete},
    {GameEventType::OnLevelFailed, "TrackLevelFail", &AnalyticsManager::TrackLevelFail},
    {GameEventType::OnCustomTrackingEvent, "TrackCustomEvent", &AnalyticsManager::TrackCustomEvent},
    {GameEventType::OnTriggerTrackLevelProgress, "TrackLevelProgress", &AnalyticsManager::TrackLevelProgress},
    {GameEventType::OnLevelResumed, "TrackLevelResumed", &AnalyticsManager::TrackLevelResumed},
    {GameEventType::OnSessionStateUpdate, "TrackSessionStateUpdate", &AnalyticsManager::TrackSessionStateUpdate},
    {GameEventType::OnLevelStateUpdate, "TrackLevelStateUpdate", &AnalyticsManager::TrackLevelStateUpdate},
    {GameEventType::OnIAPRequest, "TrackIAPRequested", &AnalyticsManager::TrackIAPRequested},
    {GameEventType::OnIAPResponse, "TrackIAPResponse", &AnalyticsManager::TrackIAPResponse},
    {GameEventType::OnSubscriptionRequest, "TrackSubscriptionRequested", &AnalyticsManager::TrackSubscriptionRequested},
    {GameEventType::OnSubscriptionResponse, "TrackSubscriptionResponse", &AnalyticsManager::TrackSubscriptionResponse},
    {GameEventType::IDFAResponse, "TrackIDFAResponse", &AnalyticsManager::TrackIDFAResponse},
    {GameEventType::OnSessionStart, "TrackSessionStart", &AnalyticsManager::TrackSessionStart},
    {GameEventType::OnSessionEnd, "TrackSessionEnd", &AnalyticsManager::TrackSessionEnd},
    {GameEventType::OnSessionPause, "TrackSessionPause", &AnalyticsManager::TrackSessionPause},
    {GameEventType::OnSessionContinue, "TrackSessionContinue", &AnalyticsManager::TrackSessionContinue},
    {GameEventType::SignUp, "TrackSignUp", &AnalyticsManager::TrackSignUp},
    {GameEventType::OnExternalEventCallback, "TrackExternalEvent", &AnalyticsManager::TrackExternalEvent},
    {GameEventType::OnPlixConsentPopupOpened, "TrackPlixConsentPopupOpened",
     &AnalyticsManager::TrackPlixConsentPopupOpened},
    {GameEventType::OnPlixConsentPopupResult, "TrackPlixConsentPopupResult",
     &AnalyticsManager::TrackPlixConsentPopupResult},
    {GameEventType::OnATTPopupOpened, "TrackATTPopupOpened", &AnalyticsManager::TrackATTPopupOpened},
    {GameEventType::OnATTPopupResult, "TrackATTPopupResult", &AnalyticsManager::TrackATTPopupResult},
    {GameEventType::OnATTBypassed, "TrackATTBypassed", &AnalyticsManager::TrackATTBypassed},
}};

// Same shape as EventSource, but keyed by the UI manager's own event enum, which is why the two
// tables are walked by separate loops.
struct ScreenSource {
  UIEventType type;
  const char* operation;
  GameEventHandler handler;
};

// The SDK screen events the module hears, in the order it subscribes to them.
const std::array<ScreenSource, 4> kScreenEvents{{
    {UIEventType::OnSoundButtonClicked, "TrackSettingsSoundClick", &AnalyticsManager::TrackSettingsSoundClick},
    {UIEventType::OnVibrationButtonClicked, "TrackSettingsVibrationClick",
     &AnalyticsManager::TrackSettingsVibrationClick},
    {UIEventType::OnGDPRButtonClicked, "TrackSettingsGDPRClick", &AnalyticsManager::TrackSettingsGDPRClick},
    {UIEventType::OnConsentPopupOpened, "TrackConsentPopupOpened", &AnalyticsManager::TrackConsentPopupOpened},
}};

// Subscribes `handler` to one ad event under `name`, or takes it off.
template <class... Args>
void Wire(AnalyticsManager* self, core::IAdManager& ads, bool subscribe,
          void (core::IAdManager::*subscribeTo)(core::Delegate<void(Args...)>),
          void (core::IAdManager::*unsubscribeFrom)(core::Delegate<void(Args...)>), const char* name,
          void (AnalyticsManager::*handler)(Args...)) {
  using Callback = core::Delegate<void(Args...)>;
  // Args is deduced from both manager methods and from the handler, so a handler whose parameters
  // differ from the event's does not compile. The delegate for taking a handler off carries no
  // callable: owner and name identify it, so name must be the one used when subscribing.
  if (subscribe) {
    (ads.*subscribeTo)(Callback(self, name, [self, handler](Args... args) { (self->*handler)(args...); }));
  } else {
    (ads.*unsubscribeFrom)(Callback(self, name));
  }
}

// Names for the start-up and login subscriptions. Unsubscribe removes these by owner through
// UnsubscribeAll, so it does not need to repeat them.
constexpr const char* kOnModulesLoaded = "OnModulesLoaded";
constexpr const char* kOnAdaptorInitialized = "OnAdaptorInitialized";
constexpr const char* kSetUserId = "SetUserId";

}  // namespace

// --- what every fan-out shares

template <class Call>
void AnalyticsManager::FanOut(std::string_view operation, const Call& call) {
  // Calls the adaptors one after another, in the order Initialize added them, and returns when the
  // last is done. Because nothing is deferred, callers may capture their arguments by reference.
  // The pointers are not tested for null here; Initialize keeps null entries out of the list.
  for (const auto& adaptor : _adapters) {
    try {
      // The try sits inside the loop, so a throwing adaptor ends its own turn and the loop goes on
      // to the next. Around the loop, the first failure would cut off the adaptors after it.
      call(*adaptor);
    } catch (...) {
      engine::Log::Error(fmt::format("[ANALYTICS] {} failed in {}: {}. The other adaptors still get the event.",
                                     adaptor->Name(), operation, Reason(std::current_exception())));
    }
  }
}

// Unlike FanOut, this walks the adaptor list held by the settings rather than _adapters.
// SetConsent and OnApplicationPause use it, and it does nothing while settings is null, for
// example when Initialize could not obtain them.
template <class Call>
void AnalyticsManager::ForEachListed(std::string_view operation, const Call& call) {
  if (!settings) return;
  for (const auto& adaptor : settings->GetAnalyticsAdapters()) {
    try {
      call(*adaptor);
    } catch (...) {
      engine::Log::Error(fmt::format("[ANALYTICS] {} failed in {}: {}.", adaptor->Name(), operation,
                                     Reason(std::current_exception())));
    }
  }
}

// Takes two names because the logged one and the one in a failure message can differ. The second
// matches the adaptor method being called: an interstitial trigger is logged as
// TrackInterstitialAdTriggered, while its failure is reported in TrackInterstitialAdTrigger.
template <class Call>
void AnalyticsManager::TrackAd(std::string_view logName, std::string_view operation, const Call& call) {
  engine::Log::Info("[TRACK] " + std::string(logName));
  FanOut(operation, call);
}

// Works in two phases. prepare reads and logs the event and returns the callable for the adaptors;
// as an argument of FanOut it is evaluated before the first adaptor is called. A LayoutError from
// prepare therefore drops the event for everyone, while one thrown inside the callable would be
// caught by FanOut and charged to a single adaptor. That is why handlers check their layout before
// returning the callable.
template <class Prepare>
void AnalyticsManager::Track(std::string_view operation, const EventData& eventData, const Prepare& prepare) {
  // Lives until Track returns, which is after the fan-out, so a callable may capture the layout by
  // reference.
  EventLayout layout(eventData);
  try {
    FanOut(operation, prepare(layout));
  } catch (const LayoutError& error) {
    engine::Log::Error(fmt::format("[ANALYTICS] {}: {}; the event is dropped.", operation, error.what()));
  }
}

// --- start

AnalyticsManager::~AnalyticsManager() { Unsubscribe(); }

// Undoes what Initialize, OnAdaptorInitialized and OnModulesLoaded subscribed. The destructor
// relies on it: a callback left behind would call into a destroyed object. Parts that were not
// reached during start-up are skipped through the null and lock tests, so it also works after a
// partial start.
void AnalyticsManager::Unsubscribe() {
  if (moduleStep_) moduleStep_->Initialized().UnsubscribeAll(this);
  for (auto& step : adaptorSteps_) step->Initialized().UnsubscribeAll(this);
  // This signal is reached through a static call instead of a stored pointer, so there is nothing
  // to lock or test. It holds a subscription if some adaptor became ready before the user id was
  // known.
  DereRazuredu::DereRazureduInitialized().UnsubscribeAll(this);
  // The managers are held weakly. If one has already been destroyed, lock() yields null and there
  // is nothing left to unsubscribe from.
  if (auto events = gameEvents_.lock()) {
    for (const auto& source : kGameEvents)
      events->UnsubscribeGameEvent(source.type, core::OnGameEventSent(this, source.operation));
  }
  if (auto ui = ui_.lock()) {
    for (const auto& source : kScreenEvents)
      ui->UnsubscribeUIEvent(source.type, core::OnEventSent(this, source.operation));
  }
  // adEventsWired_ records what advertisementEnabled said when the handlers were wired, so a later
  // change of the config does not affect whether they are taken off.
  if (auto ads = ads_.lock(); ads && adEventsWired_) WireAdEvents(*ads, false);
  if (auto abTesting = abTesting_.lock()) abTesting->RemoteConfigsFetched().UnsubscribeAll(this);
  if (auto consent = consent_.lock()) consent->ConsentApplied().UnsubscribeAll(this);
}

// Only prepares the start: it stores the settings, subscribes to the module's step and registers
// the adaptors. The event handlers are wired later, in OnModulesLoaded, because the managers they
// listen to are looked up at that point.
void AnalyticsManager::Initialize(std::shared_ptr<core::IAnalyticsSettings> given) {
  engine::Log::Info("[TRACK] AnalyticsManager Initialize");
  settings = core::SettingsAs<AnalyticsSettings>(given);
  // Set before the settings are checked, so it says that a start was asked for, not that it
  // succeeded.
  initRequested = true;
  if (!settings) {
    engine::Log::Error("[ANALYTICS] The analytics module has no settings, so it never starts.");
    return;
  }

  // Kept as a member so that Unsubscribe can reach the same step later. Without a step
  // OnModulesLoaded is not hooked up, yet the method carries on and still registers the adaptors
  // below.
  moduleStep_ = GetInitializationStep();
  if (moduleStep_) {
    moduleStep_->Initialized().Subscribe(this, kOnModulesLoaded, [this] { OnModulesLoaded(); });
  } else {
    engine::Log::Error("[ANALYTICS] The analytics module has no start-up step, so it never starts.");
  }

  for (const auto& adaptor : settings->GetAnalyticsAdapters()) {
    // Keeps null entries out of _adapters, which lets FanOut dereference its elements without a
    // test.
    if (!adaptor) continue;
    // Compares pointers, so the same adaptor listed twice is stored once and gets an event once.
    // With the list A, null, A, the result is a single A. The adaptor is added before its step is
    // examined, so one without a step still receives events from FanOut, although it is not
    // activated here.
    if (std::find(_adapters.begin(), _adapters.end(), adaptor) == _adapters.end()) _adapters.push_back(adaptor);
    auto step = adaptor->InitStep();
    if (!step) {
      engine::Log::Warning("[ANALYTICS] " + adaptor->Name() +
                           " has no start-up step, so it is never activated and keeps its events queued.");
      continue;
    }
    // Remembered so that Unsubscribe can remove the callback from this step.
    adaptorSteps_.push_back(step);
    // The adaptor is captured as a shared_ptr copy. That keeps it alive while the subscription
    // exists and does not depend on the loop variable, which is gone by the time the step fires.
    step->Initialized().Subscribe(this, kOnAdaptorInitialized, [this, adaptor] { OnAdaptorInitialized(adaptor); });
  }
}

// The order matters: activate the adaptor, give it the user id if one is known, then clear its
// queue. Clearing first would let queued events go out before a known id had been set.
void AnalyticsManager::OnAdaptorInitialized(const std::shared_ptr<AnalyticsAdaptor>& adaptor) {
  adaptor->Activate();
  engine::Log::Info("[ANALYTICS] " + adaptor->Name() + " has been initialized. Clearing the queue.");
  // An empty id means the login data is not there yet, so the id is supplied when the platform
  // signals that it is ready. The queue below is cleared without waiting for that.
  if (DereRazuredu::UserLoginData().PlixUserID.empty()) {
    // Set again after every later login as well.
    DereRazuredu::DereRazureduInitialized().Subscribe(this, kSetUserId, [this, adaptor] { SetUserId(*adaptor); });
  } else {
    SetUserId(*adaptor);
  }
  // A failure is logged here so that it does not travel back into the start-up signal that made
  // this call.
  try {
    adaptor->ClearQueue();
  } catch (...) {
    engine::Log::Error(fmt::format("[ANALYTICS] {} failed in ClearQueue: {}. What it has not sent stays queued.",
                                   adaptor->Name(), Reason(std::current_exception())));
  }
}

// Reads the id at the moment of the call instead of taking it as a parameter. When it runs from
// the login callback, it therefore passes on the id that login supplied, not the empty one seen at
// start-up.
void AnalyticsManager::SetUserId(AnalyticsAdaptor& adaptor) {
  try {
    adaptor.SetUserId(DereRazuredu::UserLoginData().PlixUserID);
  } catch (...) {
    engine::Log::Error(
        fmt::format("[ANALYTICS] {} failed in SetUserId: {}.", adaptor.Name(), Reason(std::current_exception())));
    // Leaves early so that the success line below is not logged after a failure.
    return;
  }
  engine::Log::Info("[ANALYTICS] UserID has been set to " + adaptor.Name() + ".");
}

// Answers false when the game manager does not exist, so a true result also means that Instance()
// is non-null. OnModulesLoaded depends on this. The config is read again on each call rather than
// cached.
bool AnalyticsManager::AnalyticsEnabled() const {
  auto* hub = core::PlixGameManager::Instance();
  return hub && hub->PlixGlobalConfig()->analyticsEnabled;
}

// Runs when the module's start-up step fires. Each manager is optional: a missing one means that
// its events are not heard, and the others are still wired. With analytics disabled nothing is
// subscribed and CompleteInit is not called.
void AnalyticsManager::OnModulesLoaded() {
  if (!AnalyticsEnabled()) {
    engine::Log::Warning("[ANALYTICS] Analytics module is disabled, skipping on modules loaded callback.");
    return;
  }
  // Needs no null test, because AnalyticsEnabled has just returned true and does so only with an
  // existing instance.
  auto* hub = core::PlixGameManager::Instance();
  if (auto events = hub->GameEventManager()) {
    RegisterGameEvents(*events);
    // Remembered for Unsubscribe. The member is a weak pointer, so holding it does not prolong the
    // manager's life.
    gameEvents_ = events;
  }
  if (auto ui = hub->UIManager()) {
    RegisterUIEvents(*ui);
    ui_ = ui;
  }
  if (auto ads = hub->AdManager()) {
    WireAdEvents(*ads, true);
    ads_ = ads;
    // With ads off the subscriptions were refused, and taking them off would only warn again.
    adEventsWired_ = hub->PlixGlobalConfig()->advertisementEnabled;
  }
  // The signal carries no arguments, so the manager itself is remembered too:
  // OnRemoteConfigsFetched fetches the values from it.
  if (auto abTesting = hub->ABTestingManager()) {
    abTesting->RemoteConfigsFetched().Subscribe(this, "OnRemoteConfigsFetched", [this] { OnRemoteConfigsFetched(); });
    abTesting_ = abTesting;
  }
  // Start-up counts as the application continuing. This comes after the game events are wired, so
  // if the tracking record raises a session event during the call, its handler is already
  // subscribed.
  UpdateTracking(false);
  if (auto consent = hub->ConsentManager()) {
    consent->ConsentApplied().Subscribe(
        this, "TrackConsentStatusChange",
        [this](core::ConsentChangeReason reason, core::ConsentApplicability applicability, bool analytics, bool ad) {
          TrackConsentStatusChange(reason, applicability, analytics, ad);
        });
    consent_ = consent;
  }
  // Last step, reached after the available managers have been wired and session tracking has been
  // told to continue.
  CompleteInit();
}

// Subscribes the rows of kGameEvents in table order. To hear another game event, add a row and
// raise the array size; Unsubscribe walks the same table and picks it up without a change.
void AnalyticsManager::RegisterGameEvents(core::IGameEventManager& events) {
  for (const auto& source : kGameEvents) {
    events.SubscribeGameEvent(
        source.type,
        core::OnGameEventSent(this, source.operation,
                              [this, handler = source.handler](const EventData& data) { (this->*handler)(data); }));
  }
}

// Does for kScreenEvents what RegisterGameEvents does for the game events, with the UI manager's
// delegate type.
void AnalyticsManager::RegisterUIEvents(core::IUIManager& ui) {
  for (const auto& source : kScreenEvents) {
    ui.SubscribeUIEvent(
        source.type, core::OnEventSent(this, source.operation, [this, handler = source.handler](const EventData& data) {
          (this->*handler)(data);
        }));
  }
}

// Serves both directions: OnModulesLoaded passes true and Unsubscribe passes false. Keeping a
// single list means an event added here is also removed, and its name is written once. The ad
// events are not in a table like the others because their handlers have different parameter lists.
void AnalyticsManager::WireAdEvents(core::IAdManager& ads, bool subscribe) {
  using A = core::IAdManager;
  using M = AnalyticsManager;
  Wire(this, ads, subscribe, &A::SubscribeImpressionDataEvent, &A::UnsubscribeImpressionDataEvent,
       "TrackCustomAdImpression", &M::TrackCustomAdImpression);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdTriggered, &A::UnsubscribeRewardedAdTriggered,
       "TrackRewardedAdTrigger", &M::TrackRewardedAdTrigger);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdImpression, &A::UnsubscribeRewardedAdImpression,
       "TrackRewardedAdImpression", &M::TrackRewardedAdImpression);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdClicked, &A::UnsubscribeRewardedAdClicked, "TrackRewardedAdClick",
       &M::TrackRewardedAdClick);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdDismissed, &A::UnsubscribeRewardedAdDismissed,
       "TrackRewardedAdDismiss", &M::TrackRewardedAdDismiss);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdStatusChanged, &A::UnsubscribeRewardedAdStatusChanged,
       "TrackRewardedAdStatusChanged", &M::TrackRewardedAdStatusChanged);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdRewarded, &A::UnsubscribeRewardedAdRewarded,
       "TrackRewardedAdReward", &M::TrackRewardedAdReward);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdRequested, &A::UnsubscribeRewardedAdRequested,
       "TrackRewardedAdRequested", &M::TrackRewardedAdRequested);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdLoaded, &A::UnsubscribeRewardedAdLoaded, "TrackRewardedAdLoaded",
       &M::TrackRewardedAdLoaded);
  Wire(this, ads, subscribe, &A::SubscribeRewardedAdFailed, &A::UnsubscribeRewardedAdFailed, "TrackRewardedAdFailed",
       &M::TrackRewardedAdFailed);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdTriggered, &A::UnsubscribeInterstitialAdTriggered,
       "TrackInterstitialAdTrigger", &M::TrackInterstitialAdTrigger);
  // This name identifies the subscription and is separate from the operation name the handler
  // passes to TrackAd. It has to agree just between subscribing and unsubscribing, which the
  // shared call ensures.
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdRejected, &A::UnsubscribeInterstitialAdRejected,
       "TrackInsterstitialAdRejected", &M::TrackInsterstitialAdRejected);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdImpression, &A::UnsubscribeInterstitialAdImpression,
       "TrackInterstitialAdImpression", &M::TrackInterstitialAdImpression);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdClicked, &A::UnsubscribeInterstitialAdClicked,
       "TrackInterstitialAdClick", &M::TrackInterstitialAdClick);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdDismissed, &A::UnsubscribeInterstitialAdDismissed,
       "TrackInterstitialAdDismiss", &M::TrackInterstitialAdDismiss);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdRequested, &A::UnsubscribeInterstitialAdRequested,
       "TrackInterstitialAdRequested", &M::TrackInterstitialAdRequested);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdLoaded, &A::UnsubscribeInterstitialAdLoaded,
       "TrackInterstitialAdLoaded", &M::TrackInterstitialAdLoaded);
  Wire(this, ads, subscribe, &A::SubscribeInterstitialAdFailed, &A::UnsubscribeInterstitialAdFailed,
       "TrackInterstitialAdFailed", &M::TrackInterstitialAdFailed);
  // The banner handlers below report their events but do not begin or end an ad pause, unlike some
  // of the rewarded and interstitial ones above.
  Wire(this, ads, subscribe, &A::SubscribeBannerImpression, &A::UnsubscribeBannerImpression, "TrackBannerImpression",
       &M::TrackBannerImpression);
  Wire(this, ads, subscribe, &A::SubscribeBannerAdRequested, &A::UnsubscribeBannerAdRequested, "TrackBannerAdRequested",
       &M::TrackBannerAdRequested);
  Wire(this, ads, subscribe, &A::SubscribeBannerAdLoaded, &A::UnsubscribeBannerAdLoaded, "TrackBannerAdLoaded",
       &M::TrackBannerAdLoaded);
  Wire(this, ads, subscribe, &A::SubscribeBannerAdFailed, &A::UnsubscribeBannerAdFailed, "TrackBannerAdFailed",
       &M::TrackBannerAdFailed);
  Wire(this, ads, subscribe, &A::SubscribeBannerAdClicked, &A::UnsubscribeBannerAdClicked, "TrackBannerClick",
       &M::TrackBannerClick);
}

// Fires after the remote configs arrive, passing their JSON to the adaptors. It calls FanOut
// directly because the event is built here and has no foreign layout to check.
void AnalyticsManager::OnRemoteConfigsFetched() {
  engine::Log::Info("[REMOTE CONF] configs are fetched. Event will be fired.");
  // The manager is held weakly; if it is gone there are no values to read and no event is sent.
  auto abTesting = abTesting_.lock();
  if (!abTesting) return;
  // Wraps the JSON as a text array of one element, so adaptors receive it in the same EventData
  // form as other events.
  EventData eventData = core::TextArray{abTesting->GetRemoteConfigJSON()};
  FanOut("TrackRemoteConfigValues", [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRemoteConfigValues(eventData); });
}

// --- consent and pauses

void AnalyticsManager::SetConsent(bool isConsentGranted) {
  // With analytics disabled the consent is neither passed on nor stored for later.
  if (!AnalyticsEnabled()) return;
  ForEachListed("SetConsent", [isConsentGranted](AnalyticsAdaptor& adaptor) { adaptor.SetConsent(isConsentGranted); });
}

// Used both for real application pauses and for those BeginAdPause and EndAdPause simulate.
// Session tracking is updated before the enabled check, so it continues with analytics off; what
// the check guards is the notice to the adaptors.
void AnalyticsManager::OnApplicationPause(bool pause) {
  UpdateTracking(pause);
  if (!AnalyticsEnabled()) return;
  ForEachListed("OnApplicationPause", [pause](AnalyticsAdaptor& adaptor) { adaptor.OnApplicationPause(pause); });
}

// Quitting is recorded like a pause, which processes and saves the session record. It goes
// straight to UpdateTracking, so the adaptors are not told.
void AnalyticsManager::OnApplicationQuit() { UpdateTracking(true); }

// Looks up the tracking record through the game manager and data manager, tolerating a null at
// each link. Both a missing record and a failure end in a log line, not an exception, so
// OnApplicationPause can still notify the adaptors afterwards.
void AnalyticsManager::UpdateTracking(bool pause) {
  auto* hub = core::PlixGameManager::Instance();
  auto dataManager = hub ? hub->DataManager() : nullptr;
  auto tracking = dataManager ? dataManager->GetTracking() : nullptr;
  if (!tracking || !tracking->Data()) {
    engine::Log::Warning(
        "[ANALYTICS] There is no session-tracking record; the application's pause or resume is not "
        "tracked.");
    return;
  }
  try {
    if (pause) {
      tracking->Data()->ProcessAppPause();
    } else {
      tracking->Data()->ProcessAppContinue();
    }
    // The order is process, save, request: saving first would store the record without this pause
    // or resume. If processing throws, the save and the request are skipped.
    tracking->SaveData();
    tracking->RequestData();
  } catch (...) {
    engine::Log::Error("[ANALYTICS] Session tracking failed: " + Reason(std::current_exception()) + ".");
  }
}

// Opens the pause for a shown ad. adPause_ is a single slot, not a counter, so overlapping
// triggers produce one pause and need one end. A rewarded trigger followed by an interstitial
// trigger leaves it at Rewarded and calls OnApplicationPause(true) once.
void AnalyticsManager::BeginAdPause(ShownAd ad) {
  // A second trigger while an ad is up (an interstitial shown in place of a rewarded ad) is the same pause.
  if (adPause_ != ShownAd::None) return;
  // Set before the call, so a trigger raised while OnApplicationPause is running finds the pause
  // already open.
  adPause_ = ad;
  OnApplicationPause(true);
}

// Closes the pause from BeginAdPause. A dismissal ends it whatever kind of ad began it; a failure
// must match the kind. With adPause_ at Rewarded, a failed interstitial changes nothing, but a
// dismissed interstitial resumes the application, which covers the case of one shown in place of
// the rewarded ad.
void AnalyticsManager::EndAdPause(ShownAd ad, bool dismissed) {
  // Without an open pause there is nothing to resume. This keeps an ad that failed before being
  // triggered, or a second dismissal, from producing a resume without a pause.
  if (adPause_ == ShownAd::None) return;
  // A failure ends only the pause its own kind began: a load of the other kind may fail meanwhile.
  if (!dismissed && adPause_ != ad) return;
  adPause_ = ShownAd::None;
  OnApplicationPause(false);
}

// --- game events

void AnalyticsManager::TrackHardcoreUserModel(const EventData& eventData) {
  Track("TrackHardcoreUserModel", eventData, [&](const EventLayout& data) {
    // Both captures are evaluated while the callable is being built, so a layout problem surfaces
    // before the fan-out. The values are read once and shared by the adaptors. Element 0 is the
    // probability and the feature pairs start at index 1.
    return [probability = data.At(0), features = data.Pairs(1)](AnalyticsAdaptor& adaptor) {
      adaptor.TrackHardcoreUserModel(probability, features);
    };
  });
}

void AnalyticsManager::TrackHighValueUserModel(const EventData& eventData) {
  Track("TrackHighValueUserModel", eventData, [&](const EventLayout& data) {
    // Same layout and same early reading as in TrackHardcoreUserModel; just the adaptor method
    // differs.
    return [probability = data.At(0), features = data.Pairs(1)](AnalyticsAdaptor& adaptor) {
      adaptor.TrackHighValueUserModel(probability, features);
    };
  });
}

void AnalyticsManager::TrackAdChurnModel(const EventData& eventData) {
  Track("TrackAdChurnModel", eventData, [&](const EventLayout& data) {
    // The number is one more than the highest index read below: At(0) to At(5) need six elements.
    // Checked here, a short event is dropped as a whole; left to the callable, the error would
    // appear once per adaptor.
    data.Require(6);
    // Captures the layout by reference, which is valid because Track keeps it alive until the
    // fan-out has finished.
    return [&data](AnalyticsAdaptor& adaptor) {
      adaptor.TrackAdChurnModel(data.At(0), data.At(1), data.At(2), data.At(3), data.At(4), data.At(5));
    };
  });
}

void AnalyticsManager::TrackAdChurnSegments(const EventData& eventData) {
  Track("TrackAdChurnSegments", eventData, [&](const EventLayout& data) {
    // Four elements, for indexes 0 to 3. The count has to grow with the arguments of the adaptor
    // call.
    data.Require(4);
    return [&data](AnalyticsAdaptor& adaptor) {
      adaptor.TrackAdChurnSegments(data.At(0), data.At(1), data.At(2), data.At(3));
    };
  });
}

void AnalyticsManager::TrackLevelStart(const EventData& eventData) {
  Track("TrackLevelStart", eventData, [&](const EventLayout& data) {
    // Reading the two integers for the log also serves as the layout check, since the adaptors get
    // the raw event and not these values. Removing the log line would remove the check with it.
    engine::Log::Info("[TRACK] TrackLevelStart: level=" + ToString(data.Integer(0)) +
                      " segment=" + ToString(data.Integer(1)));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackLevelStart(eventData); };
  });
}

void AnalyticsManager::TrackLevelComplete(const EventData& eventData) {
  Track("TrackLevelComplete", eventData, [&](const EventLayout& data) {
    // As in TrackLevelStart, the reads for the log double as the check before the whole event is
    // passed on.
    engine::Log::Info("[TRACK] TrackLevelComplete: level=" + ToString(data.Integer(0)) +
                      " total coins=" + ToString(data.Integer(1)));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackLevelComplete(eventData); };
  });
}

void AnalyticsManager::TrackLevelFail(const EventData& eventData) {
  Track("TrackLevelFail", eventData, [&](const EventLayout& data) {
    // The second element is read as a float here, while the level start and level complete
    // handlers read theirs as an integer. Fixed turns it into fixed-point text that does not
    // depend on the locale.
    engine::Log::Info("[TRACK] TrackLevelFail: level=" + ToString(data.Integer(0)) +
                      " segment=" + Fixed(data.Float(1)));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackLevelFail(eventData); };
  });
}

void AnalyticsManager::TrackCustomEvent(const EventData& eventData) {
  Track("TrackCustomEvent", eventData, [&](const EventLayout& data) {
    // Element 0, the event id, is the one part read here. The rest of the payload goes to the
    // adaptors unexamined.
    engine::Log::Warning("[TRACK] TrackCustomEvent: eventID=" + data.Str(0));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackCustomEvent(eventData); };
  });
}

void AnalyticsManager::TrackLevelProgress(const EventData& eventData) {
  Track("TrackLevelProgress", eventData, [&](const EventLayout& data) {
    // Same treatment as a custom event: the id is read for the log and the whole payload is
    // forwarded.
    engine::Log::Warning("[TRACK] TrackLevelProgress: eventID=" + data.Str(0));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackLevelProgress(eventData); };
  });
}

void AnalyticsManager::TrackLevelResumed(const EventData& eventData) {
  Track("TrackLevelResumed", eventData, [&](const EventLayout& data) {
    // Reads the id alone; the other elements are left for the adaptors to interpret.
    engine::Log::Warning("[TRACK] TrackLevelResumed: eventID=" + data.Str(0));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackLevelResumed(eventData); };
  });
}

// The session id (element 0) stays out of the line.
void AnalyticsManager::TrackSessionStateUpdate(const EventData& eventData) {
  Track("TrackSessionStateUpdate", eventData, [&](const EventLayout& data) {
    // Seven elements, for indexes 0 to 6. Element 0 is counted although it is not logged, because
    // the adaptors receive the complete event, session id included.
    data.Require(7);
    engine::Log::Info("[TRACK] TrackSessionStateUpdate:sessionStartTime=" + data.Str(1) + ":sessionEndTime=" +
                      data.Str(2) + ":sessionOnlineDuration=" + data.Str(3) + ":sessionOfflineDuration=" + data.Str(4) +
                      ":sessionInactiveDuration=" + data.Str(5) + ":sessionTotalDuration=" + data.Str(6));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackSessionStateUpdate(eventData); };
  });
}

void AnalyticsManager::TrackLevelStateUpdate(const EventData& eventData) {
  Track("TrackLevelStateUpdate", eventData, [&](const EventLayout& data) {
    // Nine elements, for indexes 0 to 8, and here each of them appears in the log line.
    data.Require(9);
    engine::Log::Info("[TRACK] TrackLevelStateUpdate:levelId=" + data.Str(0) + ":attempNo=" + data.Str(1) +
                      ":levelStartTime=" + data.Str(2) + ":levelEndTime=" + data.Str(3) + ":levelStatus=" +
                      data.Str(4) + ":levelOnlineDuration=" + data.Str(5) + ":levelOfflineDuration=" + data.Str(6) +
                      ":levelInactiveDuration=" + data.Str(7) + ":levelTotalDuration=" + data.Str(8));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackLevelStateUpdate(eventData); };
  });
}

void AnalyticsManager::TrackIAPRequested(const EventData& eventData) {
  Track("TrackIAPRequested", eventData, [&](const EventLayout& data) {
    // Five elements, indexes 0 to 4. A request has no receipt, so its fields begin with the
    // currency code at index 0.
    data.Require(5);
    engine::Log::Info("[TRACK] IAP_Request: currencyCode=" + data.Str(0) + " amount=" + data.Str(1) +
                      " item_type=" + data.Str(2) + " item_id=" + data.Str(3) + " cart_type=" + data.Str(4));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackIAPRequested(eventData); };
  });
}

// The receipt (element 0) stays out of the line.
void AnalyticsManager::TrackIAPResponse(const EventData& eventData) {
  Track("TrackIAPResponse", eventData, [&](const EventLayout& data) {
    // Seven elements, for indexes 0 to 6. The receipt at index 0 shifts the fields by one against
    // TrackIAPRequested: the currency code is element 0 there and element 1 here. The adaptors get
    // the event whole, with the receipt.
    data.Require(7);
    engine::Log::Info("[TRACK] IAP_Response:  currencyCode=" + data.Str(1) + " amount=" + data.Str(2) +
                      " product_type=" + data.Str(3) + " product_id=" + data.Str(4) + " cart_type=" + data.Str(5) +
                      " status" + data.Str(6));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackIAPResponse(eventData); };
  });
}

void AnalyticsManager::TrackSubscriptionRequested(const EventData& eventData) {
  Track("TrackSubscriptionRequested", eventData, [&](const EventLayout& data) {
    // Four elements, for indexes 0 to 3, one fewer than an in-app purchase request because there
    // is no cart type.
    data.Require(4);
    engine::Log::Info("[TRACK] Subscription_Request: currencyCode=" + data.Str(0) + " amount=" + data.Str(1) +
                      " product_type=" + data.Str(2) + " product_id" + data.Str(3));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackSubscriptionRequested(eventData); };
  });
}

void AnalyticsManager::TrackSubscriptionResponse(const EventData& eventData) {
  Track("TrackSubscriptionResponse", eventData, [&](const EventLayout& data) {
    // Six elements, for indexes 0 to 5. Element 0 is required but left out of the log, so the
    // labels start at index 1, as they do for a purchase response.
    data.Require(6);
    engine::Log::Info("[TRACK] Subscription_Response:  currencyCode=" + data.Str(1) + " amount=" + data.Str(2) +
                      " product_type=" + data.Str(3) + " product_id=" + data.Str(4) + " status" + data.Str(5));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackSubscriptionResponse(eventData); };
  });
}

// The advertising id (element 0) stays out of the line.
void AnalyticsManager::TrackIDFAResponse(const EventData& eventData) {
  Track("TrackIDFAResponse", eventData, [&](const EventLayout& data) {
    // Element 0 is kept out of the log but is still handed to the adaptors as the first argument
    // below, so three elements are needed.
    data.Require(3);
    engine::Log::Info("[TRACK] IDFA_Response:  trackingEnabled=" + data.Str(1) + " error:" + data.Str(2));
    return [&data](AnalyticsAdaptor& adaptor) { adaptor.TrackIDFAResponse(data.At(0), data.At(1), data.At(2)); };
  });
}

void AnalyticsManager::TrackSessionStart(const EventData& eventData) {
  Track("TrackSessionStart", eventData, [&](const EventLayout& data) {
    // The log shows elements 0 and 2, but the adaptor call takes all five, so the check covers
    // indexes 0 to 4 and not just what is printed.
    data.Require(5);
    engine::Log::Info("[TRACK] TrackSessionStart | SDK Version:" + data.Str(0) +
                      " | Session Start Time: " + data.Str(2));
    return [&data](AnalyticsAdaptor& adaptor) {
      adaptor.TrackSessionStart(data.At(0), data.At(1), data.At(2), data.At(3), data.At(4));
    };
  });
}

void AnalyticsManager::TrackSessionEnd(const EventData& eventData) {
  Track("TrackSessionEnd", eventData, [&](const EventLayout& data) {
    // Five elements, as for a session start; here element 3 is logged as well, as the duration.
    data.Require(5);
    engine::Log::Info("[TRACK] TrackSessionEnd | SDK Version:" + data.Str(0) + " | Session End Time: " + data.Str(2) +
                      " | Session Duration: " + data.Str(3));
    return [&data](AnalyticsAdaptor& adaptor) {
      adaptor.TrackSessionEnd(data.At(0), data.At(1), data.At(2), data.At(3), data.At(4));
    };
  });
}

void AnalyticsManager::TrackSessionPause(const EventData& eventData) {
  Track("TrackSessionPause", eventData, [&](const EventLayout& data) {
    // Same five-element layout as a session end, with the pause time at index 2 and the duration
    // at index 3.
    data.Require(5);
    engine::Log::Info("[TRACK] TrackSessionPause | SDK Version:" + data.Str(0) +
                      " | Session Pause Time: " + data.Str(2) + " | Session Duration: " + data.Str(3));
    return [&data](AnalyticsAdaptor& adaptor) {
      adaptor.TrackSessionPause(data.At(0), data.At(1), data.At(2), data.At(3), data.At(4));
    };
  });
}

void AnalyticsManager::TrackSessionContinue(const EventData& eventData) {
  Track("TrackSessionContinue", eventData, [&](const EventLayout& data) {
    // Six elements here, one more than the start, end and pause events, because the adaptor call
    // also takes At(5).
    data.Require(6);
    engine::Log::Info("[TRACK] TrackSessionContinue | SDK Version:" + data.Str(0) +
                      " | Session Continue Time: " + data.Str(2) + " | Session Duration: " + data.Str(3));
    return [&data](AnalyticsAdaptor& adaptor) {
      adaptor.TrackSessionContinue(data.At(0), data.At(1), data.At(2), data.At(3), data.At(4), data.At(5));
    };
  });
}

void AnalyticsManager::TrackSignUp(const EventData& eventData) {
  Track("TrackSignUp", eventData, [&](const EventLayout& data) {
    // Two elements, the app version and the device model, both logged and both passed on.
    data.Require(2);
    engine::Log::Info("[TRACK] TrackSignUp | App Version:" + data.Str(0) + " | Device Model:" + data.Str(1));
    return [&data](AnalyticsAdaptor& adaptor) { adaptor.TrackSignUp(data.At(0), data.At(1)); };
  });
}

// A session id that the sender adds as a pair stays out of the line.
void AnalyticsManager::TrackExternalEvent(const EventData& eventData) {
  Track("TrackExternalEvent", eventData, [&](const EventLayout& data) {
    std::string pairs;
    // Element 0 is the event id, so names sit at odd indexes with their values right after them.
    // Testing i + 1 against the size stops before a name without a value: five elements give the
    // pairs 1-2 and 3-4, while four give 1-2 and leave element 3 out of the line. An event with no
    // elements skips the loop, with no unsigned subtraction that could wrap around.
    for (std::size_t i = 1; i + 1 < data.Size(); i += 2) {
      // The filter affects the log text alone; the adaptors receive the unchanged event, including
      // a session_id pair.
      if (data.Str(i) != "session_id") pairs += " | " + data.Str(i) + ":" + data.Str(i + 1);
    }
    // Each collected pair begins with its own separator, so an event without pairs ends cleanly
    // after its id.
    engine::Log::Info("[TRACK] Track External Event | eventId:" + data.Str(0) + pairs);
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackExternalEvent(eventData); };
  });
}

void AnalyticsManager::TrackPlixConsentPopupOpened(const EventData& eventData) {
  Track("TrackPlixConsentPopupOpened", eventData, [&](const EventLayout& data) {
    // Element 0 must be readable for the event to go out, since this read happens before the
    // callable is returned.
    engine::Log::Info("[TRACK] Plix_Consent_Popup_Opened: popupOpenCount=" + data.Str(0));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackPlixConsentPopupOpened(eventData); };
  });
}

void AnalyticsManager::TrackPlixConsentPopupResult(const EventData& eventData) {
  Track("TrackPlixConsentPopupResult", eventData, [&](const EventLayout& data) {
    engine::Log::Info("[TRACK] Plix_Consent_Popup_Result: plixConsentResult=" + data.Str(0));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackPlixConsentPopupResult(eventData); };
  });
}

// The payload is ignored, so there is no layout to check and FanOut is called without Track.
void AnalyticsManager::TrackATTPopupOpened(const EventData&) {
  engine::Log::Info("[TRACK] ATT_Popup_Opened");
  FanOut("TrackATTPopupOpened", [](AnalyticsAdaptor& adaptor) { adaptor.TrackATTPopupOpened(); });
}

void AnalyticsManager::TrackATTPopupResult(const EventData& eventData) {
  Track("TrackATTPopupResult", eventData, [&](const EventLayout& data) {
    engine::Log::Info("[TRACK] ATT_Popup_Result: attResult=" + data.Str(0) + " ");
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackATTPopupResult(eventData); };
  });
}

// The adaptor method behind this one is TrackATTBypassResult. Failure messages use the handler's
// name, TrackATTBypassed.
void AnalyticsManager::TrackATTBypassed(const EventData& eventData) {
  Track("TrackATTBypassed", eventData, [&](const EventLayout& data) {
    engine::Log::Info("[TRACK] ATT_Bypass_Result: attResult=" + data.Str(0) + " ");
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackATTBypassResult(eventData); };
  });
}

// --- screen events

void AnalyticsManager::TrackSettingsSoundClick(const EventData& eventData) {
  Track("TrackSettingsSoundClick", eventData, [&](const EventLayout& data) {
    // Reads element 0 as a flag for the log, which also checks it before the raw event is
    // forwarded.
    engine::Log::Info("[TRACK] TrackSettingsSoundClick: status=" + std::string(ToString(data.Flag(0))));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackSettingsSoundClick(eventData); };
  });
}

void AnalyticsManager::TrackSettingsVibrationClick(const EventData& eventData) {
  Track("TrackSettingsVibrationClick", eventData, [&](const EventLayout& data) {
    engine::Log::Info("[TRACK] TrackSettingsVibrationClick: status=" + std::string(ToString(data.Flag(0))));
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackSettingsVibrationClick(eventData); };
  });
}

// Passes the payload on without reading it, so this event cannot be dropped for its layout.
void AnalyticsManager::TrackSettingsGDPRClick(const EventData& eventData) {
  engine::Log::Info("[TRACK] TrackSettingsGDPRClick");
  FanOut("TrackSettingsGDPRClick", [&](AnalyticsAdaptor& adaptor) { adaptor.TrackSettingsGDPRClick(eventData); });
}

void AnalyticsManager::TrackConsentPopupOpened(const EventData& eventData) {
  Track("TrackConsentPopupOpened", eventData, [&](const EventLayout& data) {
    engine::Log::Info("[TRACK] TrackConsentPopupOpened | Open Reason: " + data.Str(0));
    // Hands over element 0, the open reason, instead of the whole event. Str(0) above has already
    // read that element, so a missing one is noticed before the fan-out.
    return [&data](AnalyticsAdaptor& adaptor) { adaptor.TrackConsentPopupOpen(data.At(0)); };
  });
}

// --- ad events

void AnalyticsManager::TrackCustomAdImpression(const core::AdImpressionData& adImpressionData) {
  engine::Log::Info("[TRACK] Custom ad impression");
  FanOut("TrackCustomAdImpression",
         [&](AnalyticsAdaptor& adaptor) { adaptor.TrackCustomAdImpression(adImpressionData); });
}

// The adaptors are told of the trigger first and the pause begins afterwards, so they see the ad
// event before the OnApplicationPause(true) it causes.
void AnalyticsManager::TrackRewardedAdTrigger(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackRewardedAdTrigger", "TrackRewardedAdTrigger",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdTrigger(context, adUnitID); });
  BeginAdPause(ShownAd::Rewarded);
}

// The unnamed int is not used or forwarded. It stays in the signature because Wire requires the
// handler's parameters to match the ad manager's event exactly.
void AnalyticsManager::TrackRewardedAdImpression(const std::string& context, const std::string& adNetwork,
                                                 const std::string& placementId, double revenue,
                                                 const std::string& adUnitID, int) {
  TrackAd("TrackRewardedAdImpression", "TrackRewardedAdImpression", [&](AnalyticsAdaptor& adaptor) {
    adaptor.TrackRewardedAdImpression(context, adNetwork, placementId, revenue, adUnitID);
  });
}

void AnalyticsManager::TrackRewardedAdClick(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackRewardedAdClick", "TrackRewardedAdClick",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdClick(context, adUnitID); });
}

void AnalyticsManager::TrackRewardedAdDismiss(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackRewardedAdDismiss", "TrackRewardedAdDismiss",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdDismiss(context, adUnitID); });
  // Passing true marks a dismissal, which resumes the application even if the open pause was begun
  // by an interstitial.
  EndAdPause(ShownAd::Rewarded, true);
}

void AnalyticsManager::TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) {
  // Logs for itself instead of using TrackAd, whose log line has room for a name but not for the
  // unit id and status.
  engine::Log::Info(
      fmt::format("[TRACK] TrackRewardedAdStatusChanged:adUnitId:{}:status:{}", adUnitId, ToString(status)));
  FanOut("TrackRewardedAdStatusChanged",
         [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdStatusChanged(adUnitId, status); });
}

void AnalyticsManager::TrackRewardedAdReward(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackRewardedAdReward", "TrackRewardedAdReward",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdReward(context, adUnitID); });
}

void AnalyticsManager::TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) {
  TrackAd("TrackRewardedAdRequested", "TrackRewardedAdRequested",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdRequested(adUnitID, keywords); });
}

void AnalyticsManager::TrackRewardedAdLoaded(const std::string& adUnitID) {
  TrackAd("TrackRewardedAdLoaded", "TrackRewardedAdLoaded",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdLoaded(adUnitID); });
}

void AnalyticsManager::TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) {
  TrackAd("TrackRewardedAdFailed", "TrackRewardedAdFailed",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackRewardedAdFailed(adUnitID, reason); });
  // Passing false marks a failure, so this resumes the application only if a rewarded ad began the
  // current pause. A failed load while no ad is up has no effect on the pause.
  EndAdPause(ShownAd::Rewarded, false);
}

void AnalyticsManager::TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackInterstitialAdTriggered", "TrackInterstitialAdTrigger",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdTrigger(context, adUnitID); });
  // If a rewarded ad has already opened the pause, this call changes nothing and the pause stays
  // recorded as Rewarded.
  BeginAdPause(ShownAd::Interstitial);
}

void AnalyticsManager::TrackInsterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                                    const std::string& reason) {
  TrackAd("TrackInterstitialAdRejected", "TrackInterstitialAdRejected",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdRejected(context, adUnitID, reason); });
}

// Like the rewarded impression, it accepts a trailing int to match the event's signature and
// leaves it out of the adaptor call.
void AnalyticsManager::TrackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                                     const std::string& placementId, double revenue,
                                                     const std::string& adUnitID, int) {
  TrackAd("TrackInterstitialAdImpression", "TrackInterstitialAdImpression", [&](AnalyticsAdaptor& adaptor) {
    adaptor.TrackInterstitialAdImpression(context, adNetwork, placementId, revenue, adUnitID);
  });
}

void AnalyticsManager::TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackInterstitialAdClick", "TrackInterstitialAdClick",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdClick(context, adUnitID); });
}

void AnalyticsManager::TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackInterstitialAdDismiss", "TrackInterstitialAdDismiss",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdDismiss(context, adUnitID); });
  // Ends the pause even when a rewarded trigger opened it; without this, an interstitial shown in
  // place of a rewarded ad would leave the application marked as paused.
  EndAdPause(ShownAd::Interstitial, true);
}

void AnalyticsManager::TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                                    const std::string& keywords) {
  TrackAd("TrackInterstitialAdRequested", "TrackInterstitialAdRequested",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdRequested(context, adUnitID, keywords); });
}

void AnalyticsManager::TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) {
  TrackAd("TrackInterstitialAdLoaded", "TrackInterstitialAdLoaded",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdLoaded(context, adUnitID); });
}

void AnalyticsManager::TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                                 const std::string& reason) {
  TrackAd("TrackInterstitialAdFailed", "TrackInterstitialAdFailed",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackInterstitialAdFailed(context, adUnitID, reason); });
  // Counterpart of the rewarded failure: it leaves a pause begun by a rewarded ad untouched.
  EndAdPause(ShownAd::Interstitial, false);
}

void AnalyticsManager::TrackBannerImpression(const std::string& adNetwork, const std::string& placementId,
                                             double revenue, const std::string& adUnitID, int) {
  // The log line uses the handler's name, while failures are reported under
  // TrackBannerAdImpression, the adaptor method called below.
  TrackAd("TrackBannerImpression", "TrackBannerAdImpression", [&](AnalyticsAdaptor& adaptor) {
    adaptor.TrackBannerAdImpression(adNetwork, placementId, revenue, adUnitID);
  });
}

void AnalyticsManager::TrackBannerAdRequested(const std::string& adUnitID, const std::string& keywords) {
  TrackAd("TrackBannerRequested", "TrackBannerRequested",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackBannerRequested(adUnitID, keywords); });
}

void AnalyticsManager::TrackBannerAdLoaded(const std::string& adUnitID) {
  TrackAd("TrackBannerLoaded", "TrackBannerLoaded",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackBannerLoaded(adUnitID); });
}

void AnalyticsManager::TrackBannerAdFailed(const std::string& adUnitID, const std::string& reason) {
  TrackAd("TrackBannerFailed", "TrackBannerFailed",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackBannerFailed(adUnitID, reason); });
}

// The unnamed bool is part of the event's signature and is not passed to the adaptors; they get
// the unit id alone.
void AnalyticsManager::TrackBannerClick(bool, const std::string& adUnitID) {
  TrackAd("TrackBannerClick", "TrackBannerClick",
          [&](AnalyticsAdaptor& adaptor) { adaptor.TrackBannerClick(adUnitID); });
}

// --- consent

void AnalyticsManager::TrackConsentStatusChange(core::ConsentChangeReason reason,
                                                core::ConsentApplicability applicability, bool analyticsConsent,
                                                bool adConsent) {
  // Consent that is merely applied again is not a change, so it returns before the fan-out and the
  // adaptors record no new status.
  if (reason == core::ConsentChangeReason::Skip) {
    engine::Log::Info("[TRACK] Applying already collected consent, skipping analytics event.");
    return;
  }
  engine::Log::Info(fmt::format(
      "[TRACK] TrackConsentStatusChange | Reason: {} | Applicability: {} | Analytics Consent: {} | Ad Consent: {}",
      engine::EnumName(reason), engine::EnumName(applicability), ToString(analyticsConsent), ToString(adConsent)));
  FanOut("TrackConsentStatusChange", [&](AnalyticsAdaptor& adaptor) {
    adaptor.TrackConsentStatusChange(reason, applicability, analyticsConsent, adConsent);
  });
}

// --- operations no source calls

void AnalyticsManager::TrackResourceProgression(int amount) {
  // Takes a plain amount instead of an EventData, so there is no layout to check and FanOut is
  // used directly.
  engine::Log::Info("[TRACK] TrackResourceProgression: amount=" + ToString(amount));
  FanOut("TrackResourceProgression", [amount](AnalyticsAdaptor& adaptor) { adaptor.TrackResourceProgression(amount); });
}

void AnalyticsManager::TrackResourceAd(int amount) {
  engine::Log::Info("[TRACK] TracResourceAd: amount=" + ToString(amount));
  // The amount is captured by value and handed to the adaptors unchanged, with no range check.
  FanOut("TrackResourceAd", [amount](AnalyticsAdaptor& adaptor) { adaptor.TrackResourceAd(amount); });
}

void AnalyticsManager::TrackAdRequestTimeout(const EventData& eventData) {
  Track("TrackAdRequestTimeout", eventData, [&](const EventLayout& data) {
    auto name = data.Str(0);
    // Tries the text as an enum name first. If that gives nothing, the text is parsed as an
    // integer and cast, so "2" becomes the enum value 2 when no name matches. Text that is neither
    // leaves adType empty.
    auto adType = engine::ParseEnum<ml::AdType>(name);
    // A number names the value it stands for, whether or not it is one of the three.
    if (!adType) {
      if (auto number = engine::invariant::ParseInt(name)) adType = static_cast<ml::AdType>(*number);
    }
    // Thrown while the callable is still being prepared, so Track catches it, logs the message and
    // drops the event before an adaptor is called.
    if (!adType) throw LayoutError("element 0 names no ad type");
    // Copies the value into the callable. The local adType is gone by the time FanOut runs it, so
    // a reference would dangle.
    return [adType = *adType](AnalyticsAdaptor& adaptor) { adaptor.TrackAdRequestTimeout(adType); };
  });
}

// The payload is ignored, as in TrackATTPopupOpened, and the adaptor method takes no arguments.
void AnalyticsManager::TrackFakeNativeConsentPopupOpened(const EventData&) {
  engine::Log::Info("[TRACK] Fake_Popup_Opened");
  FanOut("TrackFakeNativeConsentPopupOpened",
         [](AnalyticsAdaptor& adaptor) { adaptor.TrackFakeNativeConsentPopupOpened(); });
}

void AnalyticsManager::TrackFakeNativeConsentPopupResult(const EventData& eventData) {
  Track("TrackFakeNativeConsentPopupResult", eventData, [&](const EventLayout& data) {
    // Reads element 0 for the log, which makes it a requirement, then forwards the raw event.
    engine::Log::Info("[TRACK] Fake_Popup_Result: attResult=" + data.Str(0) + " ");
    return [&](AnalyticsAdaptor& adaptor) { adaptor.TrackFakeNativeConsentPopupResult(eventData); };
  });
}

}  // namespace plix::analytics
