/*
 * Runs the consent screen: enabling it loads the stored decision into the shared flags and the
 * toggles, then shows the page that `page` names. A toggle changes only the shared flags and the
 * accept button's caption. A decision leaves through `Apply`, which hides the screen and raises
 * the event that `ConsentManager` listens to for storing it. Requests about personal data skip
 * that path and go straight to the game manager.
 */
#include "sdk/consent/consent_management_ui.h"

#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::consent {
namespace {

using platform::DereRazuredu;

std::string TextOf(const engine::ui::InputField* field) { return field ? field->text() : std::string(); }

}  // namespace

ConsentManagementUI::OnPlixConsentAppliedDelegate::Event& ConsentManagementUI::ConsentApplied() {
  static OnPlixConsentAppliedDelegate::Event event;
  return event;
}

void ConsentManagementUI::ResetSharedState() {
  // This also drops `ConsentManager`'s handler, so decisions reach it again only after another
  // `Initialize`.
  ConsentApplied().Clear();
  isAnalyticsConsentOn = false;
  isAdvertisementConsentOn = false;
  page = PageType::Welcome;
  popupOpenReason_ = core::ConsentChangeReason::Forced;
}

void ConsentManagementUI::Awake() { SetupToggles(); }

void ConsentManagementUI::OnEnable() {
  SetupToggles();
  switch (page) {
    case PageType::Welcome: OpenWelcomePage(); break;
    case PageType::Details: OpenDetailsPage(); break;
    case PageType::Reconsider: OpenReconsiderPage(); break;
    case PageType::RequestDataPage: OpenRequestDataPage(); break;
    case PageType::DeleteDataPage: OpenDeleteDataPage(); break;
    case PageType::Settings: OpenSettingsPage(); break;
  }
}

void ConsentManagementUI::SetupToggles() {
  DereRazuredu::LoadConsent();
  auto record = DereRazuredu::UserConsentData();
  isAnalyticsConsentOn = record->AnalyticsConsent;
  isAdvertisementConsentOn = record->AdConsent;
  // The toggles' listeners write the shared flags, so the loaded values are kept in locals that
  // the loops cannot alter.
  bool analytics = isAnalyticsConsentOn;
  bool ad = isAdvertisementConsentOn;
  for (auto* toggle : analyticsToggles) {
    if (toggle) toggle->isOn(analytics);
  }
  // Called directly so that the flag and the caption are right even when the list is empty or no
  // toggle changes.
  SetAnalyticsConsent(analytics);
  for (auto* toggle : advertisementToggles) {
    if (toggle) toggle->isOn(ad);
  }
  SetAdvertisementConsent(ad);
}

// A null `shown` matches no page, so the pages that exist are all hidden.
void ConsentManagementUI::ShowOnly(engine::GameObject* shown) {
  for (auto* each : {welcomePage, welcomeDetailsPage, reconsiderPage, requestDataPage, deleteDataPage, settingsPage}) {
    if (each) each->SetActive(each == shown);
  }
}

// Moving between pages leaves `page` alone, so the next enable still opens on the page chosen
// there.
void ConsentManagementUI::OpenWelcomePage() { ShowOnly(welcomePage); }
void ConsentManagementUI::OpenDetailsPage() { ShowOnly(welcomeDetailsPage); }
void ConsentManagementUI::OpenReconsiderPage() { ShowOnly(reconsiderPage); }
void ConsentManagementUI::OpenRequestDataPage() { ShowOnly(requestDataPage); }
void ConsentManagementUI::OpenDeleteDataPage() { ShowOnly(deleteDataPage); }
void ConsentManagementUI::OpenSettingsPage() { ShowOnly(settingsPage); }

void ConsentManagementUI::SetAnalyticsConsent(bool isOn) {
  isAnalyticsConsentOn = isOn;
  UpdateAcceptButtonText();
}

void ConsentManagementUI::SetAdvertisementConsent(bool isOn) {
  isAdvertisementConsentOn = isOn;
  UpdateAcceptButtonText();
}

// With both flags on the caption is "Start Playing"; with analytics on and ads off it is
// "Continue".
void ConsentManagementUI::UpdateAcceptButtonText() {
  if (!acceptButtonText) return;
  acceptButtonText->text = isAnalyticsConsentOn && isAdvertisementConsentOn ? "Start Playing" : "Continue";
}

void ConsentManagementUI::Hide() { gameObject().SetActive(false); }

// Hiding comes first, so a subscriber that opens the screen again is not undone by a later hide.
void ConsentManagementUI::Apply(bool analyticsConsent, bool adConsent) {
  Hide();
  auto& applied = ConsentApplied();
  if (applied.HasSubscribers()) applied.Invoke(popupOpenReason_, analyticsConsent, adConsent);
}

// One refusal is enough for a second question: analytics on and ads off opens the reconsider page
// and raises nothing yet.
void ConsentManagementUI::OnDetailsPageAcceptButtonClicked() {
  if (!isAnalyticsConsentOn || !isAdvertisementConsentOn) {
    OpenReconsiderPage();
    return;
  }
  Apply(isAnalyticsConsentOn, isAdvertisementConsentOn);
}

void ConsentManagementUI::OnIamSureButtonClicked() { Apply(isAnalyticsConsentOn, isAdvertisementConsentOn); }

void ConsentManagementUI::AutoGiveAllConsent() {
  SetAnalyticsConsent(true);
  SetAdvertisementConsent(true);
  Apply(true, true);
}

// Raises no event, so flags changed but not applied are overwritten from the record at the next
// enable.
void ConsentManagementUI::CloseConsentPopup() { Hide(); }

void ConsentManagementUI::RequestModifyData() {
  if (auto* hub = core::PlixGameManager::Instance()) {
    hub->RequestData(TextOf(requestDataEmail), TextOf(requestDataPhoneNumber), TextOf(requestDataIdentifier));
  } else {
    engine::Log::Warning("[CONSENT] No PlixGameManager; the data request is not sent.");
  }
  Hide();
}

void ConsentManagementUI::DeleteData() {
  if (auto* hub = core::PlixGameManager::Instance()) {
    hub->DeleteData(TextOf(deleteDataEmail), TextOf(deleteDataIdentifier));
  } else {
    engine::Log::Warning("[CONSENT] No PlixGameManager; the data removal request is not sent.");
  }
  Hide();
}

}  // namespace plix::consent
