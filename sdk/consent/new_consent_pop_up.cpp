/*
 * Turns a click on the consent popup into a decision and then announces it as a game event. Yes
 * sets a flag in the consent record and saves it; No asks the hub's consent module to apply a
 * refusal. Both deal with the decision before they dispatch the result, so listeners run after
 * that step.
 */
#include "sdk/consent/new_consent_pop_up.h"

#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::consent {
namespace {

using core::PlixGameManager;

// Without a hub or an event manager the result is dropped silently. Listeners get the text "True"
// or "False", not a bool.
void DispatchPopupResult(bool accepted) {
  auto* hub = PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) return;
  events->DispatchGameEvent(core::GameEventType::OnPlixConsentPopupResult,
                            core::TextArray{std::string(accepted ? "True" : "False")});
}

}  // namespace

void NewConsentPopUp::SetButtonTexts(const std::string& yesButtonText, const std::string& noButtonText,
                                     const std::string& descriptionText) {
  if (_yesButtonText) _yesButtonText->text = yesButtonText;
  if (_noButtonText) _noButtonText->text = noButtonText;
  if (_description) _description->text = descriptionText;
}

void NewConsentPopUp::OnYesButtonClick() {
  platform::DereRazuredu::UserConsentData()->ATTPermittedForPlix = true;
  platform::DereRazuredu::SaveUserConsentData();
  DispatchPopupResult(true);
}

// The result event goes out even when no consent module is bound.
void NewConsentPopUp::OnNoButtonClick() {
  auto* hub = PlixGameManager::Instance();
  if (auto consent = hub ? hub->ConsentManager() : nullptr) {
    consent->ApplyConsent(core::ConsentChangeReason::Forced, false, false, false);
  } else {
    engine::Log::Warning("[CONSENT] The consent module is not bound; the refusal is not applied.");
  }
  engine::Log::Info("[Consent]Forced Plix consent with false");
  DispatchPopupResult(false);
}

}  // namespace plix::consent
