#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "platform/ads/ad_mediation_sdk.h"
#include "platform/ads/ad_views.h"
#include "platform/stand_in.h"

namespace standin::ads {

enum class AdKind { Interstitial, Rewarded, Banner };

// How the stand-in's ads of one kind behave: the stand-in's settings, changed by tests.
struct AdBehaviour {
  // A load fills; otherwise it fails with `noFillMessage`.
  bool fill = true;
  std::string noFillMessage = "No Fill";
  // A show fails with `displayFailureMessage` instead of showing the ad.
  bool displayFails = false;
  std::string displayFailureMessage = "Ad display failed";
  // Unscaled seconds from a load request to its answer.
  double loadDelaySeconds = 1;
  std::string network = "LocalAdNetwork";
  // Paid per impression, in US dollars, reported when the ad is displayed.
  double revenue = 0;
};

// Answers the initialisation in a later frame with the configured country and consent-dialog state.
// Failing, it reports an unsuccessful initialisation. Made with make_shared: an answer that arrives
// after the stand-in is gone is dropped.
//
// Ads: a load answers after the kind's load delay of unscaled time (filled, or failed with the no-fill
// message). A shown interstitial or rewarded ad is a full-screen overlay that takes every tap and
// closes itself after the ad length (5 s) or at a tap on its close control; a rewarded ad pays its
// reward only when watched to the end; the revenue is reported when the ad is displayed. A banner is a
// strip at the bottom or top of the screen while it is loaded and shown. Every callback is delivered
// as `callbacks()` says (next frame by default, or held until released). Every call and callback is
// written to ad_mediation_sdk.jsonl in the data folder. The ad operations run on the main thread.
class LocalAdMediationSdk : public IAdMediationSdk, public std::enable_shared_from_this<LocalAdMediationSdk> {
 public:
  LocalAdMediationSdk();
  ~LocalAdMediationSdk() override;

  void SetVerboseLogging(bool enabled) override;
  void SetSdkKey(const std::string& sdkKey) override;
  void SetUserId(const std::string& userId) override;
  void InitializeSdk() override;
  bool IsInitialized() const override;
  engine::Event<const SdkConfiguration&>& OnSdkInitializedEvent() override { return initialized_; }
  void ShowMediationDebugger() override;

  AdCallbacks& Callbacks() override { return callbacks_; }
  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) override;
  void ShowInterstitial(const std::string& adUnitId) override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) override;
  void ShowRewardedAd(const std::string& adUnitId) override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  float GetAdaptiveBannerHeight(float width) override;
  void SetTargetingKeywords(const std::vector<std::string>& keywords) override;

  // Test controls.
  AnswerControl& answers() { return answers_; }
  // When the ad callbacks arrive.
  AnswerControl& callbacks() { return callbacks_control_; }
  const SentLog& sent() const { return sent_; }
  void Configuration(std::string countryCode, ConsentDialogState state);
  std::string UserId() const;
  AdBehaviour& Behaviour(AdKind kind) { return behaviour_[static_cast<std::size_t>(kind)]; }
  // Unscaled seconds a shown interstitial or rewarded ad stays up.
  void AdLengthSeconds(double seconds) { adLengthSeconds_ = seconds; }
  std::vector<std::string> TargetingKeywords() const;
  // The ad unit of the interstitial or rewarded ad on screen; none when no such ad is up.
  std::optional<std::string> ShownAd() const;
  bool BannerShown(const std::string& adUnitId) const;

 private:
  struct FullscreenUnit {
    AdKind kind = AdKind::Interstitial;
    bool loading = false;
    bool ready = false;
  };
  struct BannerUnit {
    BannerPosition position = BannerPosition::BottomCenter;
    engine::Color background;
    bool loading = false;
    bool loaded = false;
    bool shown = false;
    bool revenueReported = false;
    std::unique_ptr<BannerView> view;
  };
  struct ShowingAd {
    std::string adUnitId;
    AdKind kind;
    AdInfo info;
    double endsAt = 0;
    std::unique_ptr<FullscreenAdView> view;
  };
  struct Timer {
    double due;
    std::function<void()> action;
  };

  void Load(AdKind kind, const std::string& adUnitId);
  bool IsReady(AdKind kind, const std::string& adUnitId) const;
  void Show(AdKind kind, const std::string& adUnitId);
  void Close(bool watchedToEnd);
  void LoadBanner(const std::string& adUnitId);
  void UpdateBanner(const std::string& adUnitId);
  AdInfo Info(AdKind kind, const std::string& adUnitId);
  // Writes the callback down and delivers it as `callbacks()` says.
  void Raise(const std::string& call, engine::json::Json details, std::function<void(LocalAdMediationSdk&)> raise);
  // Runs `action` after `seconds` of unscaled time, or at once without a world.
  void After(double seconds, std::function<void()> action);
  // The hidden object whose frames drive the timers and the shown ad; null without a world.
  engine::GameObject* Host();
  void Tick();
  double Now() const;

  mutable std::mutex mutex_;
  AnswerControl answers_;
  AnswerControl callbacks_control_;
  SentLog sent_{"ad_mediation_sdk.jsonl"};
  engine::Event<const SdkConfiguration&> initialized_;
  std::string countryCode_ = "US";
  ConsentDialogState consentDialogState_ = ConsentDialogState::Unknown;
  bool verbose_ = false;
  bool sdkKeySet_ = false;
  bool isInitialized_ = false;
  std::string userId_;

  AdCallbacks callbacks_;
  std::array<AdBehaviour, 3> behaviour_;
  double adLengthSeconds_ = 5;
  std::map<std::string, FullscreenUnit> fullscreen_;
  std::map<std::string, BannerUnit> banners_;
  std::optional<ShowingAd> showing_;
  std::vector<Timer> timers_;
  std::vector<std::string> keywords_;
  engine::Ref<engine::GameObject> host_;
  int creatives_ = 0;
};

}  // namespace standin::ads

template <>
struct engine::EnumNames<standin::ads::AdKind> {
  static constexpr std::array<std::string_view, 3> names{"Interstitial", "Rewarded", "Banner"};
};
