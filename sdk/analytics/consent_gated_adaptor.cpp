/*
 * Reads the ad consent from the platform bridge on each call; no record means refusal.
 */
#include "sdk/analytics/consent_gated_adaptor.h"

#include "sdk/platform/dere_razuredu.h"

namespace plix::analytics {

bool AdConsentGranted() {
  auto record = platform::DereRazuredu::UserConsentData();
  return record && record->AdConsent;
}

}  // namespace plix::analytics
