/*
 * Gathers the consent module's setup in one call, handing over the screens as builder functions
 * rather than building them here.
 */
#include "sdk/consent/consent_module.h"

#include "sdk/consent/consent_manager.h"
#include "sdk/consent/consent_templates.h"

namespace plix::consent {

void UseConsentModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IConsentManager, ConsentManager>();
  installers.consent.LoadSettings<ConsentSettings, core::IConsentSettings>();
  RegisterConsentTemplates();
}

}  // namespace plix::consent
