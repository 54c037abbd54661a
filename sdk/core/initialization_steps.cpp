/*
 * Carries out the SDK's start-up steps: the platform bridge, consent, ads, analytics, remote
 * configuration and the social SDK. Each InternalStep starts its work and reports through
 * FinalizeStep, at once where nothing has to be awaited, otherwise from a callback. Callbacks that
 * capture the step need it alive until they have run. Where a step waits for an event, it
 * subscribes before starting the work, so that an event raised during the start is not missed.
 * Settings and managers are reached through the hub, which may be absent.
 */
#include "sdk/core/initialization_steps.h"

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/ads/ad_mediation_sdk.h"
#include "platform/app_analytics/app_analytics_sdk.h"
#include "platform/app_analytics/remote_config.h"
#include "platform/game_analytics/game_analytics_sdk.h"
#include "platform/social/social_sdk.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/backend_client.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::core {
namespace {

using platform::DereRazuredu;

// The session id of the stored tracking record. The data module saves that record after every
// change, so the stored form is the current one.
std::int64_t StoredGameSessionId() {
  // Text that cannot be parsed, a missing field and a field of another type all end in 0: a stored
  // _sessionID of 42 gives 42, but the same number in quotes gives 0.
  auto parsed = engine::json::Parse(engine::Prefs::GetString("tracking_data"));
  if (!parsed || !parsed->is_object()) return 0;
  auto it = parsed->find("_sessionID");
  return it != parsed->end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Platform bridge

int PlixSDKInitializationStep::BuildNumber() {
  // Without a hub the text stays empty and goes through the same parse. A build number of "57"
  // gives 57, while "57b" gives the warning and 0.
  auto* hub = PlixGameManager::Instance();
  auto text = hub ? hub->PlixGlobalConfig()->buildNumber : std::string();
  if (auto number = engine::invariant::ParseInt(text)) return *number;
  engine::Log::Warning("Could not fetch build number.");
  return 0;
}

std::int64_t PlixSDKInitializationStep::InstallTime() {
  const std::string key(InstallTimeKey);
  // Tells a first start from a damaged record: a missing key goes straight to stamping, and only a
  // stored text that fails to parse logs an error first.
  if (engine::Prefs::HasKey(key)) {
    auto stored = engine::Prefs::GetString(key);
    if (auto installTime = engine::invariant::ParseInt64(stored)) return *installTime;
    // Stamped again below: keeping the broken text would give every later start the same error. The
    // text itself stays out of the log: it may be anything, of any length.
    engine::Log::Error(fmt::format("\"{}\" can not be parsed. Exception: {}", key,
                                   "the stored text is not a whole number of milliseconds"));
  }
  auto now = engine::ToUnixMilliseconds(platform::BackendClient::ServerTime());
  // Stored before it is returned, so the next start reads back the same number instead of taking a
  // new stamp.
  engine::Prefs::SetString(key, engine::invariant::ToString(now));
  engine::Log::Info("Installation time is set to: " + engine::InvariantUtcText(PlixExtensions::ToDateTime(now)));
  return now;
}

// Handed to the bridge as a function, so each call reads the session id and the reachability
// afresh. The second value is negated: it is true when the internet cannot be reached.
platform::PlixSessionProperties PlixSDKInitializationStep::SessionProperties() {
  return platform::PlixSessionProperties{StoredGameSessionId(), !PlixGameManager::InternetReachable()};
}

void PlixSDKInitializationStep::InternalStep() {
  DereRazuredu::DereRazureduInitialized().Subscribe(this, "OnDereRazureduInitialized", [this] {
    // The event comes again with later logins; dropping the subscription first makes this step
    // report once.
    DereRazuredu::DereRazureduInitialized().Unsubscribe(this, "OnDereRazureduInitialized");
    FinalizeStep();
  });
  platform::AppProperties appProperties{std::string(PlixSDKVersion), BuildNumber(), InstallTime()};
  DereRazuredu::Initialize(std::move(appProperties), &PlixSDKInitializationStep::SessionProperties, nullptr);
}

void PlatformBridgeReadyStep::InternalStep() {
  // If the bridge is already up there is nothing to wait for, and the step reports within this
  // call.
  if (DereRazuredu::IsInitialized()) {
    FinalizeStep();
    return;
  }
  auto* hub = PlixGameManager::Instance();
  if (!hub) {
    engine::Log::Error("[INITIALIZER] " + Name() +
                       " cannot wait for the platform bridge: there is no PlixGameManager.");
    // Without the hub nothing can run the wait, so the step returns without reporting and stays
    // unfinished.
    return;
  }
  // The hub runs the second function once the first returns true. The wait can outlast the step,
  // so the callback checks a weak pointer and does nothing if the step is gone.
  hub->DoAfter([] { return DereRazuredu::IsInitialized(); },
               [weak = weak_from_this(), this] {
                 if (weak.lock()) FinalizeStep();
               });
}

// ---------------------------------------------------------------------------------------------
// Consent

void ConsentInitializationStep::InternalStep() {
  auto* hub = PlixGameManager::Instance();
  auto consent = hub ? hub->ConsentManager() : nullptr;
  // A missing hub also leaves this null, so one check covers both, and the hub can be used below
  // without another.
  if (!consent) {
    engine::Log::Error("[INITIALIZER] " + Name() + ": the consent module is not bound, so consent is never applied.");
    return;
  }
  // Held weakly: the step has to reach the module again to unsubscribe, but must not keep it
  // alive.
  consent_ = consent;
  // Subscribed before the request is started, in case consent is applied straight away. The
  // handler ignores all four values, so a refusal ends the step just as a grant does.
  consent->ConsentApplied().Subscribe(this, "OnConsentApplied",
                                      [this](ConsentChangeReason, ConsentApplicability, bool, bool) {
                                        // Later consent changes raise the same event;
                                        // unsubscribing keeps them from finishing the step again.
                                        if (auto module = consent_.lock())
                                          module->ConsentApplied().Unsubscribe(this, "OnConsentApplied");
                                        FinalizeStep();
                                      });
  hub->StartCoroutine(consent->RequestConsent());
}

// ---------------------------------------------------------------------------------------------
// Outside SDKs

void MAXSDKInitializationStep::InternalStep() {
  using standin::ads::AdMediationSdk;
  // This subscription stays after the step has reported, so a later login with another account
  // updates the id. The function captures nothing of the step.
  DereRazuredu::DereRazureduInitialized().Subscribe(this, "SetMediationUserId", [] {
    auto userId = DereRazuredu::UserLoginData().PlixUserID;
    AdMediationSdk::Get()->SetUserId(userId);
    engine::Log::Info("[Max-Init-Step] UserID has been set to " + userId + ".");
  });

  auto sdk = AdMediationSdk::Get();
  sdk->SetVerboseLogging(IsDebugBuild());
  auto* hub = PlixGameManager::Instance();
  auto adManager = hub ? hub->AdManager() : nullptr;
  // Each link is checked before the next is used, so a missing hub, ad module or settings object
  // all end in the warning branch below.
  auto adSettings = adManager ? adManager->GetSettings() : nullptr;
  if (adSettings) {
    // The key has to be in place before InitializeSdk is called further down.
    sdk->SetSdkKey(adSettings->GetAppLovinSDKKey());
  } else {
    engine::Log::Warning("[MAX-SDK-Init-Step] The ad module has no settings; the SDK starts without its key.");
  }
  sdk->OnSdkInitializedEvent().Subscribe(this, "OnSdkInitialized",
                                         [this](const standin::ads::SdkConfiguration& c) { OnSdkInitialized(c); });
  sdk->InitializeSdk();
}

void MAXSDKInitializationStep::OnSdkInitialized(const standin::ads::SdkConfiguration& configuration) {
  engine::Log::Info(fmt::format("[MAX-SDK-Init-Step] country:{}:consentDialogState:{}", configuration.CountryCode,
                                engine::EnumName(configuration.ConsentDialogState)));
  // Debug builds open the mediation debugger before the step reports; in a release build the
  // condition is a constant false.
  if (IsDebugBuild()) standin::ads::AdMediationSdk::Get()->ShowMediationDebugger();
  FinalizeStep();
}

void FirebaseSDKInitializationStep::InternalStep() {
  using standin::app_analytics::AppAnalyticsSdk;
  using standin::app_analytics::DependencyStatus;
  // The check is asynchronous: InternalStep returns at once, and the step reports from this
  // callback.
  AppAnalyticsSdk::Get()->CheckAndFixDependenciesAsync([this](DependencyStatus status) {
    if (status == DependencyStatus::Available) {
      // Called for its effect alone; the returned value is not used.
      AppAnalyticsSdk::Get()->DefaultInstance();
      engine::Log::Info("[TRACK] Firebase SDK Initialized");
    } else {
      engine::Log::Error("Could not resolve all Firebase dependencies: " + engine::EnumName(status));
    }
    // Reported either way: the SDK then starts without app analytics rather than never.
    FinalizeStep();
  });
}

void FirebaseAnalyticsInitializationStep::InternalStep() {
  auto sdk = standin::app_analytics::AppAnalyticsSdk::Get();
  engine::Log::Info("[TRACK] Firebase Adaptor Initialized");
  // The first property is the SDK's own version, the second the version of the game it is built
  // into.
  sdk->SetUserProperty("sdk_version", std::string(PlixSDKInitializationStep::PlixSDKVersion));
  sdk->SetUserProperty("current_app_version", engine::Application::version());
  FinalizeStep();
}

void FirebaseABTestingInitializationStep::InternalStep() {
  using standin::app_analytics::RemoteConfig;
  auto* hub = PlixGameManager::Instance();
  auto abTesting = hub ? hub->ABTestingManager() : nullptr;
  auto settings = abTesting ? abTesting->GetSettings() : nullptr;
  // Stays empty if the settings cannot be reached; the sequence below runs all the same.
  RemoteValueMap defaults;
  if (settings) {
    defaults = settings->GetAllDefaultValues();
  } else {
    engine::Log::Warning("[AB TESTING] The A/B module has no settings; the remote configuration gets no defaults.");
  }
  // Defaults, fetch and activation are nested because each may begin only when the one before has
  // ended. The success flags are ignored: after a failed fetch, activation is still tried and the
  // step still reports.
  RemoteConfig::Get()->SetDefaultsAsync(std::move(defaults), [this](bool) {
    engine::Log::Info("Firebase defaults setted async.");
    engine::Log::Info("Firebase fetching started.");
    RemoteConfig::Get()->FetchAsync(0, [this](bool) {
      engine::Log::Info("Firebase fetching finished.");
      engine::Log::Info("Firebase activating started.");
      RemoteConfig::Get()->ActivateAsync([this](bool) {
        engine::Log::Info("Firebase fetched values activation finished.");
        FinalizeStep();
      });
    });
  });
}

void FacebookSDKInitializationStep::InternalStep() {
  auto sdk = standin::social::SocialSdk::Get();
  // Initialisation is skipped if it has already been done, but the app is activated on both paths,
  // and always before the step reports.
  if (sdk->IsInitialized()) {
    sdk->ActivateApp();
    FinalizeStep();
    return;
  }
  sdk->Init([this, sdk] {
    sdk->ActivateApp();
    FinalizeStep();
  });
}

void GameAnalyticsSDKInitializationStep::InternalStep() {
  auto sdk = standin::game_analytics::GameAnalyticsSdk::Get();
  // Set before Initialize so that the label is there when the SDK starts. The step does not wait
  // for a callback and reports within this call.
  sdk->SetBuildAllPlatforms(engine::Application::version());
  sdk->Initialize();
  FinalizeStep();
}

}  // namespace plix::core
