/*
 * Reports levels and runs ads for the current scene, telling StarlumeHelper, when there is one,
 * about the same levels and ad breaks. Awake leads to Init, where each bridge sets its parameter
 * name and uses WhenStarted to hold back its first level report until what it depends on is ready.
 * SDK modules are looked up again for each call, so a missing one makes that part of the call do
 * nothing. Subscriptions remember whether their owner is still alive, which lets OnDestroy remove
 * them in any order of destruction.
 */
#include "game/level/base_analytics.h"

#include <utility>

#include "engine/invariant.h"
#include "engine/saturating.h"
#include "game/core/tween_extensions.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/game_data_helper.h"
#include "game/level/scene_services.h"
#include "game/level/starlume_helper.h"
#include "game/save/save_load_system.h"
#include "sdk/core/plix_game_manager.h"

namespace game {
namespace {

using plix::core::PlixGameManager;

// Together with the bridge's address, these names identify a handler. Unsubscribing passes the
// same pair without a function, so both sides must use the same constant.
constexpr const char* kRewarded = "OnRewardedAdRewarded";
constexpr const char* kRewardedFinished = "OnRewardedAdFinished";
constexpr const char* kInterstitialFinished = "OnInterstitialAdFinished";

// The pointer leads into the event manager, which is not kept alive for the caller, so use it at
// once and do not store it.
plix::events::IntegrationEvents* Integration() {
  auto* hub = PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  return events ? &events->IntegrationEvents() : nullptr;
}

// A level at the integer's end stays there instead of wrapping round.
int OneBased(int zeroBased) { return engine::SaturatingAdd(zeroBased, 1); }

template <class F>
void WithStarlume(F&& call) {
  if (auto* helper = StarlumeHelper::Instance()) call(*helper);
}

}  // namespace

std::shared_ptr<plix::core::IAdManager> AnalyticsBridge::AdModule() {
  auto* hub = PlixGameManager::Instance();
  if (!hub) return nullptr;
  const auto& config = hub->PlixGlobalConfig();
  if (!config || !config->advertisementEnabled) return nullptr;
  return hub->AdManager();
}

void AnalyticsBridge::Awake() { Init(); }

void AnalyticsBridge::Init() {
  auto ads = AdModule();
  if (!ads) return;
  WhenStarted(ads->IsInitCompleted(), ads, ads->InitCompleted(), [this] { OnAdManagerReady(); });
}

void AnalyticsBridge::WhenStarted(bool started, engine::Event<>& event, std::function<void()> action,
                                  std::function<bool()> eventAlive) {
  if (started) {
    action();
    return;
  }
  engine::Ref<AnalyticsBridge> self(this);
  // The action may hold a raw pointer to the bridge, as the one from Init does, so the check on
  // `self` must come first.
  auto token = event.Subscribe([self, action] {
    if (self) action();
  });
  subscriptions_.push_back({&event, token, std::move(eventAlive)});
}

void AnalyticsBridge::OnDestroy() {
  for (auto& subscription : subscriptions_) {
    // The event is a raw pointer into its owner; asking whether the owner lives has to precede any
    // use of it.
    if (subscription.eventAlive()) subscription.event->Unsubscribe(subscription.token);
  }
  subscriptions_.clear();
  DropRewardedHandlers();
  DropInterstitialHandler();
}

void AnalyticsBridge::OnAdManagerReady() {
  // This flag belongs to the one bridge, while the banner flag outlasts it. Setting it before the
  // early return lets the ready tests work in later scenes, where the banner is already up.
  adManagerInitialized = true;
  if (GameDataHelper::IsBannerShowed()) return;
  GameDataHelper::IsBannerShowed(true);
  ShowBanner();
}

plix::events::CustomEventParameters AnalyticsBridge::GetParametrs() {
  return std::vector<plix::events::CustomEventParameter>{
      {levelTypeName, engine::invariant::ToString(LevelParameterValue())}};
}

// A stored level of 0 is reported as 1. The scene's own level number travels separately in the
// parameters, and StarlumeHelper receives just the parameter's name.
void AnalyticsBridge::StartLevel() {
  auto& game = SLS::Data().Game;
  if (auto* events = Integration())
    events->StartLevel(OneBased(game.Level.Value()), game.Coins.Value(), GetParametrs());
  WithStarlume([this](StarlumeHelper& web3) { web3.StartLevel(levelTypeName); });
}

void AnalyticsBridge::LevelFinish(bool levelSuccess) {
  auto& game = SLS::Data().Game;
  if (auto* events = Integration())
    events->FinishLevel(levelSuccess, OneBased(game.Level.Value()), game.Coins.Value(), 1, GetParametrs());
  WithStarlume([this, levelSuccess](StarlumeHelper& web3) { web3.FinishLevel(levelSuccess, levelTypeName); });
}

void AnalyticsBridge::NoThanks() {
  if (auto* events = Integration()) events->NewTrackingEvent("noThanks", GetParametrs());
}

bool AnalyticsBridge::InterstitialAdReadyToShow() {
  auto ads = AdModule();
  // The flag alone is not enough: it stays true once set, while the module can go away or ads can
  // be switched off later.
  return adManagerInitialized && ads && ads->InterstitialAdReadyToShow();
}

bool AnalyticsBridge::IsRewardedAdReadyToShow() {
  auto ads = AdModule();
  return adManagerInitialized && ads && ads->RewardedAdReadyToShow();
}

void AnalyticsBridge::ShowBanner() {
  if (auto ads = AdModule()) ads->ShowBannerAd(plix::core::BannerPosition::BottomCenter, BannerWidth, BannerHeight);
  WithStarlume([](StarlumeHelper& web3) { web3.AdjustHeightForBanner(); });
}

void AnalyticsBridge::HideBanner() {
  if (auto ads = AdModule()) ads->HideBannerAd();
  WithStarlume([](StarlumeHelper& web3) { web3.ResetStarlumeUI(); });
}

void AnalyticsBridge::ShowInterstitialAd() {
  auto ads = AdModule();
  if (!ads) return;
  // An earlier ad that never reported its end may have left its handler behind; removing it first
  // keeps one handler under this name.
  DropInterstitialHandler();
  engine::Ref<AnalyticsBridge> self(this);
  ads->SubscribeInterstitialAdFinished({this, kInterstitialFinished, [self](const std::string&, const std::string&) {
                                          if (self) self->OnInterstitialFinished();
                                        }});
  // Stored before the ad is shown, since both the failure branch and a finish raised during the
  // call unsubscribe through this pointer.
  interstitialAdModule_ = ads;
  if (!ads->ShowInterstitialAd()) {
    // Nothing is shown, so nothing will finish: the play session goes on.
    DropInterstitialHandler();
    return;
  }
  WithStarlume([](StarlumeHelper& web3) { web3.OnAdStarted(); });
}

void AnalyticsBridge::OnInterstitialFinished() {
  DropInterstitialHandler();
  WithStarlume([](StarlumeHelper& web3) { web3.OnAdEnded(); });
}

void AnalyticsBridge::DropInterstitialHandler() {
  // The member is emptied first, so a second call does nothing; if the module is gone, its
  // handlers went with it and lock gives null.
  if (auto ads = std::exchange(interstitialAdModule_, {}).lock())
    ads->UnsubscribeInterstitialAdFinished({this, kInterstitialFinished});
}

void AnalyticsBridge::ShowRewardedAd(const std::string& rewardName, std::function<void()> callback) {
  auto ads = AdModule();
  // Without a module the new callback is neither kept nor called, and a request still pending
  // keeps its handlers and its reward.
  if (!ads) return;
  // One pending request per bridge: an earlier one that showed nothing gives up its handlers.
  DropRewardedHandlers();
  rewardHandler = std::move(callback);
  engine::Ref<AnalyticsBridge> self(this);
  ads->SubscribeRewardedAdRewarded({this, kRewarded, [self](const std::string&, const std::string&) {
                                      if (self) self->OnRewarded();
                                    }});
  ads->SubscribeRewardedAdFinished({this, kRewardedFinished, [self](const std::string&, const std::string&) {
                                      if (self) self->OnRewardedFinished();
                                    }});
  rewardedAdModule_ = ads;
  ads->ShowRewardedAd(rewardName);
  WithStarlume([](StarlumeHelper& web3) { web3.OnAdStarted(); });
}

void AnalyticsBridge::OnRewarded() {
  // The handler is cleared before it runs. A second rewarded event then finds null and pays
  // nothing, and a reward that itself requests another ad can store a new callback without losing
  // it.
  if (auto reward = std::exchange(rewardHandler, nullptr)) reward();
}

void AnalyticsBridge::OnRewardedFinished() {
  // From here on a rewarded event no longer reaches the bridge. An ad closed early leaves its
  // callback unpaid in rewardHandler until the next request replaces it.
  DropRewardedHandlers();
  WithStarlume([](StarlumeHelper& web3) { web3.OnAdEnded(); });
}

void AnalyticsBridge::DropRewardedHandlers() {
  if (auto ads = std::exchange(rewardedAdModule_, {}).lock()) {
    ads->UnsubscribeRewardedAdRewarded({this, kRewarded});
    ads->UnsubscribeRewardedAdFinished({this, kRewardedFinished});
  }
}

// --- the three bridges ---

namespace {

std::shared_ptr<plix::core::IConsentManager> ConsentModule() {
  auto* hub = PlixGameManager::Instance();
  return hub ? hub->ConsentManager() : nullptr;
}

}  // namespace

void PlixAnalytics::Init() {
  AnalyticsBridge::Init();
  // Must precede WhenStarted, which can run StartLevel immediately, and the report carries this
  // name.
  levelTypeName = LevelTypeName;
  // Without a consent module there is no consent to wait for.
  auto consent = ConsentModule();
  if (!consent) {
    StartLevel();
    return;
  }
  WhenStarted(consent->IsInitCompleted(), consent, consent->InitCompleted(), [this] { StartLevel(); });
}

int PlixAnalytics::LevelParameterValue() { return SLS::Data().Game.OneBasedCase(); }

void BonusAnalytics::Init() {
  AnalyticsBridge::Init();
  levelTypeName = LevelTypeName;
  engine::Ref<BonusAnalytics> self(this);
  TweenExtensions::TweenInsertCallback(StartReportDelay, [self] {
    // The bridge can be destroyed during the half-second delay, so it is tested before any member
    // is touched.
    if (!self) return;
    auto consent = ConsentModule();
    if (!consent) {
      self->StartLevel();
      return;
    }
    // The raw pointer is sufficient here: the action runs either right now, with the bridge alive,
    // or later behind WhenStarted's own check.
    self->WhenStarted(consent->IsInitCompleted(), consent, consent->InitCompleted(),
                      [raw = self.Get()] { raw->StartLevel(); });
  });
}

int BonusAnalytics::LevelParameterValue() {
  auto* source = FindInScene<IBonusLevelSource>();
  auto asset = source ? source->ReturnCurrentAsset() : nullptr;
  // Zero is reported when the scene has no bonus source or the source has no current asset.
  return asset ? asset->LEVEL_ID : 0;
}

void SecretaryAnalytics::Init() {
  AnalyticsBridge::Init();
  levelTypeName = LevelTypeName;
  auto* values = ABTestControlles::Instance();
  // Unlike a missing consent module, which lets the report go out at once, missing values mean
  // that no level start is reported from here.
  if (!values) return;
  // The values belong to a component and not to a shared_ptr, so a Ref answers whether the event
  // still exists.
  engine::Ref<ABTestControlles> owner(values);
  WhenStarted(
      values->IsInited(), values->InitCompleted(), [this] { StartLevel(); }, [owner] { return owner.IsAlive(); });
}

int SecretaryAnalytics::LevelParameterValue() { return SLS::Data().Game.OneBasedCase(); }

}  // namespace game
