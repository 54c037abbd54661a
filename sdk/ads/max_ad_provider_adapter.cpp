/*
 * Loads, shows and reports interstitial, rewarded and banner ads through the mediation SDK.
 * Initialize copies the ad unit ids and waits for the provider step; when that reports, the SDK
 * callbacks are subscribed and the first interstitial and rewarded loads requested, while a banner
 * is first requested by ShowBannerAd. From then on the callbacks drive the cycle: a failed load is
 * retried after a back-off and a closed ad leads to the next load. Results go to the ad manager
 * and to the stored advertisement record, which feeds the keywords of later requests. Waits run on
 * the hub and hold the adapter weakly.
 */
#include "sdk/ads/max_ad_provider_adapter.h"

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/ads/ad_settings.h"
#include "sdk/core/initialization_steps.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/platform/framework_bridge.h"

namespace plix::ads {
namespace {

using core::InterstitialAdContext;
using data::AdvertisementData;
using engine::invariant::ToString;
using standin::ads::AdMediationSdk;
using AdType = AdvertisementData::AdType;
using RequestStatus = platform::BackendClient::RequestStatus;

// Looked up anew at each use, because the hub may not exist. Without an ad manager the callers
// skip their notifications and still carry on with loading and showing.
std::shared_ptr<core::IAdManager> Ads() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->AdManager() : nullptr;
}

std::shared_ptr<core::IABTestingManager> ABTesting() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

// A missing hub or global configuration counts as off, which makes LoadDelay return 0 and
// HasSeenTooManyAds return false.
bool ABTestingEnabled() {
  auto* hub = core::PlixGameManager::Instance();
  return hub && hub->PlixGlobalConfig() && hub->PlixGlobalConfig()->abTestingEnabled;
}

// The stored advertisement record, or none without a data module.
AdvertisementData* AdData() {
  auto* hub = core::PlixGameManager::Instance();
  auto dataModule = hub ? hub->DataManager() : nullptr;
  auto holder = dataModule ? dataModule->GetAdData() : nullptr;
  // The pointer is borrowed from the holder, so callers fetch it again in each call instead of
  // keeping it.
  return holder && holder->Data() ? holder->Data().get() : nullptr;
}

std::string Bool(bool value) { return std::string(ToString(value)); }

// The type's count after one more failed load (1 again after 5) and the wait before the next try:
// 2 to the power of that count, in seconds.
int NextBackOff(int& failCount) {
  // Starting from 0, failures in a row wait 2, 4, 8, 16 and 32 seconds and then 2 again. The count
  // is stepped before the shift, so the shortest wait is 2 seconds, not 1.
  failCount = failCount + 1 > 5 ? 1 : failCount + 1;
  return 1 << failCount;
}

void LogCallback(std::string_view label, const std::string& adUnitId, const standin::ads::AdInfo& ad) {
  engine::Log::Info(
      fmt::format("[MAX AD PROVIDER] {} adUnitID: "
                  "{}:placement:{}:revenue:{}:creativeIdentifier{}:networkname:{}:networkPlacement:{}"
                  ":adunitIdentifier:{}",
                  label, adUnitId, ad.Placement, ToString(ad.Revenue), ad.CreativeIdentifier, ad.NetworkName,
                  ad.NetworkPlacement, ad.AdUnitIdentifier));
}

void LogError(std::string_view label, const std::string& adUnitId, const standin::ads::ErrorInfo& error) {
  engine::Log::Info(fmt::format("[Max AD PROVIDER] {} adUnitID: {}, Message: {}:AdLoadFailureInfo:{}", label, adUnitId,
                                error.Message, error.AdLoadFailureInfo));
}

// Runs `routine` on the hub; none without a hub.
std::optional<engine::Coroutine> StartOnHub(engine::Routine routine) {
  auto* hub = core::PlixGameManager::Instance();
  // The routine is dropped here, so a delayed request that gets no hub is not made later either.
  if (!hub) {
    engine::Log::Error("[MAX AD PROVIDER] There is no PlixGameManager to run the adapter's waits on.");
    return std::nullopt;
  }
  return hub->StartCoroutine(std::move(routine));
}

}  // namespace

// Removes what was registered under `this`. The handlers hold weak references and would do nothing
// by now, but the events can outlive the adapter and would keep entries keyed by a dead pointer.
MAXAdProviderAdapter::~MAXAdProviderAdapter() {
  if (_providerInitStep) _providerInitStep->Initialized().UnsubscribeAll(this);
  platform::BackendClient::ConsentApplicabilityReceivedEvent().UnsubscribeAll(this);
  UnsubscribeSdkCallbacks();
}

// The adapter must already be owned by a shared_ptr: the subscription at the end captures
// weak_from_this, and with an empty weak pointer the provider's report would be ignored and
// nothing loaded.
void MAXAdProviderAdapter::Initialize(std::shared_ptr<AdSettings> settings) {
  // Gives the first "after N seconds" log lines a starting point, namely this call.
  _lastRewardedRequest = engine::Clock::UtcNow();
  _lastInterstitialRequest = _lastRewardedRequest;
  _consentApplicability = core::ConsentApplicability::Unknown;
  if (!settings) {
    engine::Log::Error("[MAX AD PROVIDER] The adapter has no ad settings, so no ad is loaded.");
    return;
  }
  bannerAdUnitId = settings->GetBannerAdID();
  rewardedAdUnitId = settings->GetRewardedAdID();
  interstitialAdUnitId = settings->GetInterstitialAdID();
  // A missing id is reported but does not stop the set-up; the request methods return early for a
  // type whose id is empty.
  for (auto [id, kind] : {std::pair{&interstitialAdUnitId, "interstitial"}, std::pair{&rewardedAdUnitId, "rewarded"},
                          std::pair{&bannerAdUnitId, "banner"}}) {
    if (id->empty()) {
      engine::Log::Error(
          fmt::format("[MAX AD PROVIDER] The ad settings give no {0} ad unit id, so no {0} ad is loaded.", kind));
    }
  }
  // The cast gives null both for a missing step and for one of another kind, and either case ends
  // in the error below.
  auto step = std::dynamic_pointer_cast<core::AdManagerInitializationStep>(settings->ModuleInitializationStep());
  _providerInitStep = step ? step->ProviderInitStep() : nullptr;
  if (!_providerInitStep) {
    engine::Log::Error("[MAX AD PROVIDER] The ad module's step names no ad mediation SDK step, so no ad is loaded.");
    return;
  }
  _providerInitStep->Initialized().Subscribe(this, "OnProviderInitialized", [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->OnProviderInitialized();
  });
}

// Runs when the provider step reports. It removes its own subscription first, so that a second
// report cannot start another round of set-up and loads.
void MAXAdProviderAdapter::OnProviderInitialized() {
  _providerInitStep->Initialized().Unsubscribe(this, "OnProviderInitialized");
  // Has to come before the first loads, or their results could arrive with nobody listening.
  SubscribeSdkCallbacks();
  RequestConsentApplicability();
  platform::FrameworkBridge::ToggleChartboostMute(true);
  RequestFirstInterstitialDelayed();
  RequestFirstRewardedDelayed();
  engine::Log::Info("[Max AD PROVIDER] SDK Initialized");
  initialized = true;
}

// ---------------------------------------------------------------------------------------------
// Consent applicability

void MAXAdProviderAdapter::RequestConsentApplicability() {
  // Subscribed before the request goes out, so that a quick answer is not missed. The weak
  // reference matters here because the answer may come after the adapter is gone.
  platform::BackendClient::ConsentApplicabilityReceivedEvent().Subscribe(
      this, "OnConsentApplicabilityReceivedEvent", [weak = weak_from_this()](RequestStatus status, bool response) {
        if (auto self = weak.lock()) self->OnConsentApplicabilityReceivedEvent(status, response);
      });
  platform::BackendClient::RequestConsentApplicability();
}

// Runs on the backend client's worker thread: it only logs and stores the answer.
void MAXAdProviderAdapter::OnConsentApplicabilityReceivedEvent(RequestStatus status, bool response) {
  // One answer is enough; later ones are no longer taken by this adapter.
  platform::BackendClient::ConsentApplicabilityReceivedEvent().Unsubscribe(this, "OnConsentApplicabilityReceivedEvent");
  engine::Log::Info("Consent applicability request resulted with status:" + engine::EnumName(status));
  // Any other status leaves the value at Unknown, as Initialize set it.
  if (status != RequestStatus::SuccessCompleted) return;
  _consentApplicability = response ? core::ConsentApplicability::True : core::ConsentApplicability::False;
}

// ---------------------------------------------------------------------------------------------
// Load pacing

int MAXAdProviderAdapter::LoadDelay(const char* key, bool rewarded) {
  // The remote wait before a load, in seconds. With A/B testing off or its module missing it is 0,
  // on which the request methods load at once instead of starting a wait.
  if (!ABTestingEnabled()) return 0;
  auto abTesting = ABTesting();
  int delay = abTesting ? abTesting->GetInt(key) : 0;
  engine::Log::Info((rewarded ? "[MAX AD PROVIDER] delaying loading of the rewarded for "
                              : "[Max AD PROVIDER] delaying loading of the interstitial for ") +
                    ToString(delay) + " seconds..");
  return delay;
}

// The first load and the following ones differ only in the remote key that sets their wait.
// Retries after a failed load do not pass through these four methods; they use the back-off
// instead.
void MAXAdProviderAdapter::RequestFirstInterstitialDelayed() {
  RequestInterstitialAd(LoadDelay("secondsBeforeLoadingFirstInterstitial", false));
}
void MAXAdProviderAdapter::RequestNextInterstitialDelayed() {
  RequestInterstitialAd(LoadDelay("secondsBeforeLoadingNextInterstitial", false));
}
void MAXAdProviderAdapter::RequestFirstRewardedDelayed() {
  RequestRewardedAd(LoadDelay("secondsBeforeLoadingFirstRewarded", true));
}
void MAXAdProviderAdapter::RequestNextRewardedDelayed() {
  RequestRewardedAd(LoadDelay("secondsBeforeLoadingNextRewarded", true));
}

// Starts an interstitial load, now or after `coolOff` seconds. A ready ad or a running load turns
// the request away. A wait does not set the loading flag, so another request can be accepted
// meanwhile; the same check runs again when the wait ends and drops the later one if an ad is
// ready or loading by then.
void MAXAdProviderAdapter::RequestInterstitialAd(int coolOff) {
  if (interstitialAdUnitId.empty()) return;
  bool ready = InterstitialAdReadyToShow();
  engine::Log::Info(
      fmt::format("[Max AD PROVIDER] Request Interstitial Start. cooloff:{}, int ready: {}, int loading: {}", coolOff,
                  Bool(ready), Bool(interstitialAdLoading)));
  if (ready || interstitialAdLoading) {
    engine::Log::Info("[Max AD PROVIDER] Interstitial Ad loaded or currently loading");
    return;
  }
  // Nothing is announced or marked as loading yet; that happens when the wait calls back in with
  // 0.
  if (coolOff != 0) {
    engine::Log::Info("[Max AD PROVIDER] Interstitial Cool Off, will delay.");
    StartOnHub(WaitForInterstitial(weak_from_this(), coolOff));
    return;
  }
  auto now = engine::Clock::UtcNow();
  engine::Log::Info(fmt::format("[Max AD PROVIDER] Requesting Interstitial Ad after {} seconds delaying",
                                ToString(std::chrono::duration<double>(now - _lastInterstitialRequest).count())));
  _lastInterstitialRequest = now;
  // Announced before the load starts, so that listeners hear of the request before its result. The
  // keywords go to the listeners; the SDK call itself receives just the ad unit id.
  if (auto ads = Ads())
    ads->CallbackInterstitialAdRequested(InterstitialContextName(), interstitialAdUnitId,
                                         Keywords(AdType::InterstitialAd));
  AdMediationSdk::Get()->LoadInterstitial(interstitialAdUnitId);
  engine::Log::Info("[Max AD PROVIDER] Max Interstitial Requested");
  interstitialAdLoading = true;
}

// The rewarded counterpart of RequestInterstitialAd, with the same rule: a ready ad or a running
// load wins over a new request, both now and after a wait.
void MAXAdProviderAdapter::RequestRewardedAd(int coolOff) {
  if (rewardedAdUnitId.empty()) return;
  if (RewardedAdReadyToShow() || rewardedAdLoading) {
    engine::Log::Info("[MAX AD PROVIDER] Rewarded Ad loaded or currently loading");
    return;
  }
  if (coolOff != 0) {
    StartOnHub(WaitForRewardedAd(weak_from_this(), coolOff));
    return;
  }
  auto now = engine::Clock::UtcNow();
  engine::Log::Info(fmt::format("[Max AD PROVIDER] RequestRewardedAd after {} seconds delaying",
                                ToString(std::chrono::duration<double>(now - _lastRewardedRequest).count())));
  _lastRewardedRequest = now;
  if (auto ads = Ads()) ads->CallbackRewardedAdRequested(rewardedAdUnitId, Keywords(AdType::RewardedAd));
  AdMediationSdk::Get()->LoadRewardedAd(rewardedAdUnitId);
  rewardedAdLoading = true;
}

// The arguments are taken by value so that they live in the coroutine's frame across the wait. The
// weak pointer keeps the wait from prolonging the adapter's life.
engine::Routine MAXAdProviderAdapter::WaitForInterstitial(std::weak_ptr<MAXAdProviderAdapter> self, int seconds) {
  engine::Log::Info("[Max AD PROVIDER] Delaying Interstitial Ad request for " + ToString(seconds) + " seconds");
  co_await engine::WaitForSecondsRealtime{static_cast<float>(seconds)};
  // Passing 0 skips the cool-off branch, which would otherwise start the same wait over and over.
  if (auto adapter = self.lock()) adapter->RequestInterstitialAd(0);
}

engine::Routine MAXAdProviderAdapter::WaitForRewardedAd(std::weak_ptr<MAXAdProviderAdapter> self, int seconds) {
  engine::Log::Info("[Max AD PROVIDER] Delaying Rewarded Ad request for " + ToString(seconds) + " seconds");
  co_await engine::WaitForSecondsRealtime{static_cast<float>(seconds)};
  // As with the interstitial, readiness and the loading flag are checked afresh at this point.
  if (auto adapter = self.lock()) adapter->RequestRewardedAd(0);
}

// ---------------------------------------------------------------------------------------------
// Keywords

std::string MAXAdProviderAdapter::Keywords(AdType type) const {
  // Replaces a missing record, so that the lines below need no null checks.
  static const AdvertisementData empty(-1, -1, -1);
  const AdvertisementData& record = AdData() ? *AdData() : empty;
  auto t = std::string(type == AdType::RewardedAd       ? "rewarded"
                       : type == AdType::InterstitialAd ? "interstitial"
                                                        : "banner");
  std::string text;
  // Joins the pairs as key:value with commas between them and none at the end. A rewarded request
  // with neither a stored priority nor a stored network starts with
  // "start_priority_rewarded:default,last_network_rewarded:default".
  auto AddKeyword = [&text](const std::string& key, const std::string& value) {
    if (!text.empty()) text += ",";
    text += key + ":" + value;
  };
  // A value that is not stored is written as "default" rather than left out, so the list has the
  // same keys in the same order at every request.
  AddKeyword("start_priority_" + t, record.HasPriority(type) ? ToString(record.GetPriorty(type)) : "default");
  AddKeyword("last_network_" + t, record.HasLastNetwork(type) ? record.GetLastNetwork(type) : "default");
  AddKeyword("approx_last_price_" + t,
             record.HasLastApproxPrice(type) ? ToString(record.GetLastApproxPrice(type)) : "default");
  AddKeyword("app_version", engine::Application::version());
  AddKeyword("sdk_version", std::string(core::PlixSDKInitializationStep::PlixSDKVersion));
  AddKeyword("seen_too_many_ads_" + t, Bool(HasSeenTooManyAds(type)));
  AddKeyword("last_request_status_" + t, Bool(record.GetLastAdRequestStatus(type)));
  // The value belongs to the ad type, although this key carries no type suffix.
  AddKeyword("ctr",
             record.HasCTR(type) ? core::PlixExtensions::ToInvariantFixedPointString(record.GetCTR(type)) : "default");
  auto* hub = core::PlixGameManager::Instance();
  // Tells only whether the identifier was received, not the identifier itself; without a hub it
  // counts as not received.
  AddKeyword("idfa", Bool(hub && hub->IdfaReceived()));
  return text;
}

// True when the type's stored impressions exceed its remote limit: with a limit of 10, 10
// impressions give false and 11 give true. The HasInt test keeps a type without a configured limit
// from being measured against whatever GetInt returns for an unknown key.
bool MAXAdProviderAdapter::HasSeenTooManyAds(AdType type) const {
  if (!ABTestingEnabled()) return false;
  auto abTesting = ABTesting();
  auto* record = AdData();
  auto key = "tooManyAdCount" + engine::EnumName(type);
  return abTesting && record && abTesting->HasInt(key) && abTesting->GetInt(key) < record->GetAdImpressionCount(type);
}

// The SDK's callbacks bring no context, so events are reported under that of the latest show call.
// An ad that is loading therefore goes by the context of the show before it.
std::string MAXAdProviderAdapter::InterstitialContextName() const {
  return engine::EnumName(_lastShownInterstitialContext);
}

// ---------------------------------------------------------------------------------------------
// Showing

bool MAXAdProviderAdapter::InterstitialAdReadyToShow() {
  if (interstitialAdUnitId.empty()) return false;
  // An exception from the SDK counts as not ready, which keeps callers free of error handling; a
  // load request then goes ahead unless one is running.
  try {
    return AdMediationSdk::Get()->IsInterstitialReady(interstitialAdUnitId);
  } catch (const std::exception&) {
    return false;
  }
}

// Serves both sides: it stops a needless load in RequestRewardedAd and a show without an ad in
// ShowRewardedAd.
bool MAXAdProviderAdapter::RewardedAdReadyToShow() {
  if (rewardedAdUnitId.empty()) return false;
  try {
    return AdMediationSdk::Get()->IsRewardedAdReady(rewardedAdUnitId);
  } catch (const std::exception&) {
    return false;
  }
}

// Makes no readiness check of its own; a show that fails comes back through
// OnInterstitialShowFailedEvent.
void MAXAdProviderAdapter::ShowInterstitialAd(InterstitialAdContext context) {
  // Stored before the SDK call, because the callbacks of this show read it to name their context
  // and to recognise an interstitial shown instead of a rewarded ad.
  _lastShownInterstitialContext = context;
  engine::Log::Info("[Max AD PROVIDER] OnInterstitialVideoReadyShow adUnitID: " + interstitialAdUnitId);
  AdMediationSdk::Get()->ShowInterstitial(interstitialAdUnitId);
}

// Without a ready ad this ends in a log line and no event, so the caller has to ask for readiness
// first if it needs to know.
void MAXAdProviderAdapter::ShowRewardedAd(const std::string& context) {
  engine::Log::Info("[Max AD PROVIDER] ShowRewardedAd");
  if (!RewardedAdReadyToShow()) {
    rewardedAdContext.clear();
    engine::Log::Info("[Max AD PROVIDER] Rewarded Ad is not ready");
    return;
  }
  engine::Log::Info("[Max AD PROVIDER] OnRewardedVideoReadyShow adUnitID: " + rewardedAdUnitId);
  // The context is kept twice. This copy names the click, reward and close events and is cleared
  // by an attempt that finds no ad; the one set below is read for impressions and survives such an
  // attempt.
  rewardedAdContext = context;
  if (auto ads = Ads()) ads->CallbackRewardedAdTriggered(context, rewardedAdUnitId);
  _lastShownRewardedContext = context;
  AdMediationSdk::Get()->ShowRewardedAd(rewardedAdUnitId);
}

// ---------------------------------------------------------------------------------------------
// Banner

void MAXAdProviderAdapter::ShowBannerAd(core::BannerPosition position, int, int) {
  // Records the wish first, so that a banner still loading is shown as soon as OnBannerAdLoaded
  // runs. The requested width and height are not used.
  _showBannerAfterLoad = true;
  // Any position other than TopCenter is treated as BottomCenter.
  _bannerPosition = position == core::BannerPosition::TopCenter ? standin::ads::BannerPosition::TopCenter
                                                                : standin::ads::BannerPosition::BottomCenter;
  // A banner that has already loaded appears at once, and the request below still follows unless
  // one is under way.
  if (_bannerLoaded) {
    AdMediationSdk::Get()->ShowBanner(bannerAdUnitId);
    bannerVisibilityChanged_.Invoke(true);
  }
  // Both tests are needed: the handle covers the wait, and the pending flag covers the SDK's load,
  // during which HideBannerAd may already have dropped the handle.
  if (!_bannerRoutine && !_bannerRequestPending) StartBannerRoutine(0);
}

void MAXAdProviderAdapter::HideBannerAd() {
  // A load the SDK has already begun is not cancelled here; clearing the wish makes
  // OnBannerAdLoaded leave that banner hidden.
  _showBannerAfterLoad = false;
  StopBannerRoutine(/*dropHandle=*/true);
  AdMediationSdk::Get()->HideBanner(bannerAdUnitId);
  bannerVisibilityChanged_.Invoke(false);
}

void MAXAdProviderAdapter::StartBannerRoutine(int delay) {
  if (bannerAdUnitId.empty()) return;
  // Replaces the handle, so a routine that is still waiting has to be stopped before this call.
  // The position is fixed now, and a change made during the wait does not affect this request.
  // Without a hub the handle stays empty and a later ShowBannerAd can try again.
  _bannerRoutine = StartOnHub(WaitAndRequestBanner(weak_from_this(), _bannerPosition, delay));
}

// Stops the wait if there is one. When the handle is kept, ShowBannerAd still takes a routine to
// be present and starts no new one until a load, a failure or a hide drops it.
void MAXAdProviderAdapter::StopBannerRoutine(bool dropHandle) {
  if (!_bannerRoutine) return;
  if (auto* hub = core::PlixGameManager::Instance()) hub->StopCoroutine(*_bannerRoutine);
  if (dropHandle) _bannerRoutine.reset();
}

engine::Routine MAXAdProviderAdapter::WaitAndRequestBanner(std::weak_ptr<MAXAdProviderAdapter> self,
                                                           standin::ads::BannerPosition position, int delay) {
  co_await engine::WaitForSecondsRealtime{static_cast<float>(delay)};
  // Locked only after the wait, so an adapter destroyed meanwhile ends the routine without a
  // request.
  auto adapter = self.lock();
  if (!adapter) co_return;
  if (auto ads = Ads()) ads->CallbackBannerAdRequested(adapter->bannerAdUnitId, adapter->Keywords(AdType::BannerAd));
  auto sdk = AdMediationSdk::Get();
  sdk->CreateBanner(adapter->bannerAdUnitId, position);
  sdk->SetBannerBackgroundColor(adapter->bannerAdUnitId, engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
  engine::Log::Info(
      fmt::format("[MAX AD PROVIDER] - Requesting Banner and Refreshing the ad. AdPosition: {}, delay: {} seconds",
                  engine::EnumName(position), delay));
  // Stays set after the routine has ended, until the SDK reports the banner as loaded or failed.
  adapter->_bannerRequestPending = true;
}

// ---------------------------------------------------------------------------------------------
// Ad SDK callbacks

void MAXAdProviderAdapter::SubscribeSdkCallbacks() {
  // The flag keeps a second call from registering the handlers again and tells
  // UnsubscribeSdkCallbacks whether there is anything to remove.
  if (sdkCallbacksSubscribed_) return;
  sdkCallbacksSubscribed_ = true;
  auto& c = AdMediationSdk::Get()->Callbacks();
  auto weak = weak_from_this();
  // Each handler reaches the adapter only while it lives.
  auto on = [this, weak](auto& event, const char* key, auto handler) {
    // Registered with `this` as the owner, which is what lets UnsubscribeAll(this) find all of
    // these later. The variadic lambda lets handlers with different argument lists share one
    // wrapper.
    event.Subscribe(this, key, [weak, handler](const auto&... args) {
      if (auto self = weak.lock()) ((*self).*handler)(args...);
    });
  };
  on(c.RewardedLoaded, "OnRewardedVideoLoadedEvent", &MAXAdProviderAdapter::OnRewardedVideoLoadedEvent);
  on(c.RewardedLoadFailed, "OnRewardedVideoLoadFailedEvent", &MAXAdProviderAdapter::OnRewardedVideoLoadFailedEvent);
  on(c.RewardedDisplayFailed, "OnRewardedVideoShowFailedEvent", &MAXAdProviderAdapter::OnRewardedVideoShowFailedEvent);
  on(c.RewardedClicked, "OnRewardedVideoClickedEvent", &MAXAdProviderAdapter::OnRewardedVideoClickedEvent);
  on(c.RewardedRewardReceived, "OnRewardedVideoReceivedRewardEvent",
     &MAXAdProviderAdapter::OnRewardedVideoReceivedRewardEvent);
  on(c.RewardedHidden, "OnRewardedVideoClosedEvent", &MAXAdProviderAdapter::OnRewardedVideoClosedEvent);
  // The rewarded, interstitial and banner revenue events share one handler, which works out the ad
  // type from the ad unit id.
  on(c.RewardedRevenuePaid, "OnImpressionTrackedEvent", &MAXAdProviderAdapter::OnImpressionTrackedEvent);
  on(c.InterstitialLoaded, "OnInterstitialLoadedEvent", &MAXAdProviderAdapter::OnInterstitialLoadedEvent);
  on(c.InterstitialLoadFailed, "OnInterstitialFailedEvent", &MAXAdProviderAdapter::OnInterstitialFailedEvent);
  on(c.InterstitialDisplayed, "OnInterstitialShownEvent", &MAXAdProviderAdapter::OnInterstitialShownEvent);
  on(c.InterstitialDisplayFailed, "OnInterstitialShowFailedEvent",
     &MAXAdProviderAdapter::OnInterstitialShowFailedEvent);
  on(c.InterstitialClicked, "OnInterstitialClickedEvent", &MAXAdProviderAdapter::OnInterstitialClickedEvent);
  on(c.InterstitialHidden, "OnInterstitialDismissedEvent", &MAXAdProviderAdapter::OnInterstitialDismissedEvent);
  on(c.InterstitialRevenuePaid, "OnImpressionTrackedEvent", &MAXAdProviderAdapter::OnImpressionTrackedEvent);
  on(c.BannerLoaded, "OnBannerAdLoaded", &MAXAdProviderAdapter::OnBannerAdLoaded);
  on(c.BannerLoadFailed, "OnBannerAdFailed", &MAXAdProviderAdapter::OnBannerAdFailed);
  on(c.BannerClicked, "OnBannerAdClicked", &MAXAdProviderAdapter::OnBannerAdClicked);
  on(c.BannerRevenuePaid, "OnImpressionTrackedEvent", &MAXAdProviderAdapter::OnImpressionTrackedEvent);
}

void MAXAdProviderAdapter::UnsubscribeSdkCallbacks() {
  // An adapter whose provider never reported has no subscriptions, so its destructor does not
  // touch the SDK.
  if (!sdkCallbacksSubscribed_) return;
  sdkCallbacksSubscribed_ = false;
  AdMediationSdk::Get()->Callbacks().UnsubscribeAll(this);
}

// Ends the load and resets the back-off, so the next failure waits 2 seconds again. The stored
// status goes into the keywords of the next request.
void MAXAdProviderAdapter::OnRewardedVideoLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnRewardedVideoLoaded", adUnitId, adInfo);
  rewardedAdLoading = false;
  rewardedRequestFailCount = 0;
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::RewardedAd, true);
  if (auto ads = Ads()) ads->CallbackRewardedAdLoaded(adUnitId);
}

void MAXAdProviderAdapter::OnRewardedVideoLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& error) {
  LogError("OnRewardedVideoLoadFailed", adUnitId, error);
  // Has to be cleared before the retry below, which would otherwise be turned away as already
  // loading.
  rewardedAdLoading = false;
  auto delay = NextBackOff(rewardedRequestFailCount);
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::RewardedAd, false);
  if (auto ads = Ads()) ads->CallbackRewardedAdFailed(adUnitId, error.Message);
  // The back-off alone sets this wait; the remote load delays are not added.
  RequestRewardedAd(delay);
}

// A failed show is reported to listeners like a failed load, but it leaves the back-off count
// alone and asks for a new ad at once.
void MAXAdProviderAdapter::OnRewardedVideoShowFailedEvent(const std::string& adUnitId, const ErrorInfo& error,
                                                          const AdInfo&) {
  LogError("OnRewardedVideoShowFailedEvent", adUnitId, error);
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::RewardedAd, false);
  if (auto ads = Ads()) ads->CallbackRewardedAdFailed(adUnitId, error.Message);
  RequestRewardedAd(0);
}

void MAXAdProviderAdapter::OnRewardedVideoClickedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnRewardedVideoClickedEvent", adUnitId, adInfo);
  if (auto ads = Ads()) ads->CallbackRewardedAdClicked(rewardedAdContext, adUnitId);
}

// The amount and label are only logged. Listeners get the context given to ShowRewardedAd and the
// ad unit id, and decide from those what to grant.
void MAXAdProviderAdapter::OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId,
                                                              const standin::ads::Reward& reward,
                                                              const AdInfo& adInfo) {
  LogCallback("OnRewardedVideoReceivedRewardEvent", adUnitId, adInfo);
  engine::Log::Info(fmt::format("[MAX AD PROVIDER] reward_amount:{}:reward_label:{}:reward_isvalid:{}", reward.Amount,
                                reward.Label, Bool(reward.IsValid)));
  if (auto ads = Ads()) ads->CallbackRewardedAdRewarded(rewardedAdContext, adUnitId);
}

void MAXAdProviderAdapter::OnRewardedVideoClosedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnRewardedVideoClosedEvent", adUnitId, adInfo);
  if (auto ads = Ads()) {
    // Dismissed goes out before Finished, so a listener to the latter can take the ad as over. The
    // reward is a separate event and is not implied by either.
    ads->CallbackRewardedAdDismissed(rewardedAdContext, adUnitId);
    ads->CallbackRewardedAdFinished(rewardedAdContext, adUnitId);
  }
  RequestNextRewardedDelayed();
}

// Resets the back-off and records the success for the next keywords. The context reported is that
// of the previous show, as this ad has not been shown yet.
void MAXAdProviderAdapter::OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnInterstitialLoadedEvent", adUnitId, adInfo);
  interstitialRequestFailCount = 0;
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::InterstitialAd, true);
  if (auto ads = Ads()) ads->CallbackInterstitialAdLoaded(InterstitialContextName(), adUnitId);
  // Cleared after the listeners have run, so a request made from one of them is still turned away.
  interstitialAdLoading = false;
}

void MAXAdProviderAdapter::OnInterstitialFailedEvent(const std::string& adUnitId, const ErrorInfo& error) {
  LogError("OnInterstitialFailedEvent", adUnitId, error);
  // Cleared early for the same reason as with rewarded ads: the retry at the end checks this flag,
  // even when it is only going to wait.
  interstitialAdLoading = false;
  auto delay = NextBackOff(interstitialRequestFailCount);
  engine::Log::Info("[Max AD PROVIDER] - interstitial ad request in " + ToString(delay) + " seconds");
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::InterstitialAd, false);
  if (auto ads = Ads()) {
    ads->CallbackInterstitialAdFailed(InterstitialContextName(), adUnitId, error.Message);
    // A failed load also sends Finished, after Failed, so the end of an interstitial is reported
    // on this path too.
    ads->CallbackInterstitialAdFinished(InterstitialContextName(), adUnitId);
  }
  RequestInterstitialAd(delay);
}

// Only logged. The impression is counted when the SDK reports its revenue, in
// OnImpressionTrackedEvent.
void MAXAdProviderAdapter::OnInterstitialShownEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnInterstitialShownEvent", adUnitId, adInfo);
}

// An interstitial that cannot be shown ends like one that could not load, so that whoever waits for its
// end hears it, and the next one is loaded at once.
void MAXAdProviderAdapter::OnInterstitialShowFailedEvent(const std::string& adUnitId, const ErrorInfo& error,
                                                         const AdInfo&) {
  LogError("OnInterstitialShowFailedEvent", adUnitId, error);
  auto context = InterstitialContextName();
  if (auto ads = Ads()) {
    ads->CallbackInterstitialAdFailed(context, adUnitId, error.Message);
    ads->CallbackInterstitialAdFinished(context, adUnitId);
    // The caller had asked for a rewarded ad and waits for a rewarded event, so the failure is
    // repeated there, with the interstitial's ad unit id.
    if (_lastShownInterstitialContext == InterstitialAdContext::InsteadOfRewarded) {
      ads->CallbackRewardedAdFailed(adUnitId, error.Message);
    }
  }
  RequestInterstitialAd(0);
}

void MAXAdProviderAdapter::OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnInterstitialClickedEvent", adUnitId, adInfo);
  if (auto ads = Ads()) ads->CallbackInterstitialAdClicked(InterstitialContextName(), adUnitId);
}

// Closes the show for listeners, grants the reward where the interstitial was shown instead of a
// rewarded ad, and then requests the next one after the remote wait.
void MAXAdProviderAdapter::OnInterstitialDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnInterstitialDismissedEvent", adUnitId, adInfo);
  auto context = InterstitialContextName();
  if (auto ads = Ads()) {
    ads->CallbackInterstitialAdDismissed(context, adUnitId);
    ads->CallbackInterstitialAdFinished(context, adUnitId);
    // Closing the interstitial is what earns the reward here, since no rewarded ad ran that could
    // report one. The event carries the interstitial's context name, not the one the player's
    // rewarded request had.
    if (_lastShownInterstitialContext == InterstitialAdContext::InsteadOfRewarded) {
      ads->CallbackRewardedAdRewarded(context, interstitialAdUnitId);
    }
  }
  RequestNextInterstitialDelayed();
}

// Ends the request: the back-off starts over, the pending flag falls and the routine's handle is
// dropped, so a later ShowBannerAd can ask for a fresh banner.
void MAXAdProviderAdapter::OnBannerAdLoaded(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnBannerAdLoaded", adUnitId, adInfo);
  bannerRequestFailCount = 0;
  _bannerLoaded = true;
  _bannerRequestPending = false;
  // HideBannerAd may have been called while the banner was loading. It then stays hidden, and the
  // event below reports false.
  if (_showBannerAfterLoad) AdMediationSdk::Get()->ShowBanner(bannerAdUnitId);
  bannerVisibilityChanged_.Invoke(_showBannerAfterLoad);
  StopBannerRoutine(/*dropHandle=*/true);
  engine::Log::Info("[Max AD PROVIDER] Banner routine stopped and null");
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::BannerAd, true);
  if (auto ads = Ads()) ads->CallbackBannerAdLoaded(adUnitId);
}

// Reports the banner as not visible and tries again after the back-off. The retry does not depend
// on the banner being wanted at the moment; if it loads while hidden, OnBannerAdLoaded keeps it
// hidden.
void MAXAdProviderAdapter::OnBannerAdFailed(const std::string& adUnitId, const ErrorInfo& error) {
  LogError("OnBannerAdFailed", adUnitId, error);
  _bannerRequestPending = false;
  auto delay = NextBackOff(bannerRequestFailCount);
  // Done before StartBannerRoutine, which overwrites the handle and would leave the old routine
  // running without a way to stop it.
  StopBannerRoutine(/*dropHandle=*/true);
  bannerVisibilityChanged_.Invoke(false);
  if (auto* record = AdData()) record->SetLastAdRequestStatus(AdType::BannerAd, false);
  if (auto ads = Ads()) ads->CallbackBannerAdFailed(adUnitId, error.Message);
  StartBannerRoutine(delay);
}

void MAXAdProviderAdapter::OnBannerAdClicked(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnBannerAdClicked", adUnitId, adInfo);
  if (auto ads = Ads()) ads->CallbackBannerAdClicked(true, adUnitId);
  // Ends a pending wait but keeps its handle; without a routine this does nothing.
  StopBannerRoutine(/*dropHandle=*/false);
}

// Handles paid impressions of all three types. A known ad unit updates the stored record and
// raises the event of its type; the general impression event goes out in either case, with the
// format left at Banner for an id that matches none.
void MAXAdProviderAdapter::OnImpressionTrackedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  LogCallback("OnImpressionTrackedEvent", adUnitId, adInfo);
  auto network = adInfo.NetworkName.empty() ? std::string("undefined") : adInfo.NetworkName;
  auto revenue = adInfo.Revenue;
  std::optional<AdType> type;
  auto format = core::AdFormat::Banner;
  // The empty test matters when an id is not configured: an empty id from the SDK would otherwise
  // equal the empty interstitial id and be counted as an interstitial.
  if (!adUnitId.empty() && adUnitId == interstitialAdUnitId) {
    type = AdType::InterstitialAd;
    format = core::AdFormat::Interstitial;
  } else if (!adUnitId.empty() && adUnitId == rewardedAdUnitId) {
    type = AdType::RewardedAd;
    format = core::AdFormat::Rewarded;
  } else if (!adUnitId.empty() && adUnitId == bannerAdUnitId) {
    type = AdType::BannerAd;
  }
  auto ads = Ads();
  if (type) {
    // Written before the events go out. Keywords reads the network and price back at the next
    // request, and HasSeenTooManyAds compares the impression count with its limit.
    if (auto* record = AdData()) {
      record->SetPriority(*type, -1);
      record->SetLastNetwork(*type, network);
      record->SetLastApproxPrice(*type, revenue);
      record->IncrementAdImpressionCount(*type);
    }
    if (ads) {
      switch (*type) {
        case AdType::InterstitialAd:
          ads->CallbackInterstitialAdImpression(InterstitialContextName(), network, adInfo.Placement, revenue, adUnitId,
                                                -1);
          break;
        case AdType::RewardedAd:
          // Uses the context that a later attempt without a ready ad does not clear, so an
          // impression reported late still names the show it belongs to.
          ads->CallbackRewardedAdImpression(_lastShownRewardedContext, network, adInfo.Placement, revenue, adUnitId,
                                            -1);
          break;
        case AdType::BannerAd: ads->CallbackBannerAdImpression(network, adInfo.Placement, revenue, adUnitId, -1); break;
      }
    }
  }
  // Outside the type test, so listeners to the general event receive the revenue even when no ad
  // unit matched.
  if (ads) {
    ads->DispatchImpressionDataEvent(
        core::AdImpressionData{network, format, adInfo.AdUnitIdentifier, adInfo.Placement, revenue, "USD", ""});
  }
}

}  // namespace plix::ads
