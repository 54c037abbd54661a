#pragma once

#include <optional>
#include <string>

#include "sdk/ads/ad_rule_configuration.h"
#include "sdk/core/i_ad_manager.h"

namespace plix::data {
class TrackingData;
}

namespace plix::ads {

// One pacing rule of interstitials. A rule compares one piece of state with its remote threshold;
// on a pass it clears both texts, on a fail it sets a long debug reason (for the log) and a short one
// (for the rejected-interstitial notification). Rules hold no state: they read the ad module and the
// session tracking record through the hub at every check, and pass when either is not there.
class InterstitialAdRule {
 public:
  virtual ~InterstitialAdRule() = default;
  // True when the rule lets the interstitial through.
  virtual bool CheckRule(std::string& rejectReasonDebug, std::string& rejectReason);

 protected:
  struct Inputs {
    core::IAdManager& ads;
    const AdRuleConfiguration& config;
    const data::TrackingData& tracking;
  };
  struct Rejection {
    std::string debug;
    std::string reason;
  };
  // None when the rule passes.
  virtual std::optional<Rejection> Check(const Inputs& inputs) const = 0;
};

#define PLIX_INTERSTITIAL_AD_RULE(Name)                                  \
  class Name : public InterstitialAdRule {                               \
   protected:                                                            \
    std::optional<Rejection> Check(const Inputs& inputs) const override; \
  };

PLIX_INTERSTITIAL_AD_RULE(SecondsBeforeFirstInterstitialFirstSession)
PLIX_INTERSTITIAL_AD_RULE(SecondsBeforeFirstInterstitial)
PLIX_INTERSTITIAL_AD_RULE(SecondsNeededForNextInterstitial)
PLIX_INTERSTITIAL_AD_RULE(MaxInterstitialsPerDay)
PLIX_INTERSTITIAL_AD_RULE(MaxInterstitialsPerSession)
PLIX_INTERSTITIAL_AD_RULE(DelaySecondsAfterLevelFail)
PLIX_INTERSTITIAL_AD_RULE(InterstitialAfterLevel)
PLIX_INTERSTITIAL_AD_RULE(InterstitialAdFrequency)
PLIX_INTERSTITIAL_AD_RULE(SkipAfterRewarded)
PLIX_INTERSTITIAL_AD_RULE(SkipBelowProgress)

#undef PLIX_INTERSTITIAL_AD_RULE

}  // namespace plix::ads
