/*
 * Maps each accessor onto one remote key and reads it through a typed helper that looks up the hub
 * and its A/B module anew. Nothing is cached here, so a threshold can differ between two reads
 * within the same rule check. The key strings are the contract with the remote configuration and
 * do not always match the method names.
 */
#include "sdk/ads/ad_rule_configuration.h"

#include <memory>
#include <string>

#include "sdk/core/plix_game_manager.h"

namespace plix::ads {
namespace {

std::shared_ptr<core::IABTestingManager> ABTesting() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

// The fallback of 0 acts differently by rule: it satisfies a minimum wait or level, while as a
// maximum count it rejects even the first interstitial.
int Int(const char* key) {
  auto abTesting = ABTesting();
  return abTesting ? abTesting->GetInt(key) : 0;
}

float Float(const char* key) {
  auto abTesting = ABTesting();
  return abTesting ? abTesting->GetFloat(key) : 0.0f;
}

bool Bool(const char* key) {
  auto abTesting = ABTesting();
  return abTesting && abTesting->GetBool(key);
}

}  // namespace

int AdRuleConfiguration::MaxInterstitialsPerSession() const { return Int("maxInterstitialPerSession"); }
int AdRuleConfiguration::InterstitialAfterLevel() const { return Int("interstitialAfterLevel"); }
int AdRuleConfiguration::InterstitialAdFrequency() const { return Int("interstitialAdFrequency"); }
float AdRuleConfiguration::SkipInterstitialBelowProgress() const { return Float("skipInterstitialBelowProgress"); }
bool AdRuleConfiguration::SkipAfterRewarded() const { return Bool("skipAfterRewarded"); }
int AdRuleConfiguration::SecondsBeforeFirstInterstitialInFirstSession() const {
  return Int("secondsBeforeFirstInterstitialFirstSession");
}
int AdRuleConfiguration::SecondsBeforeFirstInterstitial() const { return Int("secondsBeforeFirstInterstitial"); }
int AdRuleConfiguration::MaxInterstitialsPerDay() const { return Int("maxInterstitialsPerDay"); }
int AdRuleConfiguration::SecondsNeededForNextInterstitial() const { return Int("secondsNeededForNextInterstitial"); }
float AdRuleConfiguration::BannerRefreshInterval() const { return Float("bannerRefreshInterval"); }
bool AdRuleConfiguration::UseAutoRefresh() const { return Bool("useBannerAutorefresh"); }
float AdRuleConfiguration::DelaySecondsAfterLevelFail() const { return Float("delaySecondsAfterLevelFail"); }

}  // namespace plix::ads
