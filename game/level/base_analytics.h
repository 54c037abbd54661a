#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/scene_instance.h"
#include "engine/world.h"
#include "sdk/events/integration_events.h"

namespace plix::core {
class IAdManager;
class IModule;
}  // namespace plix::core

namespace game {

// What the three analytics bridges share: level reports to the publisher SDK (mirrored to the web3 SDK),
// the banner once per process, interstitial and rewarded ads for the game's buttons, and "noThanks".
// Everything a bridge adds to an SDK module's or another object's events is removed again when the
// bridge is destroyed, and a rewarded request replaces the handlers of one still pending, so each
// reward pays once.
class AnalyticsBridge : public engine::Component {
 public:
  static constexpr int BannerWidth = 320;
  static constexpr int BannerHeight = 50;

  // The level parameter's name, set by the bridge of each scene.
  std::string levelTypeName;
  // The ad module has started; the ready tests answer false before.
  bool adManagerInitialized = false;
  // The reward of the rewarded ad being shown.
  std::function<void()> rewardHandler;

  virtual void Init();
  // The level parameter with its value as a decimal integer.
  virtual plix::events::CustomEventParameters GetParametrs();
  virtual void StartLevel();
  virtual void LevelFinish(bool levelSuccess);

  bool InterstitialAdReadyToShow();
  void ShowInterstitialAd();
  bool IsRewardedAdReadyToShow();
  // Shows a rewarded ad for the placement; `callback` pays the reward, once.
  void ShowRewardedAd(const std::string& rewardName, std::function<void()> callback);
  void ShowBanner();
  void HideBanner();
  void NoThanks();

 protected:
  void Awake() override;
  void OnDestroy() override;

  virtual int LevelParameterValue() = 0;

  // Runs `action` now when `started`, else on the next raise of `event` while this bridge lives. `owner`
  // holds the event; the handler is removed when the bridge is destroyed, if the owner still exists.
  template <class Owner>
  void WhenStarted(bool started, const std::shared_ptr<Owner>& owner, engine::Event<>& event,
                   std::function<void()> action) {
    std::weak_ptr<Owner> weak = owner;
    WhenStarted(started, event, std::move(action), [weak] { return static_cast<bool>(weak.lock()); });
  }
  void WhenStarted(bool started, engine::Event<>& event, std::function<void()> action,
                   std::function<bool()> eventAlive);

  // The hub's ad module while it exists and ads are switched on; null otherwise.
  static std::shared_ptr<plix::core::IAdManager> AdModule();

 private:
  void OnAdManagerReady();
  void OnRewarded();
  void OnRewardedFinished();
  void OnInterstitialFinished();
  void DropRewardedHandlers();
  void DropInterstitialHandler();

  struct Subscription {
    engine::Event<>* event;
    engine::EventToken token;
    std::function<bool()> eventAlive;
  };
  std::vector<Subscription> subscriptions_;
  std::weak_ptr<plix::core::IAdManager> rewardedAdModule_;
  std::weak_ptr<plix::core::IAdManager> interstitialAdModule_;
};

// A bridge of one scene; `Instance` is the newest one created.
template <class T>
class BaseAnalytics : public AnalyticsBridge {
 public:
  static T* Instance() { return Holder::Get(); }

 protected:
  void Awake() override {
    Holder::Claim(static_cast<T*>(this));
    AnalyticsBridge::Awake();
  }

 private:
  using Holder = engine::SceneInstance<T, engine::InstancePolicy::NewestWins>;
};

// The case scene's bridge: the level is the one-based case index, reported once the consent module has
// started.
class PlixAnalytics : public BaseAnalytics<PlixAnalytics> {
 public:
  static constexpr std::string_view LevelTypeName = "uniqueLevelID";
  void Init() override;

 protected:
  int LevelParameterValue() override;
};

// The bonus scene's bridge: the level is the bonus asset's id, reported 0.5 s after the bridge is made,
// once the consent module has started.
class BonusAnalytics : public BaseAnalytics<BonusAnalytics> {
 public:
  static constexpr std::string_view LevelTypeName = "uniqueBonusLevelID";
  static constexpr float StartReportDelay = 0.5f;
  void Init() override;

 protected:
  int LevelParameterValue() override;
};

// The judge room's bridge: the level is the one-based case index, reported once the remote values are
// loaded.
class SecretaryAnalytics : public BaseAnalytics<SecretaryAnalytics> {
 public:
  static constexpr std::string_view LevelTypeName = "secretaryUniqLevelID";
  void Init() override;

 protected:
  int LevelParameterValue() override;
};

}  // namespace game
