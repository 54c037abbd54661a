#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/process_instance.h"

// The ad mediation SDK as the publisher SDK calls it: start-up, user id and the debugger; loading,
// readiness and showing of interstitial and rewarded ads by ad unit id; the banner; the callbacks with
// their ad or error records; and the shared targeting keywords.
namespace standin::ads {

enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

// What the SDK reports when its initialisation has finished.
struct SdkConfiguration {
  std::string CountryCode;
  ads::ConsentDialogState ConsentDialogState = ads::ConsentDialogState::Unknown;
  bool IsSuccessfullyInitialized = false;
};

enum class BannerPosition { TopCenter, BottomCenter };

// One ad as the SDK reports it.
struct AdInfo {
  std::string AdUnitIdentifier;
  std::string NetworkName;
  std::string NetworkPlacement;
  std::string Placement;
  std::string CreativeIdentifier;
  // Paid for this impression, in US dollars.
  double Revenue = 0;
};

// Why an ad did not load or could not be shown.
struct ErrorInfo {
  std::string Message;
  std::string AdLoadFailureInfo;
};

// What a rewarded ad watched to the end pays.
struct Reward {
  std::string Label;
  int Amount = 0;
  bool IsValid = false;
};

// The SDK's ad callbacks, raised on the main thread, each with the ad unit id first.
struct AdCallbacks {
  using AdEvent = engine::Event<const std::string&, const AdInfo&>;
  using ErrorEvent = engine::Event<const std::string&, const ErrorInfo&>;
  using DisplayErrorEvent = engine::Event<const std::string&, const ErrorInfo&, const AdInfo&>;
  using RewardEvent = engine::Event<const std::string&, const Reward&, const AdInfo&>;

  AdEvent InterstitialLoaded;
  ErrorEvent InterstitialLoadFailed;
  AdEvent InterstitialDisplayed;
  DisplayErrorEvent InterstitialDisplayFailed;
  AdEvent InterstitialClicked;
  AdEvent InterstitialHidden;
  AdEvent InterstitialRevenuePaid;
  AdEvent RewardedLoaded;
  ErrorEvent RewardedLoadFailed;
  AdEvent RewardedDisplayed;
  DisplayErrorEvent RewardedDisplayFailed;
  AdEvent RewardedClicked;
  RewardEvent RewardedRewardReceived;
  AdEvent RewardedHidden;
  AdEvent RewardedRevenuePaid;
  AdEvent BannerLoaded;
  ErrorEvent BannerLoadFailed;
  AdEvent BannerClicked;
  AdEvent BannerRevenuePaid;

  // Removes every handler of `owner` from every callback.
  void UnsubscribeAll(const void* owner);
};

class IAdMediationSdk {
 public:
  virtual ~IAdMediationSdk() = default;
  virtual void SetVerboseLogging(bool enabled) = 0;
  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // Starts the initialisation; `OnSdkInitializedEvent` reports its end.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual engine::Event<const SdkConfiguration&>& OnSdkInitializedEvent() = 0;
  virtual void ShowMediationDebugger() = 0;

  virtual AdCallbacks& Callbacks() = 0;
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
  // Creates (or refreshes) the banner of the ad unit at `position` and starts loading it.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) = 0;
  // A banner shown before it has loaded appears once it loads.
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  // The height of an adaptive banner `width` wide; the screen's width when `width` is not above 0.
  virtual float GetAdaptiveBannerHeight(float width) = 0;
  // Replaces the keywords every later ad request carries for targeting.
  virtual void SetTargetingKeywords(const std::vector<std::string>& keywords) = 0;
};

// The one instance the SDK calls: a fresh `LocalAdMediationSdk` unless a test sets another; null puts back a fresh one.
std::shared_ptr<IAdMediationSdk> MakeLocalAdMediationSdk();
using AdMediationSdk = engine::StaticInstance<IAdMediationSdk, &MakeLocalAdMediationSdk>;

}  // namespace standin::ads

template <>
struct engine::EnumNames<standin::ads::BannerPosition> {
  static constexpr std::array<std::string_view, 2> names{"TopCenter", "BottomCenter"};
};

template <>
struct engine::EnumNames<standin::ads::ConsentDialogState> {
  static constexpr std::array<std::string_view, 3> names{"Unknown", "Applies", "DoesNotApply"};
};
