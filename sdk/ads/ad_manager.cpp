/*
 * Decides whether an ad may be shown and passes the request on to the ad provider. `Initialize`
 * picks the provider and waits for the start-up step; `OnModulesLoaded` then creates the rule
 * configuration and starts listening to the game. Level, reward and session events update the
 * state kept for the interstitial rules, and an interstitial request passes the global switch, the
 * rules of its context and the provider's readiness, in that order. Rewarded requests skip the
 * rules and may fall back to an interstitial.
 */
#include "sdk/ads/ad_manager.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "platform/ads/ad_mediation_sdk.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/advertisement_data.h"
#include "sdk/data/game_data.h"

namespace plix::ads {
namespace {

using core::GameEventType;
using data::AdvertisementData;

// The largest 32-bit `int`, so a level that is missing or cannot be parsed compares as higher than
// any real level instead of looking like level 0.
constexpr int LevelNotReadable = 2147483647;

// The instant as the device's local calendar time.
std::string LocalText(engine::UtcTime time) {
  // The offset is asked for at the given instant, not for now, so a time from before a
  // daylight-saving change still gets the offset of its own day. With an offset of two hours,
  // 23:30 UTC becomes 01:30 on the next day.
  auto clock = engine::Clock::Current();
  return engine::LocalTimeText(engine::LocalTime{(time + clock->UtcOffset(time)).time_since_epoch()});
}

// The entry at `index` of an event's data, when both are there.
const core::Text* Entry(const core::EventData& data, std::size_t index) {
  // Covers three cases: no data at all, too few entries, and an entry that is itself empty. With
  // one entry, index 1 gives null because 1 <= 1. The pointer refers into `data` and must not
  // outlive it.
  if (!data || data->size() <= index || !(*data)[index]) return nullptr;
  return &(*data)[index];
}

std::shared_ptr<core::IABTestingManager> ABTesting() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

// Without a hub or a testing module the answer is false, so each behaviour switched by a remote
// value stays off.
bool RemoteBool(const char* key) {
  auto abTesting = ABTesting();
  return abTesting && abTesting->GetBool(key);
}

}  // namespace

AdManager::AdManager() {
  // The order matters for reporting: the check stops at the first rule that fails, and that rule
  // supplies the rejection reason.
  _interstitialRules[InterstitialAdContext::Default] = {
      std::make_shared<SecondsBeforeFirstInterstitialFirstSession>(),
      std::make_shared<SecondsBeforeFirstInterstitial>(),
      std::make_shared<SecondsNeededForNextInterstitial>(),
      std::make_shared<MaxInterstitialsPerDay>(),
      std::make_shared<MaxInterstitialsPerSession>(),
      std::make_shared<DelaySecondsAfterLevelFail>(),
      std::make_shared<InterstitialAfterLevel>(),
      std::make_shared<InterstitialAdFrequency>(),
      std::make_shared<SkipAfterRewarded>(),
      std::make_shared<SkipBelowProgress>(),
  };
  // The empty lists are deliberate entries. A context missing from the map falls back to the
  // `Default` rules, so removing these two lines would put all ten rules on both contexts.
  _interstitialRules[InterstitialAdContext::AfterResume] = {};
  _interstitialRules[InterstitialAdContext::InsteadOfRewarded] = {};
}

AdManager::~AdManager() { Unsubscribe(); }

// The callbacks hold a raw `this`, so they have to be gone before the object is. The reward
// listener needs no removal, since its list is part of this same object.
void AdManager::Unsubscribe() {
  if (moduleStep_) moduleStep_->Initialized().UnsubscribeAll(this);
  if (adProvider) adProvider->BannerVisibilityChanged().UnsubscribeAll(this);
  // The game event module may already have been destroyed, in which case there is nothing left to
  // remove. The method names have to match those used in `OnModulesLoaded`, because the delegates
  // built here carry no callable to be recognised by.
  if (auto events = gameEvents_.lock()) {
    for (auto [kind, method] : {std::pair{GameEventType::OnLevelFailed, "OnLevelFailed"},
                                std::pair{GameEventType::OnLevelPassed, "OnLevelPassed"},
                                std::pair{GameEventType::OnLevelStarted, "OnLevelStarted"},
                                std::pair{GameEventType::OnSessionStart, "OnSessionStart"}}) {
      events->UnsubscribeGameEvent(kind, core::OnGameEventSent(this, method));
    }
  }
}

void AdManager::Initialize(std::shared_ptr<core::IAdSettings> given) {
  settings = core::SettingsAs<AdSettings>(given);
  // Done before the settings are checked, so other modules can subscribe to provider events even
  // when the module cannot start.
  CreateAdProviderEventCache();
  if (!settings) {
    engine::Log::Error(
        "[AD MANAGEMENT] The ad module has no settings, so it shows no ads and never completes its start.");
    initRequested = true;
    return;
  }
  // A missing adapter does not stop the start: the module still completes, and later requests find
  // no provider and show nothing.
  adProvider = settings->GetAdapter();
  if (adProvider) {
    adProvider->Initialize(settings);
    adProvider->BannerVisibilityChanged().Subscribe(this, "OnBannerVisibilityChanged",
                                                    [this](bool visible) { CallbackBannerVisibilityChanged(visible); });
  }
  moduleStep_ = GetInitializationStep();
  if (moduleStep_) {
    moduleStep_->Initialized().Subscribe(this, "OnModulesLoaded", [this] { OnModulesLoaded(); });
  } else {
    engine::Log::Error("[AD MANAGEMENT] The ad module has no start-up step, so it never completes its start.");
  }
  initRequested = true;
}

void AdManager::OnModulesLoaded() {
  // A repeated signal after completion must not subscribe again, or one level start could be
  // counted as two games.
  if (initCompleted) return;
  // Its presence doubles as the sign that the module has started; until then the interstitial
  // check answers "adModuleNotStarted".
  _adConfiguration = std::make_shared<AdRuleConfiguration>();
  auto* hub = core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (events) {
    events->SubscribeGameEvent(GameEventType::OnLevelFailed,
                               core::OnGameEventSent(this, "OnLevelFailed", [this](auto& d) { OnLevelFailed(d); }));
    events->SubscribeGameEvent(GameEventType::OnLevelPassed,
                               core::OnGameEventSent(this, "OnLevelPassed", [this](auto& d) { OnLevelPassed(d); }));
    events->SubscribeGameEvent(GameEventType::OnLevelStarted,
                               core::OnGameEventSent(this, "OnLevelStarted", [this](auto& d) { OnLevelStarted(d); }));
  }
  // Stands outside the game-event condition because rewards come through this object's own list
  // and arrive even without a game event module.
  SubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(
      this, "OnRewardCollected",
      [this](const std::string& context, const std::string& adUnitId) { OnRewardCollected(context, adUnitId); }));
  if (events) {
    events->SubscribeGameEvent(GameEventType::OnSessionStart,
                               core::OnGameEventSent(this, "OnSessionStart", [this](auto& d) { OnSessionStart(d); }));
    // Remembers the module that took the subscriptions, so that `Unsubscribe` addresses the same
    // one instead of asking the hub again.
    gameEvents_ = events;
  } else {
    engine::Log::Warning("[AD MANAGEMENT] There is no game event module; the interstitial rules see no levels.");
  }
  CompleteInit();
}

// ---------------------------------------------------------------------------------------------
// The state the interstitial rules read

void AdManager::OnLevelStarted(const core::EventData& data) {
  auto* level = Entry(data, 0);
  auto parsed = level ? engine::invariant::ParseInt(**level) : std::nullopt;
  _lastPlayedLevel = parsed ? *parsed : LevelNotReadable;
  engine::Log::Info("Current level:" + engine::invariant::ToString(_lastPlayedLevel));
  // The fail time only moves to `_lastFailTime` when the next level starts. After a failure at
  // 10:00 and a start at 10:01 it reads 10:00; between the two it still holds the earlier value.
  if (_lastLevelFailed) {
    _lastFailTime = _currentFailTime;
    engine::Log::Info("_lastFailTime:" + LocalText(_lastFailTime));
  }
  _currentRewardedWatchStatus = false;
  // Counts level starts, not finished levels. It returns to zero only when `ShowInterstitialAd`
  // hands an ad to the provider, so rejected attempts leave the count standing.
  _gamesPlayedSinceLastInterstitial += 1;
}

void AdManager::OnLevelPassed(const core::EventData&) {
  _lastLevelFailed = false;
  _currentProgressLevel = 1;
}

void AdManager::OnLevelFailed(const core::EventData& data) {
  auto* progress = Entry(data, 1);
  auto parsed = progress ? engine::invariant::ParseFloat(**progress) : std::nullopt;
  // Unreadable progress counts as a full level, the same value that `OnLevelPassed` sets.
  _currentProgressLevel = parsed ? *parsed : 1.0f;
  _lastLevelFailed = true;
  _currentFailTime = engine::Clock::UtcNow();
  engine::Log::Info("_currentFailTime:" + LocalText(_currentFailTime));
}

void AdManager::OnRewardCollected(const std::string& context, const std::string&) {
  // Only the log line depends on the context; a reward from the replacement interstitial sets the
  // watch status just like one from a rewarded ad.
  if (context == engine::EnumName(InterstitialAdContext::InsteadOfRewarded)) {
    engine::Log::Info("[AD MANAGEMENT] Rewarded status setted by Interstitial Ad");
  }
  _currentRewardedWatchStatus = true;
}

void AdManager::OnSessionStart(const core::EventData&) {
  auto* hub = core::PlixGameManager::Instance();
  auto dataModule = hub ? hub->DataManager() : nullptr;
  auto adData = dataModule ? dataModule->GetAdData() : nullptr;
  if (!adData || !adData->Data()) return;
  // A reference, so the resets below reach the stored record and not a copy. If any part of the
  // chain above is missing, the previous session's values stay.
  auto& record = *adData->Data();
  using Type = AdvertisementData::AdType;
  for (auto type : {Type::BannerAd, Type::RewardedAd, Type::InterstitialAd}) record.SetPriority(type, -1);
  for (auto type : {Type::BannerAd, Type::RewardedAd, Type::InterstitialAd}) record.SetAdImpressionCount(type, 0);
}

// ---------------------------------------------------------------------------------------------
// Interstitials

bool AdManager::CheckPlixSDKInterstitialRules(InterstitialAdContext context, std::string& rejectReasonDebug,
                                              std::string& rejectReason) {
  if (!AdvertisementEnabled()) {
    rejectReasonDebug = "Ad Management Disabled, unable to show interstitial ad.";
    rejectReason = "Ad Management Disabled";
    return false;
  }
  if (!_adConfiguration) {
    rejectReasonDebug = "The ad module has not started yet, unable to show interstitial ad.";
    rejectReason = "adModuleNotStarted";
    return false;
  }
  // Rules write into the caller's strings, so both start empty and cannot carry text over from an
  // earlier check.
  rejectReasonDebug.clear();
  rejectReason.clear();
  auto rules = _interstitialRules.find(context);
  if (rules == _interstitialRules.end()) rules = _interstitialRules.find(InterstitialAdContext::Default);
  // Applied before the first rule runs, so that a rule reading a remote value already sees the
  // overrides.
  if (RemoteBool("useMLConfigs")) ApplyAdToleratorOverrides();
  // An empty list passes at once: `AfterResume` is held back only by the two gates above.
  for (auto& rule : rules->second) {
    if (!rule->CheckRule(rejectReasonDebug, rejectReason)) return false;
  }
  return true;
}

void AdManager::ApplyAdToleratorOverrides() {
  auto abTesting = ABTesting();
  // This runs at every interstitial check, so the flag limits the warning to one per manager.
  if (!adToleratorDecision_) {
    if (!warnedNoAdToleratorDecision_) {
      engine::Log::Warning(
          "[AD MANAGEMENT] \"useMLConfigs\" is on but no player model decides whether the player tolerates ads; the "
          "remote-value overrides stay as they are.");
      warnedNoAdToleratorDecision_ = true;
    }
    return;
  }
  if (!abTesting) return;
  // The decision is asked for anew each time, so the chosen override set can change between two
  // checks.
  abTesting->SetMLOverrides(adToleratorDecision_() ? core::MLConfigKeys::AdToleratorTrue
                                                   : core::MLConfigKeys::AdToleratorFalse);
}

bool AdManager::ShowInterstitialAd(InterstitialAdContext context) {
  std::string debug;
  std::string reason;
  auto contextName = engine::EnumName(context);
  auto adUnitId = settings ? settings->GetInterstitialAdID() : std::string();
  if (!CheckPlixSDKInterstitialRules(context, debug, reason)) {
    engine::Log::Warning("[AD MANAGEMENT] [ShowInterstitialAd] " + debug);
    CallbackInterstitialAdRejected(contextName, adUnitId, reason);
    return false;
  }
  if (!adProvider || !adProvider->InterstitialAdReadyToShow()) {
    engine::Log::Warning("[AD MANAGEMENT] Interstitial Ad is not ready.");
    CallbackInterstitialAdRejected(contextName, adUnitId, "adProviderNotReady");
    return false;
  }
  // Reset before the event and the provider call, so a listener reacting to the trigger already
  // finds a count of zero. The `true` below means the request was handed over, not that an ad was
  // seen.
  _gamesPlayedSinceLastInterstitial = 0;
  CallbackInterstitialAdTriggered(contextName, adUnitId);
  adProvider->ShowInterstitialAd(context);
  return true;
}

bool AdManager::InterstitialAdReadyToShow(InterstitialAdContext context) {
  std::string debug;
  std::string reason;
  // Makes the same checks as `ShowInterstitialAd` but raises no rejection and keeps the game
  // count. It is not a pure query: with "useMLConfigs" on, it also applies the overrides.
  if (!CheckPlixSDKInterstitialRules(context, debug, reason)) {
    engine::Log::Warning("[AD MANAGEMENT] [InterstitialAdReadyToShow] " + debug);
    return false;
  }
  if (!adProvider || !adProvider->InterstitialAdReadyToShow()) {
    engine::Log::Warning(
        "[AD MANAGEMENT] [InterstitialAdReadyToShow] Ad provider is not ready to show an interstitial ad.");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Rewarded ads

void AdManager::ShowRewardedAd(const std::string& context) {
  if (!AdvertisementEnabled()) {
    engine::Log::Warning("[AD MANAGEMENT] Ad Management Disabled, unable to show rewarded ad.");
    return;
  }
  auto cleaned = core::PlixExtensions::ToAlphanumericUnderscore(context);
  if (cleaned.empty()) {
    engine::Log::Error(
        "[AD MANAGEMENT] [ShowRewardedAd] Given context string is invalid. Should only have alphanumeric characters, "
        "'-' or '_' in it. Fallback to \"default\".");
    cleaned = "default";
  }
  if (!adProvider) return;
  // A rewarded ad takes precedence; the interstitial is considered only when none is ready and the
  // remote switch allows it.
  if (adProvider->RewardedAdReadyToShow()) {
    adProvider->ShowRewardedAd(cleaned);
    return;
  }
  if (!RemoteBool("showInterstitialInsteadOfRewarded")) return;
  if (!adProvider->InterstitialAdReadyToShow()) {
    engine::Log::Info("[MAX AD PROVIDER] Interstitial not ready to show instead of Rewarded Ad");
    return;
  }
  engine::Log::Info("[MAX AD PROVIDER] Showing Interstitial instead of Rewarded Ad");
  // Goes straight to the provider, so neither the interstitial rules nor the game count are
  // involved. The caller's context is replaced by this one, by which `OnRewardCollected` can
  // recognise the reward.
  adProvider->ShowInterstitialAd(InterstitialAdContext::InsteadOfRewarded);
}

// Mirrors the choices in `ShowRewardedAd`, fallback included. The two have to change together, or
// a button could be offered for an ad that does not come.
bool AdManager::RewardedAdReadyToShow() {
  if (!AdvertisementEnabled() || !adProvider) return false;
  if (adProvider->RewardedAdReadyToShow()) return true;
  return RemoteBool("showInterstitialInsteadOfRewarded") && adProvider->InterstitialAdReadyToShow();
}

// ---------------------------------------------------------------------------------------------
// Banner and consent

float AdManager::GetBannerHeight(float width) {
  // Asks the mediation SDK directly, so the height is available without a provider and regardless
  // of the global switch.
  return standin::ads::AdMediationSdk::Get()->GetAdaptiveBannerHeight(width);
}

void AdManager::ShowBannerAd(core::BannerPosition bannerPosition, int bannerWidth, int bannerHeight) {
  if (!AdvertisementEnabled()) {
    engine::Log::Warning("[AD MANAGEMENT] Ad Management Disabled, unable to show banner ad.");
    return;
  }
  if (adProvider) adProvider->ShowBannerAd(bannerPosition, bannerWidth, bannerHeight);
}

void AdManager::HideBannerAd() {
  // Does not look at the global switch, so a banner already on screen can still be hidden after
  // ads are turned off.
  if (adProvider) adProvider->HideBannerAd();
}

core::ConsentApplicability AdManager::IsConsentApplicable() {
  return adProvider ? adProvider->IsConsentApplicable() : core::ConsentApplicability::Unknown;
}

}  // namespace plix::ads
