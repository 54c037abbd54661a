/*
 * Sets up the ad tests' world and turns what happens in it into lines of text. The constructor
 * links the steps and settings and binds the modules in the container, and Start then starts the
 * hub and completes the A/B, data and ad steps in that order. Requests that reach the fake
 * provider end up in `requests`, and notifications from the module end up in `heard`, so a test
 * compares whole lines. Remote values have to be declared before Start, and ListenToEverything
 * notes nothing that was raised before it was called.
 */
#include "tests/sdk/ads/ads_fixture.h"

#include "engine/enum_names.h"
#include "engine/invariant.h"

namespace ads_test {
namespace {

// These overloads let the fold in Noting write every argument type the ad notifications carry. A
// true reads "True", as in "BannerVisibilityChanged True".
std::string Text(const std::string& value) { return value; }
std::string Text(bool value) { return std::string(engine::invariant::ToString(value)); }
std::string Text(int value) { return engine::invariant::ToString(value); }
std::string Text(double value) { return engine::invariant::ToString(value); }

// A listener that notes the event's name and its arguments, separated by spaces.
template <class... Args>
auto Noting(std::vector<std::string>& heard, std::string name) {
  // The name is copied because the listener outlives this call. The list is held by reference, so
  // it has to exist for as long as notifications can arrive.
  return [&heard, name](const Args&... args) {
    // Every argument adds its own space, even when it is empty. An impression with an empty third
    // text therefore has two spaces in a row, as in "Default LocalAdNetwork  0.012".
    std::string line = name;
    ((line += " " + Text(args)), ...);
    heard.push_back(line);
  };
}

}  // namespace

void FakeAdProvider::ShowInterstitialAd(InterstitialAdContext context) {
  // The request is stored first, so a callback finds its own request already in `requests`. The
  // text it receives refers into that vector and lasts until the next request is added.
  requests.push_back("ShowInterstitialAd " + engine::EnumName(context));
  if (onRequest) onRequest(requests.back());
}

void FakeAdProvider::ShowRewardedAd(const std::string& context) {
  requests.push_back("ShowRewardedAd " + context);
  if (onRequest) onRequest(requests.back());
}

void FakeAdProvider::ShowBannerAd(BannerPosition position, int width, int height) {
  requests.push_back("ShowBannerAd " + engine::EnumName(position) + " " + Text(width) + " " + Text(height));
  if (onRequest) onRequest(requests.back());
}

void FakeAdProvider::HideBannerAd() {
  requests.push_back("HideBannerAd");
  if (onRequest) onRequest(requests.back());
}

AdsTest::AdsTest() {
  abSettings->ModuleInitializationStep(abStep);
  adSettings->provider = provider;
  // The mediation step is handed over as the ad step's provider step. Start does not report it, so
  // a test over the real adapter reports it itself when the first loads should go out.
  adStep->ProviderInitStep(mediationStep);
  adSettings->ModuleInitializationStep(adStep);
  adSettings->interstitialAdID = "interstitial-unit";
  adSettings->rewardedAdID = "rewarded-unit";
  adSettings->bannerAdID = "banner-unit";
  auto& container = tw.container();
  container.BindInstance<plix::core::IABTestingManager>(abTesting);
  container.BindInstance<plix::core::IABTestingSettings>(abSettings);
  container.BindInstance<plix::core::IAdManager>(ads);
  container.BindInstance<plix::core::IAdSettings>(adSettings);
}

AdsTest::~AdsTest() = default;

// The argument's static type picks the list. A bare string literal would convert to bool before
// std::string, so text values have to be passed as std::string, and a double would be ambiguous.
void AdsTest::Declare(const std::string& key, bool value) { abSettings->_boolVariants.emplace_back(0, key, value); }
void AdsTest::Declare(const std::string& key, int value) { abSettings->_intVariants.emplace_back(0, key, value); }
void AdsTest::Declare(const std::string& key, float value) { abSettings->_floatVariants.emplace_back(0, key, value); }
void AdsTest::Declare(const std::string& key, const std::string& value) {
  abSettings->_stringVariants.emplace_back(0, key, value);
}

void AdsTest::Start(bool advertisementEnabled, bool reportSteps, bool abTestingEnabled) {
  auto config = std::make_shared<plix::core::PlixGlobalConfig>();
  config->advertisementEnabled = advertisementEnabled;
  config->abTestingEnabled = abTestingEnabled;
  StartHub(nullptr, std::move(config));
  // Leaving here keeps the ad module in its state before start, which lets a test send requests
  // too early on purpose.
  if (!reportSteps) return;
  abStep->Report();
  // The A/B module has to be complete before the later steps are reported. A failed ASSERT leaves
  // this function but not the test that called it.
  ASSERT_TRUE(tw.StepUntil([this] { return abTesting->IsInitCompleted(); }, 10));
  ReportDataStep();
  ReportAdStep();
}

void AdsTest::ReportAdStep() {
  adStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ads->IsInitCompleted(); }, 10));
}

void AdsTest::Dispatch(plix::core::GameEventType kind, plix::core::TextArray data) {
  gameEvents->DispatchGameEvent(kind, std::move(data));
}

void AdsTest::Wait(double seconds) { tw.clock().Advance(seconds); }

void AdsTest::ListenToEverything() {
  using namespace plix::core;
  using S = const std::string;
  auto& h = heard;
  // The template arguments have to be spelled out in the event's order, since nothing in the call
  // lets them be deduced. They also select the Text overload for each argument.
  ads->SubscribeRewardedAdTriggered(Noting<S, S>(h, "RewardedAdTriggered"));
  ads->SubscribeRewardedAdImpression(Noting<S, S, S, double, S, int>(h, "RewardedAdImpression"));
  ads->SubscribeRewardedAdClicked(Noting<S, S>(h, "RewardedAdClicked"));
  ads->SubscribeRewardedAdDismissed(Noting<S, S>(h, "RewardedAdDismissed"));
  ads->SubscribeRewardedAdStatusChanged(Noting<S, bool>(h, "RewardedAdStatusChanged"));
  ads->SubscribeRewardedAdRewarded(Noting<S, S>(h, "RewardedAdRewarded"));
  ads->SubscribeRewardedAdRequested(Noting<S, S>(h, "RewardedAdRequested"));
  ads->SubscribeRewardedAdLoaded(Noting<S>(h, "RewardedAdLoaded"));
  ads->SubscribeRewardedAdFailed(Noting<S, S>(h, "RewardedAdFailed"));
  ads->SubscribeRewardedAdExpired(Noting<S>(h, "RewardedAdExpired"));
  ads->SubscribeRewardedAdFinished(Noting<S, S>(h, "RewardedAdFinished"));
  ads->SubscribeInterstitialAdTriggered(Noting<S, S>(h, "InterstitialAdTriggered"));
  ads->SubscribeInterstitialAdRejected(Noting<S, S, S>(h, "InterstitialAdRejected"));
  ads->SubscribeInterstitialAdImpression(Noting<S, S, S, double, S, int>(h, "InterstitialAdImpression"));
  ads->SubscribeInterstitialAdClicked(Noting<S, S>(h, "InterstitialAdClicked"));
  ads->SubscribeInterstitialAdDismissed(Noting<S, S>(h, "InterstitialAdDismissed"));
  ads->SubscribeInterstitialAdRequested(Noting<S, S, S>(h, "InterstitialAdRequested"));
  ads->SubscribeInterstitialAdLoaded(Noting<S, S>(h, "InterstitialAdLoaded"));
  ads->SubscribeInterstitialAdFailed(Noting<S, S, S>(h, "InterstitialAdFailed"));
  ads->SubscribeInterstitialAdExpired(Noting<S, S>(h, "InterstitialAdExpired"));
  ads->SubscribeInterstitialAdFinished(Noting<S, S>(h, "InterstitialAdFinished"));
  // The noted name contains an "Ad" that the subscription's name lacks, so tests have to filter on
  // the text given here.
  ads->SubscribeBannerImpression(Noting<S, S, double, S, int>(h, "BannerAdImpression"));
  ads->SubscribeBannerAdClicked(Noting<bool, S>(h, "BannerAdClicked"));
  ads->SubscribeBannerAdRequested(Noting<S, S>(h, "BannerAdRequested"));
  ads->SubscribeBannerAdLoaded(Noting<S>(h, "BannerAdLoaded"));
  ads->SubscribeBannerAdFailed(Noting<S, S>(h, "BannerAdFailed"));
  ads->SubscribeBannerVisibilityChanged(Noting<bool>(h, "BannerVisibilityChanged"));
}

}  // namespace ads_test
