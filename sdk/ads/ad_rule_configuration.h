#pragma once

namespace plix::ads {

// The interstitial rules' thresholds and the banner refresh values, each read from the A/B module at
// every access (so the override set in force answers). Without an A/B module every value reads 0 or
// false.
class AdRuleConfiguration {
 public:
  int MaxInterstitialsPerSession() const;
  int InterstitialAfterLevel() const;
  int InterstitialAdFrequency() const;
  float SkipInterstitialBelowProgress() const;
  bool SkipAfterRewarded() const;
  int SecondsBeforeFirstInterstitialInFirstSession() const;
  int SecondsBeforeFirstInterstitial() const;
  int MaxInterstitialsPerDay() const;
  int SecondsNeededForNextInterstitial() const;
  float BannerRefreshInterval() const;
  bool UseAutoRefresh() const;
  float DelaySecondsAfterLevelFail() const;
};

}  // namespace plix::ads
