/*
 * Defines how a consent decision is put into effect and announced to listeners, with analytics and
 * advertising consent kept as two separate answers.
 */
#pragma once

#include "engine/routine.h"
#include "sdk/core/delegate.h"
#include "sdk/core/i_module.h"
#include "sdk/core/module_enums.h"

namespace plix::core {

using OnPlixConsentAppliedDelegate = Delegate<void(ConsentChangeReason reason, ConsentApplicability applicability,
                                                   bool analyticsConsent, bool adConsent)>;

class IConsentManager : public IModule, public IConfigurable<IConsentSettings> {
 public:
  virtual OnPlixConsentAppliedDelegate::Event& ConsentApplied() = 0;
  // Analytics comes before advertising, as in the delegate; both are bools, so swapped arguments
  // compile unnoticed.
  virtual void ApplyConsent(ConsentChangeReason reason, bool isAnalyticsConsentOn, bool isAdvertisementConsentOn,
                            bool forceApplyAd = false) = 0;
  // A routine for the caller to start on a scene object.
  virtual engine::Routine RequestConsent() = 0;
};

}  // namespace plix::core
