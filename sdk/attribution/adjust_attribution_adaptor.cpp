/*
 * Turns game, ad and consent events into attribution SDK calls and routes what the SDK sends back
 * into the game. The start-up step triggers `OnAttributionInitStepCompleted`, which builds the
 * configuration and subscribes the revenue and impression handlers; `OnModulesLoaded` later adds
 * the two popup handlers. Handlers build a closure over copied data and pass it to `Report`, which
 * sends, queues or drops it by consent and start state. `StartSdk` needs both a configuration and
 * a grant, which may come in either order. In the other direction, `attr` carries the attribution
 * data to the waiting `SendAdjustUserID` routine.
 */
#include "sdk/attribution/adjust_attribution_adaptor.h"

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/i_ab_testing_manager.h"
#include "sdk/core/module_settings.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/events/integration_events.h"

namespace plix::attribution {
namespace {

using core::GameEventType;
using core::PlixGameManager;
using engine::invariant::ToString;
using standin::attribution::AttributionSdk;

constexpr const char* kStepHandler = "OnAttributionInitStepCompleted";

// One source shared by all adaptors of the process. As a function-local static it is built on
// first use, so `UseTotalRevenue` may be called before an adaptor exists.
AdjustAttributionAdaptor::TotalRevenueSource& TotalRevenue() {
  static AdjustAttributionAdaptor::TotalRevenueSource source;
  return source;
}

// Element `index` of the event data; none when the data is shorter or the element absent.
std::optional<std::string> Element(const core::EventData& eventData, std::size_t index) {
  // A null payload is tested before its size is read. With three elements, index 2 is read and
  // index 5 or 6 gives none.
  if (!eventData || eventData->size() <= index) return std::nullopt;
  return (*eventData)[index];
}

// Keeps "no answer" apart from false: a missing element or text that does not parse gives none.
// The popup handler relies on that difference.
std::optional<bool> FlagElement(const core::EventData& eventData, std::size_t index) {
  auto text = Element(eventData, index);
  return text ? engine::invariant::ParseBool(*text) : std::nullopt;
}

// Null when the hub, the ad manager or its settings are absent, so callers test the result before
// asking for a token.
std::shared_ptr<core::IAdSettings> AdSettings() {
  auto* hub = PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  return ads ? ads->GetSettings() : nullptr;
}

// A missing hub or A/B testing module reads as false, which puts the native popup's report in
// group "a".
bool RemoteBool(const std::string& key) {
  auto* hub = PlixGameManager::Instance();
  auto abTesting = hub ? hub->ABTestingManager() : nullptr;
  return abTesting && abTesting->GetBool(key);
}

// The adaptor's designer data as its asset holds it.
struct AdjustAsset {
  bool eventBuffering;
  bool sendInBackground;
  bool launchDeferredDeeplink;
  std::string appToken;
  // The five secret parts are optional one by one, so an asset may omit them; `BuildConfiguration`
  // uses them only as a complete set.
  std::optional<std::int64_t> appSecretID;
  std::optional<std::int64_t> appSecretInfo1;
  std::optional<std::int64_t> appSecretInfo2;
  std::optional<std::int64_t> appSecretInfo3;
  std::optional<std::int64_t> appSecretInfo4;
  AdjustAttributionAdaptor::LogLevel logLevel;
  AdjustAttributionAdaptor::Environment environment;

  // The quoted names are the keys in the asset. Renaming a member leaves existing assets readable,
  // changing a key does not.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    using A = AdjustAsset;
    return std::make_tuple(Field("eventBuffering", &A::eventBuffering), Field("sendInBackground", &A::sendInBackground),
                           Field("launchDeferredDeeplink", &A::launchDeferredDeeplink), Field("appToken", &A::appToken),
                           Field("appSecretID", &A::appSecretID), Field("appSecretInfo1", &A::appSecretInfo1),
                           Field("appSecretInfo2", &A::appSecretInfo2), Field("appSecretInfo3", &A::appSecretInfo3),
                           Field("appSecretInfo4", &A::appSecretInfo4), Field("logLevel", &A::logLevel),
                           Field("environment", &A::environment));
  }
};

}  // namespace

AdjustAttributionAdaptor::AdjustAttributionAdaptor(std::string name) : AttributionAdaptor(std::move(name)) {}

AdjustAttributionAdaptor::~AdjustAttributionAdaptor() { Unsubscribe(); }

void AdjustAttributionAdaptor::UseTotalRevenue(TotalRevenueSource source) { TotalRevenue() = std::move(source); }

engine::Status AdjustAttributionAdaptor::ReadAsset(const engine::json::Json& asset) {
  // Starts from the current values, so a field the reader leaves alone keeps its default. The
  // initializers are positional and must follow the declaration order of `AdjustAsset`; two
  // neighbouring bools or secrets swapped here would still compile.
  AdjustAsset fields{eventBuffering, sendInBackground, launchDeferredDeeplink, appToken, appSecretID, appSecretInfo1,
                     appSecretInfo2, appSecretInfo3,   appSecretInfo4,         logLevel, environment};
  // The public fields are written only after the whole asset has been read, so a failed read
  // leaves the adaptor unchanged.
  if (auto status = engine::json::FromJson(asset, fields); !status) return status;
  eventBuffering = fields.eventBuffering;
  sendInBackground = fields.sendInBackground;
  launchDeferredDeeplink = fields.launchDeferredDeeplink;
  appToken = fields.appToken;
  appSecretID = fields.appSecretID;
  appSecretInfo1 = fields.appSecretInfo1;
  appSecretInfo2 = fields.appSecretInfo2;
  appSecretInfo3 = fields.appSecretInfo3;
  appSecretInfo4 = fields.appSecretInfo4;
  logLevel = fields.logLevel;
  environment = fields.environment;
  return engine::Status::Ok();
}

void AdjustAttributionAdaptor::Unsubscribe() {
  // The step's handler captures `this`, so it must be gone before the adaptor is.
  if (step_) step_->Initialized().UnsubscribeAll(this);
  // Held weakly, so an event manager destroyed before the adaptor is simply skipped.
  if (auto events = gameEvents_.lock()) {
    // Each name must equal the one given when subscribing, since no callback is passed here to
    // identify the handler. The names are not always the enum's: `OnPlixConsentPopupResult` goes
    // with "OnPrePermissionPopupResult".
    for (auto [type, name] : {std::pair{GameEventType::OnIAPResponse, "OnIAPResponse"},
                              std::pair{GameEventType::OnSubscriptionResponse, "OnSubscriptionResponse"},
                              std::pair{GameEventType::OnLevelPassed, "OnLevelPassed"},
                              std::pair{GameEventType::OnPlixConsentPopupResult, "OnPrePermissionPopupResult"},
                              std::pair{GameEventType::OnATTPopupResult, "OnAppleNativePopupResult"}}) {
      events->UnsubscribeGameEvent(type, core::OnGameEventSent(this, name));
    }
  }
}

void AdjustAttributionAdaptor::Initialize(std::shared_ptr<core::IAttributionSettings> settings) {
  _moduleSettings = settings;
  // The start-up step is reached through the concrete `ModuleSettings`; settings of another kind
  // give null here and end in the error below.
  auto moduleSettings = std::dynamic_pointer_cast<core::ModuleSettings>(settings);
  step_ = moduleSettings ? moduleSettings->ModuleInitializationStep() : nullptr;
  if (step_) {
    step_->Initialized().Subscribe(this, kStepHandler, [this] { OnAttributionInitStepCompleted(); });
  } else {
    engine::Log::Error("[ATTRIBUTION] The attribution settings name no start-up step; the SDK is never started.");
  }
  // Set even without a step: ready means that `Initialize` has run, not that the SDK has started.
  // `IsSdkStarted` answers the latter.
  initialized = true;
}

// --- start

standin::attribution::Configuration AdjustAttributionAdaptor::BuildConfiguration() {
  standin::attribution::Configuration configuration;
  configuration.appToken = appToken;
  configuration.environment = environment;
  // All five parts or none: with four of them set, no secret is passed on.
  if (appSecretID && appSecretInfo1 && appSecretInfo2 && appSecretInfo3 && appSecretInfo4) {
    configuration.appSecret = standin::attribution::AppSecret{*appSecretID, *appSecretInfo1, *appSecretInfo2,
                                                              *appSecretInfo3, *appSecretInfo4};
  } else {
    engine::Log::Warning("[ATTRIBUTION] The adaptor's asset gives no complete app secret; requests go unsigned.");
  }
  configuration.logLevel = logLevel;
  configuration.eventBuffering = eventBuffering;
  configuration.sendInBackground = true;
  configuration.launchDeferredDeeplink = launchDeferredDeeplink;
  configuration.urlStrategy = "india";
  configuration.callbackReceiver = "PlixAttributionCallbacks";
  configuration.sessionSuccess = [] {};
  configuration.sessionFailure = [] {};
  configuration.eventSuccess = [] {};
  configuration.eventFailure = [] {};
  // The SDK may keep this callback longer than the adaptor lives. `alive_` is owned by the adaptor
  // alone, so once it is destroyed the lock fails and `this` is not touched.
  configuration.attributionChanged = [alive = std::weak_ptr<bool>(alive_),
                                      this](const standin::attribution::AttributionData& data) {
    if (alive.lock()) AttributionChangedCallback(data);
  };
  configuration.conversionValueUpdated = [alive = std::weak_ptr<bool>(alive_), this](int value) {
    if (alive.lock()) OnAdjustConversionValueUpdated(value);
  };
  return configuration;
}

void AdjustAttributionAdaptor::OnAttributionInitStepCompleted() {
  // Makes the handler run once; a second report of the step would otherwise build the
  // configuration and subscribe everything again.
  if (step_) step_->Initialized().Unsubscribe(this, kStepHandler);
  engine::Log::Info("[ATTRIBUTION] Adjust Adaptor Initialized");
  // Must come before `StartSdk`, which does nothing while there is no configuration.
  configuration_ = BuildConfiguration();
  // Covers consent granted before this step. The base class starts with `isConsentGranted` true,
  // so that flag alone would start the SDK before the player has decided; `consentDecided_` rules
  // this out.
  if (consentDecided_ && isConsentGranted) StartSdk();

  auto* hub = PlixGameManager::Instance();
  if (!hub) return;
  if (auto ads = hub->AdManager()) {
    ads_ = ads;
    // Carries the paid value of an impression. The rewarded and interstitial subscriptions below
    // ignore their arguments and only count milestones, so one ad can lead to both kinds of
    // report.
    ads->SubscribeImpressionDataEvent(core::ImpressionDataEventCallback(
        this, "OnImpressionDataEventCallback",
        [this](const core::AdImpressionData& data) { OnImpressionDataEventCallback(data); }));
    ads->SubscribeRewardedAdImpression(
        core::OnRewardedAdImpression(this, "OnRewardedImpression",
                                     [this](const std::string&, const std::string&, const std::string&, double,
                                            const std::string&, int) { OnRewardedImpression(); }));
    ads->SubscribeInterstitialAdImpression(
        core::OnInterstitialAdImpression(this, "OnInterstitialImpression",
                                         [this](const std::string&, const std::string&, const std::string&, double,
                                                const std::string&, int) { OnInterstitialImpression(); }));
  }
  if (auto events = hub->GameEventManager()) {
    gameEvents_ = events;
    events->SubscribeGameEvent(
        GameEventType::OnIAPResponse,
        core::OnGameEventSent(this, "OnIAPResponse", [this](const core::EventData& data) { OnIAPResponse(data); }));
    events->SubscribeGameEvent(
        GameEventType::OnSubscriptionResponse,
        core::OnGameEventSent(this, "OnSubscriptionResponse",
                              [this](const core::EventData& data) { OnSubscriptionResponse(data); }));
    events->SubscribeGameEvent(
        GameEventType::OnLevelPassed,
        core::OnGameEventSent(this, "OnLevelPassed", [this](const core::EventData&) { OnLevelPassed(); }));
  }
}

void AdjustAttributionAdaptor::StartSdk() {
  // Called from both the step handler and `SetConsent`; whichever comes second finds the
  // configuration and starts the SDK. `sdkStarted_` is not reset, so an adaptor starts it at most
  // once.
  if (sdkStarted_ || !configuration_) return;
  sdkStarted_ = true;
  AttributionSdk::Get()->Start(*configuration_);
}

void AdjustAttributionAdaptor::OnModulesLoaded() {
  auto* hub = PlixGameManager::Instance();
  if (!hub) return;
  // The routine waits over many frames for attribution data, so it runs on the hub and not inside
  // this call.
  hub->StartCoroutine(SendAdjustUserID());
  if (auto events = hub->GameEventManager()) {
    gameEvents_ = events;
    events->SubscribeGameEvent(
        GameEventType::OnPlixConsentPopupResult,
        core::OnGameEventSent(this, "OnPrePermissionPopupResult",
                              [this](const core::EventData& data) { OnPrePermissionPopupResult(data); }));
    events->SubscribeGameEvent(
        GameEventType::OnATTPopupResult,
        core::OnGameEventSent(this, "OnAppleNativePopupResult",
                              [this](const core::EventData& data) { OnAppleNativePopupResult(data); }));
  }
}

engine::Routine AdjustAttributionAdaptor::SendAdjustUserID() {
  // A copy in the routine's own frame, because the routine can outlive the adaptor. The loop tests
  // it before `attr`, which is a member and must not be read once the adaptor is gone.
  std::weak_ptr<bool> alive = alive_;
  while (alive.lock() && !attr) co_await engine::NextFrame{};
  // The loop ends either because data arrived or because the adaptor was destroyed; only in the
  // first case may `attr` be used below.
  if (!alive.lock()) co_return;
  engine::Log::Info("[ATTRIBUTION] Attribution data arrived; the ad module hears of the attribution device id.");
  auto* hub = PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  if (ads)
    ads->DispatchAdProviderEvent(core::AdProviderEventType::OnAdjustUserIDReadyToSet, core::TextArray{attr->adid});
}

// --- consent and pauses

void AdjustAttributionAdaptor::SetConsent(bool isConsentGranted) {
  // The parameter hides the member of the same name; the base call is what stores the decision
  // that `Report` and `OnApplicationPause` read.
  AttributionAdaptor::SetConsent(isConsentGranted);
  consentDecided_ = true;
  // Reports gathered before a refusal are discarded, so a later grant does not send them.
  // `sdkStarted_` stays as it was, and a new grant after a start just lets reports through again.
  if (!isConsentGranted) {
    queued_.clear();
    return;
  }
  StartSdk();
  // A grant before the start-up step finds no configuration, so the SDK is not started and the
  // queue is left intact.
  if (!sdkStarted_) return;
  while (!queued_.empty()) {
    // Taken off the queue before it runs: if a call throws, that report is not repeated and the
    // ones behind it stay queued in order.
    auto call = std::move(queued_.front());
    queued_.pop_front();
    call(*AttributionSdk::Get());
  }
}

void AdjustAttributionAdaptor::OnApplicationPause(bool pauseStatus) {
  engine::Log::Info("[ATTRIBUTION] Adjust Paused");
  // The SDK gets no pause or resume before its start or while consent is refused.
  if (!sdkStarted_ || !isConsentGranted) return;
  if (pauseStatus) {
    AttributionSdk::Get()->OnPause();
  } else {
    AttributionSdk::Get()->OnResume();
  }
}

void AdjustAttributionAdaptor::Report(SdkCall call) {
  // `isConsentGranted` is true by default, so it counts as a refusal only once a decision has been
  // made.
  if (consentDecided_ && !isConsentGranted) return;
  if (consentDecided_ && sdkStarted_) {
    call(*AttributionSdk::Get());
    return;
  }
  // Reached before the first decision, or after a grant while the SDK has not started. For
  // example, a popup answer that arrives before `SetConsent` waits here.
  queued_.push_back(std::move(call));
}

// --- reports

void AdjustAttributionAdaptor::TrackEvent(std::string token, std::optional<double> revenue, std::string currency,
                                          std::vector<std::pair<std::string, std::string>> callbackParameters) {
  // The event is moved into the closure, which may run long after the caller's strings are gone.
  Report([event = standin::attribution::Event{std::move(token), revenue, std::move(currency),
                                              std::move(callbackParameters)}](auto& sdk) { sdk.TrackEvent(event); });
}

// Element 1 is the currency and element 2 the amount for both kinds of purchase. With "USD",
// "2.50" and a true flag at `statusIndex`, it tracks revenue 2.5 in USD.
void AdjustAttributionAdaptor::OnRevenueResponse(const core::EventData& eventData, std::size_t statusIndex,
                                                 const std::string& token) {
  // An absent or unreadable flag compares unequal to true, so only an explicit success is
  // reported.
  if (FlagElement(eventData, statusIndex) != true) return;
  auto amount = engine::invariant::ParseFloat(Element(eventData, 2).value_or(""));
  // Tests whether the text parsed, not its value: an amount of 0 is still reported.
  if (!amount) {
    engine::Log::Error("[ATTRIBUTION] The purchase amount is not a number; no revenue is reported.");
    return;
  }
  TrackEvent(token, static_cast<double>(*amount), Element(eventData, 1).value_or(""));
}

void AdjustAttributionAdaptor::OnIAPResponse(const core::EventData& eventData) {
  auto settings = AdSettings();
  // Purchase data has its success flag at element 6, subscription data at element 5; mixing them
  // up would read another field as the flag.
  OnRevenueResponse(eventData, 6, settings ? settings->GetAdjustIAPToken() : std::string());
}

void AdjustAttributionAdaptor::OnSubscriptionResponse(const core::EventData& eventData) {
  auto settings = AdSettings();
  OnRevenueResponse(eventData, 5, settings ? settings->GetAdjustSubscriptionToken() : std::string());
}

void AdjustAttributionAdaptor::OnLevelPassed() {
  auto* hub = PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  // The level comes from the ad module, not from the event, so that module must already hold the
  // passed level when the event fires. Without it the level is 0 and nothing is tracked.
  int level = ads ? ads->LastPlayedLevel() : 0;
  auto settings = _moduleSettings.lock();
  auto token = settings ? settings->GetLevel20PassedToken() : std::string();
  engine::Log::Info(fmt::format("[ADJ] Level Passed: {}, token: {}", ToString(level), token));
  // An exact match: levels 19 and 21 are only logged. There is no memory of earlier reports, so
  // passing level 20 again reports again.
  if (level == 20 && !token.empty()) TrackEvent(token);
}

void AdjustAttributionAdaptor::OnRewardedImpression() {
  auto settings = _moduleSettings.lock();
  auto token = settings ? settings->GetRewardedImpressionToken() : std::string();
  engine::Log::Info("[ADJ] Rewarded impression, token: " + token);
  // A milestone without a configured token is logged but not tracked.
  if (!token.empty()) TrackEvent(token);
}

void AdjustAttributionAdaptor::OnInterstitialImpression() {
  auto settings = _moduleSettings.lock();
  auto token = settings ? settings->GetInterstitialImpressionToken() : std::string();
  engine::Log::Info("[ADJ] Interstitial impression, token: " + token);
  if (!token.empty()) TrackEvent(token);
}

void AdjustAttributionAdaptor::OnPrePermissionPopupResult(const core::EventData& eventData) {
  auto accepted = FlagElement(eventData, 0);
  // No readable answer means no report, rather than a false "denied".
  if (!accepted) return;
  auto settings = AdSettings();
  // The group is fixed at "b", the same value the native popup's handler gives when
  // `showPlixConsentFirst` is on, so both answers fall in one group.
  TrackEvent(settings ? settings->GetAdjustPrePermissionPromptToken() : std::string(), std::nullopt, {},
             {{"group", "b"}, {"response", *accepted ? "authorized" : "denied"}});
}

void AdjustAttributionAdaptor::OnAppleNativePopupResult(const core::EventData& eventData) {
  auto status = engine::invariant::ParseInt(Element(eventData, 0).value_or(""));
  if (!status) return;
  auto settings = AdSettings();
  // Only status 3 counts as authorized; other numbers, such as 0 or 2, are reported as denied, and
  // text that is no number was dropped above.
  TrackEvent(settings ? settings->GetAdjustApplePopupToken() : std::string(), std::nullopt, {},
             {{"group", RemoteBool("showPlixConsentFirst") ? "b" : "a"},
              {"response", *status == 3 ? "authorized" : "denied"}});
}

void AdjustAttributionAdaptor::OnImpressionDataEventCallback(const core::AdImpressionData& data) {
  engine::Log::Info("[Adjust Adaptor] Impression data for adUnit: " + data.AdUnit);
  // Copies the fields out of `data`, a reference that may be gone by the time a queued report
  // runs. Ad revenue has its own SDK call and needs no event token.
  Report([report = standin::attribution::AdRevenue{std::string(standin::attribution::AdRevenueSourceMediation),
                                                   data.Revenue, data.Currency, data.AdNetworkName, data.AdUnit,
                                                   data.Placement}](auto& sdk) { sdk.TrackAdRevenue(report); });
}

// --- from the SDK

void AdjustAttributionAdaptor::AttributionChangedCallback(const standin::attribution::AttributionData& data) {
  // Ends the wait in `SendAdjustUserID`. Later data replaces this value, but the routine has
  // finished by then and the ad module is not told again.
  attr = data;
}

void AdjustAttributionAdaptor::OnAdjustConversionValueUpdated(int conversionValue) {
  auto* hub = PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Error("[ATTRIBUTION] No game event module; the conversion-value update is not tracked.");
    return;
  }
  // The first call returns the stored function and the second runs it. Calling an empty
  // `std::function` throws, hence the test.
  float total = TotalRevenue() ? TotalRevenue()() : 0.0F;
  events->IntegrationEvents().NewTrackingEvent(
      "Adjust_Conversion_Value_Updated",
      std::vector<events::CustomEventParameter>{{"Conversion_Value", ToString(conversionValue)},
                                                {"Total_Revenue", ToString(total)}});
}

}  // namespace plix::attribution
