/*
 * Plays the part of the ad mediation SDK inside the process: calls are written to a record, ads
 * load after a set delay, and shown ads are drawn by the views. A load waits in timers_, which a
 * host object in the current world drives frame by frame; its result then goes through Raise,
 * which records the callback and invokes the handlers. Without a world there are no frames, so
 * loads finish and ads end within the call. mutex_ guards the start-up settings, user id and
 * keywords, while ad units, banners and timers are used without it and belong to the thread that
 * runs the frames.
 */
#include "platform/ads/local_ad_mediation_sdk.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace standin::ads {
namespace {

// Drives the stand-in's timers and its shown ad with the frames of the world it lives in.
class AdMediationHost : public engine::Component {
 public:
  std::function<void()> tick;

 protected:
  void Update() override {
    // The host's own object exists before its tick is assigned, so an empty function is skipped.
    if (tick) tick();
  }
};

// The names the record and the log use for a kind's calls: "interstitial" or "rewardedAd".
std::string Stem(AdKind kind) { return kind == AdKind::Interstitial ? "interstitial" : "rewardedAd"; }

}  // namespace

// The events are grouped by signature because one loop list can hold only one type. A callback
// added to the struct must be added here too, or its handlers stay subscribed after their owner
// asks to leave.
void AdCallbacks::UnsubscribeAll(const void* owner) {
  for (auto* event : {&InterstitialLoaded, &InterstitialDisplayed, &InterstitialClicked, &InterstitialHidden,
                      &InterstitialRevenuePaid, &RewardedLoaded, &RewardedDisplayed, &RewardedClicked, &RewardedHidden,
                      &RewardedRevenuePaid, &BannerLoaded, &BannerClicked, &BannerRevenuePaid}) {
    event->UnsubscribeAll(owner);
  }
  for (auto* event : {&InterstitialLoadFailed, &RewardedLoadFailed, &BannerLoadFailed}) event->UnsubscribeAll(owner);
  for (auto* event : {&InterstitialDisplayFailed, &RewardedDisplayFailed}) event->UnsubscribeAll(owner);
  RewardedRewardReceived.UnsubscribeAll(owner);
}

LocalAdMediationSdk::LocalAdMediationSdk() {
  Behaviour(AdKind::Interstitial).revenue = 0.012;
  Behaviour(AdKind::Rewarded).revenue = 0.025;
  Behaviour(AdKind::Banner).revenue = 0.0005;
}

// The views go first, while the world they draw in can still be reached, and then the host, which
// ends the frame calls. The host is looked up because its world may have gone already.
LocalAdMediationSdk::~LocalAdMediationSdk() {
  showing_.reset();
  banners_.clear();
  if (auto* host = host_.Get()) host->world().Destroy(host);
}

void LocalAdMediationSdk::SetVerboseLogging(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    verbose_ = enabled;
  }
  sent_.Append("setVerboseLogging", {{"enabled", enabled}});
}

void LocalAdMediationSdk::SetSdkKey(const std::string& sdkKey) {
  {
    std::lock_guard lock(mutex_);
    sdkKeySet_ = !sdkKey.empty();
  }
  // The key is a secret: only whether one was given is written down.
  sent_.Append("setSdkKey", {{"sdkKeySet", !sdkKey.empty()}});
}

void LocalAdMediationSdk::SetUserId(const std::string& userId) {
  {
    std::lock_guard lock(mutex_);
    userId_ = userId;
  }
  sent_.Append("setUserId", {{"userId", userId}});
}

// The settings and the outcome are fixed at the time of the call, and a later change does not
// alter the answer on its way. The event is raised when answers_ delivers it, and not at all if
// the SDK object has gone by then.
void LocalAdMediationSdk::InitializeSdk() {
  SdkConfiguration configuration;
  bool verbose;
  bool keySet;
  {
    std::lock_guard lock(mutex_);
    configuration.CountryCode = countryCode_;
    configuration.ConsentDialogState = consentDialogState_;
    verbose = verbose_;
    keySet = sdkKeySet_;
  }
  configuration.IsSuccessfullyInitialized = !answers_.Fail();
  sent_.Append("initializeSdk", {{"verbose", verbose}, {"sdkKeySet", keySet}});
  answers_.Deliver([weak = weak_from_this(), configuration] {
    auto self = weak.lock();
    if (!self) return;
    {
      // The flag is set before the event so that handlers see IsInitialized agree with the
      // configuration they receive. The lock is released first, because handlers may call methods
      // that take it.
      std::lock_guard lock(self->mutex_);
      self->isInitialized_ = configuration.IsSuccessfullyInitialized;
    }
    self->initialized_.Invoke(configuration);
  });
}

bool LocalAdMediationSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return isInitialized_;
}

void LocalAdMediationSdk::ShowMediationDebugger() { sent_.Append("showMediationDebugger"); }

// InitializeSdk copies these values when called, so they have to be set before it to appear in its
// report.
void LocalAdMediationSdk::Configuration(std::string countryCode, ConsentDialogState state) {
  std::lock_guard lock(mutex_);
  countryCode_ = std::move(countryCode);
  consentDialogState_ = state;
}

std::string LocalAdMediationSdk::UserId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

// ---------------------------------------------------------------------------------------------
// Interstitial and rewarded ads

void LocalAdMediationSdk::LoadInterstitial(const std::string& adUnitId) { Load(AdKind::Interstitial, adUnitId); }
bool LocalAdMediationSdk::IsInterstitialReady(const std::string& adUnitId) {
  return IsReady(AdKind::Interstitial, adUnitId);
}
void LocalAdMediationSdk::ShowInterstitial(const std::string& adUnitId) { Show(AdKind::Interstitial, adUnitId); }
void LocalAdMediationSdk::LoadRewardedAd(const std::string& adUnitId) { Load(AdKind::Rewarded, adUnitId); }
bool LocalAdMediationSdk::IsRewardedAdReady(const std::string& adUnitId) { return IsReady(AdKind::Rewarded, adUnitId); }
void LocalAdMediationSdk::ShowRewardedAd(const std::string& adUnitId) { Show(AdKind::Rewarded, adUnitId); }

// Starts a load unless the unit is already loading or holds a ready ad; such a repeated call is
// recorded but brings no further callback.
void LocalAdMediationSdk::Load(AdKind kind, const std::string& adUnitId) {
  sent_.Append("load" + std::string(kind == AdKind::Interstitial ? "Interstitial" : "RewardedAd"),
               {{"adUnitId", adUnitId}});
  auto& unit = fullscreen_[adUnitId];
  // An id counts as the kind it was last loaded as, and IsReady compares against it.
  unit.kind = kind;
  if (unit.loading || unit.ready) return;
  unit.loading = true;
  // A copy, so changing the behaviour during the delay affects the next load and not this one.
  auto behaviour = Behaviour(kind);
  // Capturing `this` is enough here: the action either runs at once or waits in this object's own
  // timers_, which Tick runs while holding the object.
  After(behaviour.loadDelaySeconds, [this, kind, adUnitId, behaviour] {
    auto stem = Stem(kind);
    if (behaviour.fill) {
      Raise(stem + "Loaded", {{"adUnitId", adUnitId}, {"network", behaviour.network}},
            [kind, adUnitId](LocalAdMediationSdk& self) {
              auto& unit = self.fullscreen_[adUnitId];
              // The flags change on delivery, just before the handlers run, so a handler of the
              // loaded event can show the ad straight away.
              unit.loading = false;
              unit.ready = true;
              auto info = self.Info(kind, adUnitId);
              (kind == AdKind::Interstitial ? self.callbacks_.InterstitialLoaded : self.callbacks_.RewardedLoaded)
                  .Invoke(adUnitId, info);
            });
      return;
    }
    Raise(stem + "LoadFailed", {{"adUnitId", adUnitId}, {"message", behaviour.noFillMessage}},
          [kind, adUnitId, message = behaviour.noFillMessage](LocalAdMediationSdk& self) {
            // Cleared before the handlers run, so that a handler can retry: with the flag still
            // set, Load would return without starting anything.
            self.fullscreen_[adUnitId].loading = false;
            ErrorInfo error{message, "{\"code\":204,\"message\":\"" + message + "\"}"};
            (kind == AdKind::Interstitial ? self.callbacks_.InterstitialLoadFailed : self.callbacks_.RewardedLoadFailed)
                .Invoke(adUnitId, error);
          });
  });
}

// Looks the id up with find, so asking about an unknown one does not create a unit for it.
bool LocalAdMediationSdk::IsReady(AdKind kind, const std::string& adUnitId) const {
  auto it = fullscreen_.find(adUnitId);
  return it != fullscreen_.end() && it->second.kind == kind && it->second.ready;
}

// Either raises one display failure, or puts the ad on screen and raises displayed and then
// revenue paid. The ad stays in showing_ until Close.
void LocalAdMediationSdk::Show(AdKind kind, const std::string& adUnitId) {
  auto stem = Stem(kind);
  sent_.Append("show" + std::string(kind == AdKind::Interstitial ? "Interstitial" : "RewardedAd"),
               {{"adUnitId", adUnitId}});
  const auto& behaviour = Behaviour(kind);
  bool ready = IsReady(kind, adUnitId);
  // The first reason that applies wins: an ad that is not ready is reported as such even while
  // another is on screen.
  std::string failure = !ready                   ? "The ad is not ready"
                        : showing_               ? "Another ad is on screen"
                        : behaviour.displayFails ? behaviour.displayFailureMessage
                                                 : "";
  // Made once per show and passed to its displayed, clicked, revenue and hidden callbacks, so they
  // all carry the same creative id. It differs from the id in the loaded callback, which had a
  // record of its own.
  auto info = Info(kind, adUnitId);
  // Showing uses the ad up, also when the display is set to fail, and the unit must then be loaded
  // again. An ad refused because another is on screen stays ready.
  if (ready && !showing_) fullscreen_[adUnitId].ready = false;
  if (!failure.empty()) {
    Raise(stem + "DisplayFailed", {{"adUnitId", adUnitId}, {"message", failure}},
          [kind, adUnitId, failure, info](LocalAdMediationSdk& self) {
            (kind == AdKind::Interstitial ? self.callbacks_.InterstitialDisplayFailed
                                          : self.callbacks_.RewardedDisplayFailed)
                .Invoke(adUnitId, ErrorInfo{failure, ""}, info);
          });
    return;
  }
  ShowingAd ad{adUnitId, kind, info, Now() + adLengthSeconds_, nullptr};
  if (auto* host = Host()) {
    // The SDK owns the view, whose buttons hold these functions; a strong pointer here would form
    // a cycle and keep both alive.
    std::weak_ptr<LocalAdMediationSdk> weak = weak_from_this();
    ad.view = std::make_unique<FullscreenAdView>(
        host->world(), kind == AdKind::Interstitial ? "Interstitial ad" : "Rewarded ad", info.NetworkName,
        [weak] {
          // Closing by hand counts as not watched to the end, so a rewarded ad closed this way
          // pays nothing.
          if (auto self = weak.lock()) self->Close(false);
        },
        [weak, kind, adUnitId, info] {
          auto self = weak.lock();
          if (!self) return;
          self->Raise(Stem(kind) + "Clicked", {{"adUnitId", adUnitId}}, [kind, adUnitId, info](LocalAdMediationSdk& s) {
            (kind == AdKind::Interstitial ? s.callbacks_.InterstitialClicked : s.callbacks_.RewardedClicked)
                .Invoke(adUnitId, info);
          });
        });
    ad.view->SecondsLeft(static_cast<int>(std::ceil(adLengthSeconds_)), kind == AdKind::Rewarded);
  }
  // Stored before the callbacks are raised, so a handler that runs at once already finds this ad
  // in showing_.
  showing_ = std::move(ad);
  Raise(stem + "Displayed", {{"adUnitId", adUnitId}}, [kind, adUnitId, info](LocalAdMediationSdk& self) {
    (kind == AdKind::Interstitial ? self.callbacks_.InterstitialDisplayed : self.callbacks_.RewardedDisplayed)
        .Invoke(adUnitId, info);
  });
  Raise(stem + "RevenuePaid", {{"adUnitId", adUnitId}, {"network", info.NetworkName}, {"revenue", info.Revenue}},
        [kind, adUnitId, info](LocalAdMediationSdk& self) {
          (kind == AdKind::Interstitial ? self.callbacks_.InterstitialRevenuePaid : self.callbacks_.RewardedRevenuePaid)
              .Invoke(adUnitId, info);
        });
  // With no host no frame will ever end the ad, so it ends here as watched to the end, and a
  // rewarded ad pays its reward.
  if (!host_.IsAlive()) Close(true);
}

// Ends the shown ad; with none on screen it does nothing, so a second call raises no second hidden
// callback. The reward is raised before hidden.
void LocalAdMediationSdk::Close(bool watchedToEnd) {
  if (!showing_) return;
  // The ad is moved out and showing_ emptied before anything is raised, so that a handler can show
  // the next ad without being refused because of this one.
  auto ad = std::move(*showing_);
  showing_.reset();
  ad.view.reset();
  auto stem = Stem(ad.kind);
  if (ad.kind == AdKind::Rewarded && watchedToEnd) {
    Reward reward{"coins", 1, true};
    Raise("rewardedAdRewardReceived", {{"adUnitId", ad.adUnitId}, {"label", reward.Label}, {"amount", reward.Amount}},
          [adUnitId = ad.adUnitId, info = ad.info, reward](LocalAdMediationSdk& self) {
            self.callbacks_.RewardedRewardReceived.Invoke(adUnitId, reward, info);
          });
  }
  Raise(stem + "Hidden", {{"adUnitId", ad.adUnitId}, {"watchedToEnd", watchedToEnd}},
        [kind = ad.kind, adUnitId = ad.adUnitId, info = ad.info](LocalAdMediationSdk& self) {
          (kind == AdKind::Interstitial ? self.callbacks_.InterstitialHidden : self.callbacks_.RewardedHidden)
              .Invoke(adUnitId, info);
        });
}

std::optional<std::string> LocalAdMediationSdk::ShownAd() const {
  if (!showing_) return std::nullopt;
  return showing_->adUnitId;
}

// ---------------------------------------------------------------------------------------------
// Banner

void LocalAdMediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  sent_.Append("createBanner", {{"adUnitId", adUnitId}, {"position", engine::EnumName(position)}});
  auto& unit = banners_[adUnitId];
  // A view is fixed to the edge it was built on, so a new position drops it and UpdateBanner
  // builds another. The same position keeps the view and just loads again.
  if (unit.position != position) unit.view.reset();
  unit.position = position;
  LoadBanner(adUnitId);
}

// Unlike Load, this starts again for a banner that has already loaded, which is how it is
// refreshed; only a load still under way blocks it.
void LocalAdMediationSdk::LoadBanner(const std::string& adUnitId) {
  auto& unit = banners_[adUnitId];
  if (unit.loading) return;
  unit.loading = true;
  auto behaviour = Behaviour(AdKind::Banner);
  After(behaviour.loadDelaySeconds, [this, adUnitId, behaviour] {
    if (behaviour.fill) {
      Raise("bannerLoaded", {{"adUnitId", adUnitId}, {"network", behaviour.network}},
            [adUnitId](LocalAdMediationSdk& self) {
              auto& unit = self.banners_[adUnitId];
              unit.loading = false;
              unit.loaded = true;
              // Each successful load counts as a new impression, which may report revenue once
              // more.
              unit.revenueReported = false;
              self.callbacks_.BannerLoaded.Invoke(adUnitId, self.Info(AdKind::Banner, adUnitId));
              // A banner shown before it had loaded appears here.
              self.UpdateBanner(adUnitId);
            });
      return;
    }
    Raise("bannerLoadFailed", {{"adUnitId", adUnitId}, {"message", behaviour.noFillMessage}},
          [adUnitId, message = behaviour.noFillMessage](LocalAdMediationSdk& self) {
            // The loaded flag is left alone, so a failed refresh keeps the earlier banner on
            // screen.
            self.banners_[adUnitId].loading = false;
            self.callbacks_.BannerLoadFailed.Invoke(adUnitId, ErrorInfo{message, ""});
          });
  });
}

void LocalAdMediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) {
  sent_.Append("setBannerBackgroundColor",
               {{"adUnitId", adUnitId}, {"r", color.r}, {"g", color.g}, {"b", color.b}, {"a", color.a}});
  auto& unit = banners_[adUnitId];
  // Kept in the unit as well, since the view may not exist yet and takes its colour from here when
  // it is built.
  unit.background = color;
  if (unit.view) unit.view->Background(color);
}

void LocalAdMediationSdk::ShowBanner(const std::string& adUnitId) {
  sent_.Append("showBanner", {{"adUnitId", adUnitId}});
  banners_[adUnitId].shown = true;
  UpdateBanner(adUnitId);
}

void LocalAdMediationSdk::HideBanner(const std::string& adUnitId) {
  sent_.Append("hideBanner", {{"adUnitId", adUnitId}});
  banners_[adUnitId].shown = false;
  UpdateBanner(adUnitId);
}

// Brings the view in line with the loaded and shown flags; whatever changes either one calls this
// afterwards. The view is built the first time the banner is visible, and hiding only deactivates
// it. Without a world there is no view, but revenue is still reported.
void LocalAdMediationSdk::UpdateBanner(const std::string& adUnitId) {
  auto& unit = banners_[adUnitId];
  bool visible = unit.loaded && unit.shown;
  if (visible && !unit.view) {
    if (auto* host = Host()) {
      std::weak_ptr<LocalAdMediationSdk> weak = weak_from_this();
      unit.view = std::make_unique<BannerView>(
          host->world(), unit.position, Behaviour(AdKind::Banner).network, unit.background, [weak, adUnitId] {
            auto self = weak.lock();
            if (!self) return;
            self->Raise("bannerClicked", {{"adUnitId", adUnitId}}, [adUnitId](LocalAdMediationSdk& s) {
              s.callbacks_.BannerClicked.Invoke(adUnitId, s.Info(AdKind::Banner, adUnitId));
            });
          });
    }
  }
  if (unit.view) unit.view->Shown(visible);
  if (!visible || unit.revenueReported) return;
  // Set before raising, so a handler that calls ShowBanner does not report the same load twice.
  // Load and show report once, hiding and showing again adds nothing, and the next load reports
  // anew.
  unit.revenueReported = true;
  auto info = Info(AdKind::Banner, adUnitId);
  Raise("bannerRevenuePaid", {{"adUnitId", adUnitId}, {"network", info.NetworkName}, {"revenue", info.Revenue}},
        [adUnitId, info](LocalAdMediationSdk& self) { self.callbacks_.BannerRevenuePaid.Invoke(adUnitId, info); });
}

// Answers from the flags and not from the view, so it also holds where nothing can be drawn.
bool LocalAdMediationSdk::BannerShown(const std::string& adUnitId) const {
  auto it = banners_.find(adUnitId);
  return it != banners_.end() && it->second.loaded && it->second.shown;
}

float LocalAdMediationSdk::GetAdaptiveBannerHeight(float width) {
  constexpr float kPhoneWidth = 320;
  // Written as a negation so that a NaN width also falls back to the default.
  if (!(width > 0)) width = kPhoneWidth;
  // The height grows with the width from 50 at 320 and stays within 50 to 90: 468 gives 73.125,
  // rounded to 73, and 728 gives 114, cut to 90.
  return std::clamp(std::round(width * 50 / kPhoneWidth), 50.0f, 90.0f);
}

void LocalAdMediationSdk::SetTargetingKeywords(const std::vector<std::string>& keywords) {
  sent_.Append("setTargetingKeywords", {{"keywords", keywords}});
  std::lock_guard lock(mutex_);
  keywords_ = keywords;
}

std::vector<std::string> LocalAdMediationSdk::TargetingKeywords() const {
  std::lock_guard lock(mutex_);
  return keywords_;
}

// ---------------------------------------------------------------------------------------------
// Callbacks, timers and the frames that drive them

AdInfo LocalAdMediationSdk::Info(AdKind kind, const std::string& adUnitId) {
  const auto& behaviour = Behaviour(kind);
  auto kindName = engine::EnumName(kind);
  // The counter rises with every record made, whatever its kind, so no two share a creative id:
  // from 4, the next id ends in "-5".
  return AdInfo{adUnitId,
                behaviour.network,
                behaviour.network + "-" + kindName,
                "",
                "creative-" + kindName + "-" + std::to_string(++creatives_),
                behaviour.revenue};
}

// The record entry is written on delivery, right before the handlers run, so the record shows
// callbacks in the order they were heard. Both are dropped if the SDK object has gone by then.
void LocalAdMediationSdk::Raise(const std::string& call, engine::json::Json details,
                                std::function<void(LocalAdMediationSdk&)> raise) {
  callbacks_control_.Deliver([weak = weak_from_this(), call, details = std::move(details), raise = std::move(raise)] {
    auto self = weak.lock();
    if (!self) return;
    self->sent_.Append(call, details);
    raise(*self);
  });
}

// Without a host the action runs inside this call, so callers must set their own state, such as
// the loading flag, before calling.
void LocalAdMediationSdk::After(double seconds, std::function<void()> action) {
  if (!Host()) {
    action();
    return;
  }
  timers_.push_back(Timer{Now() + seconds, std::move(action)});
}

// Returns the object that drives the frames, making it on first use and again if its world has
// gone. Null means that there is no current world.
engine::GameObject* LocalAdMediationSdk::Host() {
  if (auto* host = host_.Get()) return host;
  auto* world = engine::World::Current();
  if (!world) return nullptr;
  auto* object = world->CreateGameObject("AdMediationSdk");
  world->DontDestroyOnLoad(object);
  // The host belongs to the world and must not keep the SDK alive, so it holds a weak pointer.
  object->AddComponent<AdMediationHost>()->tick = [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Tick();
  };
  host_ = object;
  return object;
}

double LocalAdMediationSdk::Now() const {
  auto* host = host_.Get();
  // Unscaled time goes on while the game's time scale is 0, so a paused game does not hold up
  // loads or a shown ad.
  return host ? host->world().time().unscaledTime : 0;
}

void LocalAdMediationSdk::Tick() {
  auto now = Now();
  // A small tolerance, so that a wait ends on the frame its time is reached.
  constexpr double kTolerance = 1e-6;
  // Due actions are taken out of timers_ before any of them runs, because an action may start a
  // load and add a timer, which would disturb the list during the erase.
  std::vector<std::function<void()>> due;
  std::erase_if(timers_, [&](Timer& timer) {
    if (timer.due > now + kTolerance) return false;
    due.push_back(std::move(timer.action));
    return true;
  });
  for (auto& action : due) action();
  if (!showing_) return;
  // Checked after the actions, which may have shown or closed an ad. An ad of 5 s shown at 12 ends
  // on the first frame at 17 or later.
  if (now + kTolerance >= showing_->endsAt) {
    Close(true);
    return;
  }
  if (showing_->view) {
    // Rounded up, so the count does not reach 0 while the ad is still running: 2.8 s left reads 3.
    // Taking off the tolerance keeps a tiny excess over 2 from reading 3.
    showing_->view->SecondsLeft(static_cast<int>(std::ceil(showing_->endsAt - now - kTolerance)),
                                showing_->kind == AdKind::Rewarded);
  }
}

// Must be held by a shared pointer: the callbacks reach the object through weak_from_this, which
// would be empty otherwise, and every delivery would be dropped.
std::shared_ptr<IAdMediationSdk> MakeLocalAdMediationSdk() { return std::make_shared<LocalAdMediationSdk>(); }

}  // namespace standin::ads
