/*
 * Brings decisions from the start-up routine and the consent management screen into
 * `ApplyConsent`, which updates the stored record and passes the values on. The screen's decisions
 * come through a process-wide event that `Initialize` subscribes to, while the routine is a
 * coroutine that may stay suspended until the popup is accepted. Other modules may not be ready
 * when a decision arrives, so calls to them are queued behind conditions, while the module's own
 * event is raised without waiting for them.
 */
#include "sdk/consent/consent_manager.h"

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/backend_client.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::consent {
namespace {

using core::ConsentApplicability;
using core::ConsentChangeReason;
using core::PlixGameManager;
using engine::invariant::ToString;
using platform::BackendClient;
using platform::DereRazuredu;

// Serves both as the test for skipping the popup and as the condition that ends the wait for it.
bool PopupAccepted() { return DereRazuredu::UserConsentData()->ATTPermittedForPlix; }

}  // namespace

// The screen's event is static and its handler captures `this`, so the handler must go before the
// object does.
ConsentManager::~ConsentManager() { Unsubscribe(); }

void ConsentManager::Unsubscribe() {
  ConsentManagementUI::ConsentApplied().UnsubscribeAll(this);
  if (subscribedStep_) subscribedStep_->Initialized().UnsubscribeAll(this);
  subscribedStep_ = nullptr;
}

void ConsentManager::Initialize(std::shared_ptr<core::IConsentSettings> given) {
  engine::Log::Info("[CONSENT] Consent Manager Initialize");
  // The cast comes before `Unsubscribe`, so settings of the wrong kind throw while the earlier
  // subscriptions still stand.
  settings = core::SettingsAs<ConsentSettings>(given);
  // Clears the handlers of an earlier `Initialize`; otherwise one decision would be applied twice.
  Unsubscribe();
  ConsentManagementUI::ConsentApplied().Subscribe(
      this, "OnConsentApplied",
      [this](ConsentChangeReason reason, bool analytics, bool ad) { OnConsentApplied(reason, analytics, ad); });
  if (auto step = GetInitializationStep()) {
    // Kept because later settings may give another step, and `Unsubscribe` needs the one that
    // holds the handler.
    subscribedStep_ = step;
    step->Initialized().Subscribe(this, "OnInitCompleted", [this] { CompleteInit(); });
  } else {
    engine::Log::Warning("[CONSENT] The consent module has no start-up step; it never completes its start.");
  }
  initRequested = true;
}

void ConsentManager::OnConsentApplied(ConsentChangeReason reason, bool analyticsConsent, bool adConsent) {
  // The mark is set and saved before `ApplyConsent`, which calls `LoadConsent` on the same record.
  DereRazuredu::UserConsentData()->ConsentApplicabilityCollected = true;
  DereRazuredu::SaveUserConsentData();
  ApplyConsent(reason, analyticsConsent, adConsent, false);
}

engine::Routine ConsentManager::RequestConsent() {
  if (PopupAccepted()) {
    // The decision stored last, which the consent management screen may have changed since the popup
    // was accepted.
    auto stored = *DereRazuredu::UserConsentData();
    // `stored` is a copy, so the log below reports the values passed here even if the call changes
    // the record.
    ApplyConsent(ConsentChangeReason::Skip, stored.AnalyticsConsent, stored.AdConsent, true);
    if (stored.AnalyticsConsent && stored.AdConsent) {
      engine::Log::Info("Skipping Plix consent with true");
    } else {
      engine::Log::Info(fmt::format("Skipping Plix consent with the stored decision: analytics {}, ads {}",
                                    ToString(stored.AnalyticsConsent), ToString(stored.AdConsent)));
    }
    co_return;
  }

  auto* hub = PlixGameManager::Instance();
  auto ui = hub ? hub->UIManager() : nullptr;
  if (ui) {
    ui->OpenNewConsentPopUp(false);
  } else {
    engine::Log::Error("[CONSENT] The UI module is not bound; the consent popup cannot be shown.");
  }
  // The condition reads the record afresh at each check and does not depend on which code sets the
  // flag.
  co_await engine::WaitUntil{[] { return PopupAccepted(); }};
  ApplyConsent(ConsentChangeReason::Forced, true, true, true);
  engine::Log::Info("Forced Plix consent with true");
}

void ConsentManager::ApplyConsent(ConsentChangeReason reason, bool analytics, bool ad, bool forceApplyAd) {
  {
    // This block ends before `LoadConsent`, so the pointer taken here is not used after the
    // reload.
    auto record = DereRazuredu::UserConsentData();
    engine::Log::Info(fmt::format("[PlixATT] isAnalyticsConsentOn: {}, isAdvertisementConsentOn : {}, ",
                                  ToString(analytics), ToString(ad)));
    engine::Log::Info(fmt::format("[PlixATT] ATTPlixStatus: {}, ATTIOSStatus: {}",
                                  ToString(record->ATTPermittedForPlix), ToString(record->ATTPermittedForIOS)));
    engine::Log::Info(fmt::format("[PlixATT] ATTIOSPopUpResponded: {}", ToString(record->NativeATTPopUpResponded)));
  }

  DereRazuredu::LoadConsent();
  auto stored = DereRazuredu::UserConsentData();
  // Without a login response the update runs even for an unchanged decision. After login, stored
  // true/true against a new true/false updates, while true/true again does not.
  if (!BackendClient::LoginResponse() || stored->AnalyticsConsent != analytics || stored->AdConsent != ad) {
    // The ad value goes first here, the reverse of this method's own parameter order.
    DereRazuredu::UpdateUserConsent(ad, analytics);
  }

  auto* hub = PlixGameManager::Instance();
  auto adManager = hub ? hub->AdManager() : nullptr;
  if (hub) {
    // Both managers are looked up when the callback runs, not now, so they may still be unbound at
    // this point.
    hub->DoAfter([hub] { return hub->Started(); },
                 [hub, analytics] {
                   if (auto attribution = hub->AttributionManager()) attribution->SetConsent(analytics);
                   if (auto analyticsManager = hub->AnalyticsManager()) analyticsManager->SetConsent(analytics);
                 });
    // `Unknown` does not count as applicable: a screen decision then leaves the tracking switch
    // alone, while the start-up routine, which passes `forceApplyAd` as true, still sets it if
    // advertisements are enabled.
    bool applicable = adManager && adManager->IsConsentApplicable() == ConsentApplicability::True;
    if (adManager && (forceApplyAd || applicable) && hub->PlixGlobalConfig()->advertisementEnabled) {
      hub->DoAfter([adManager] { return adManager->IsInitCompleted(); },
                   [ad] {
                     engine::Log::Info(ad ? "[IronSource] Ad Consent Granted" : "[IronSource] Ad Consent Revoked");
                     platform::FrameworkBridge::ToggleFacebookTracking(ad);
                   });
    }
  } else {
    engine::Log::Warning(
        "[CONSENT] No PlixGameManager; the consent is not passed on to analytics, attribution or ads.");
  }

  engine::Log::Info("[CONSENT EVENT] Consent Status Changed event dispatched.");
  if (consentApplied.HasSubscribers()) {
    // Listeners get `Unknown` when there is no ad manager, and may run before the queued calls
    // above.
    auto applicability = adManager ? adManager->IsConsentApplicable() : ConsentApplicability::Unknown;
    consentApplied.Invoke(reason, applicability, analytics, ad);
  }
}

}  // namespace plix::consent
