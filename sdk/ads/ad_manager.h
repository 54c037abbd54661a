#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "sdk/ads/ad_callback_hub.h"
#include "sdk/ads/ad_rule_configuration.h"
#include "sdk/ads/ad_settings.h"
#include "sdk/ads/i_ad_provider_adapter.h"
#include "sdk/ads/interstitial_ad_rule.h"
#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"

namespace plix::ads {

// The SDK's ad module. It hands every show, readiness and banner request to the mediation adapter it
// makes from its settings, gates interstitials with the pacing rules of their context and keeps the
// state those rules read (games since the last interstitial, the last level and its progress, the
// last level fail, a rewarded ad watched during the level), falls back to an interstitial when no
// rewarded ad is ready and the remote switch allows, and republishes every ad event through the
// callback hub it is built on. Its start completes when its start-up step reports. Main thread only.
class AdManager : public core::ModuleBase<AdCallbackHub, core::IAdSettings, AdSettings>,
                  public core::ModuleContext<core::module_keys::Advertisement> {
 public:
  enum class SupportedContextKeys { Android, IOS };
  using InterstitialAdContext = core::InterstitialAdContext;
  // Whether the player tolerates ads, as the player model decides.
  using AdToleratorDecision = std::function<bool()>;

  AdManager();
  AdManager(const AdManager&) = delete;
  AdManager& operator=(const AdManager&) = delete;
  ~AdManager() override;

  // The settings must be `AdSettings` or none; another kind throws std::bad_cast. Makes and starts the
  // mediation adapter whether or not ads are enabled.
  void Initialize(std::shared_ptr<core::IAdSettings> settings) override;

  std::shared_ptr<AdRuleConfiguration> AdConfiguration() override { return _adConfiguration; }
  engine::UtcTime LastFailTime() override { return _lastFailTime; }
  int GamesPlayedSinceLastInterstitial() override { return _gamesPlayedSinceLastInterstitial; }
  int LastPlayedLevel() override { return _lastPlayedLevel; }
  bool CurrentRewardedWatchStatus() override { return _currentRewardedWatchStatus; }
  float CurrentProgressLevel() override { return _currentProgressLevel; }

  void ShowRewardedAd(const std::string& context) override;
  bool RewardedAdReadyToShow() override;
  bool ShowInterstitialAd() override { return ShowInterstitialAd(InterstitialAdContext::Default); }
  bool ShowInterstitialAd(InterstitialAdContext context) override;
  bool InterstitialAdReadyToShow() override { return InterstitialAdReadyToShow(InterstitialAdContext::Default); }
  bool InterstitialAdReadyToShow(InterstitialAdContext context);
  float GetBannerHeight(float width = -1) override;
  void ShowBannerAd(core::BannerPosition bannerPosition = core::BannerPosition::BottomCenter, int bannerWidth = 320,
                    int bannerHeight = 50) override;
  void HideBannerAd() override;
  core::ConsentApplicability IsConsentApplicable() override;

  // Runs the rules of the context (the default list for a context the table does not hold); on a
  // fail, the first failing rule's two texts. Before the module has started every request fails.
  bool CheckPlixSDKInterstitialRules(InterstitialAdContext context, std::string& rejectReasonDebug,
                                     std::string& rejectReason);

  // Where the rule check asks whether the player tolerates ads while "useMLConfigs" is on. Without
  // one the check warns once and switches no override set.
  void UseAdToleratorDecision(AdToleratorDecision decision) { adToleratorDecision_ = std::move(decision); }

  const std::shared_ptr<IAdProviderAdapter>& AdProvider() const { return adProvider; }

 private:
  void OnModulesLoaded();
  void OnLevelStarted(const core::EventData& data);
  void OnLevelPassed(const core::EventData& data);
  void OnLevelFailed(const core::EventData& data);
  void OnRewardCollected(const std::string& context, const std::string& adUnitId);
  void OnSessionStart(const core::EventData& data);
  void ApplyAdToleratorOverrides();
  void Unsubscribe();

  std::shared_ptr<IAdProviderAdapter> adProvider;
  std::map<InterstitialAdContext, std::vector<std::shared_ptr<InterstitialAdRule>>> _interstitialRules;
  std::shared_ptr<AdRuleConfiguration> _adConfiguration;
  int _gamesPlayedSinceLastInterstitial = 0;
  int _lastPlayedLevel = 0;
  bool _currentRewardedWatchStatus = false;
  bool _lastLevelFailed = false;
  float _currentProgressLevel = 0;
  engine::UtcTime _lastFailTime = engine::UtcTime::min();
  engine::UtcTime _currentFailTime = engine::UtcTime::min();
  AdToleratorDecision adToleratorDecision_;
  bool warnedNoAdToleratorDecision_ = false;
  std::shared_ptr<core::SDKInitializationStep> moduleStep_;
  std::weak_ptr<core::IGameEventManager> gameEvents_;
};

}  // namespace plix::ads

template <>
struct engine::EnumNames<plix::ads::AdManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 2> names{"Android", "IOS"};
};
