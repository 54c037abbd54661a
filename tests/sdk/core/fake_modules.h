/*
 * Fake managers for the module interfaces, so that a hub can run in a test without the real
 * modules. FakeModule holds what they share: it keeps the settings it is given, records lifecycle
 * calls in a journal and leaves completion to the test. The fakes derived from it add the calls of
 * one interface each and answer many of them with null, empty, zero or false. Some keep what they
 * were sent or answer from a public field that the test sets. Give several fakes the same journal
 * to check the order of calls across modules.
 */
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sdk/core/module_interfaces.h"

// Managers that do nothing but note, in one shared journal, what the hub asked of them.
namespace plix_test {

using namespace plix::core;

using Journal = std::vector<std::string>;

// Implements the calls that the manager interfaces have in common, so a derived fake writes only
// those of its own interface. Settings must be the type that the interface uses in Initialize and
// GetSettings, or the overrides here match nothing and don't compile.
template <class Interface, class Settings>
class FakeModule : public Interface {
 public:
  // The journal must not be null, since Note writes through it unchecked. The name ends each entry
  // this fake makes.
  FakeModule(std::string name, std::shared_ptr<Journal> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}

  // Nothing in the fake raises this event. To act out a completed module, a test sets
  // initCompleted and invokes initCompletedEvent itself.
  engine::Event<>& InitCompleted() override { return initCompletedEvent; }
  bool IsInitRequested() const override { return initRequested; }
  bool IsInitCompleted() const override { return initCompleted; }
  // Not noted, so the journal can't show whether or when a module was disposed.
  void Dispose() override {}
  // Adds an entry on each call, so a test that runs several frames finds Update repeated in the
  // journal. Only the last delta time is kept.
  void Update(float deltaTime) override {
    lastDeltaTime = deltaTime;
    Note("Update");
  }
  // One call has two different entries: true is noted as Pause, false as Resume.
  void OnApplicationPause(bool pause) override { Note(pause ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  std::shared_ptr<SDKInitializationStep> GetInitializationStep() override { return step; }
  // Records the request but doesn't complete: IsInitRequested turns true while IsInitCompleted
  // stays as the test left it, so a test can look at the hub while a module is still starting.
  void Initialize(std::shared_ptr<Settings> given) override {
    initRequested = true;
    // Kept as given, null included, so GetSettings returns the very object that was passed in.
    settings = std::move(given);
    Note("Initialize");
  }
  std::shared_ptr<Settings> GetSettings() override { return settings; }

  const std::string& name() const { return name_; }

  engine::Event<> initCompletedEvent;
  bool initRequested = false;
  bool initCompleted = false;
  float lastDeltaTime = 0;
  std::shared_ptr<Settings> settings;
  // Null until the test sets one; GetInitializationStep hands it out as it is.
  std::shared_ptr<SDKInitializationStep> step;

 protected:
  // For calls without a plain value to return, such as a reference to an object that the fake
  // doesn't hold. It throws, so a test that gets there stops with an error instead of going on
  // with an invented answer. Being noreturn, it lets its callers leave out the return statement.
  [[noreturn]] static void NotFaked() { throw std::logic_error("not part of this fake"); }
  // An entry is the call, a blank and the name: a fake named Ads notes an update as "Update Ads".
  void Note(const std::string& what) { journal_->push_back(what + " " + name_); }

 private:
  std::string name_;
  // Shared with the other fakes of a test, so entries of different modules stand in the order in
  // which the calls were made.
  std::shared_ptr<Journal> journal_;
};

// Keeps dispatched events in a list, in order, instead of delivering them. Subscriptions are
// dropped, so a handler registered here is never called.
class FakeGameEventManager : public FakeModule<IGameEventManager, IGameEventSettings> {
 public:
  using FakeModule::FakeModule;
  void SubscribeGameEvent(GameEventType, OnGameEventSent) override {}
  void UnsubscribeGameEvent(GameEventType, OnGameEventSent) override {}
  void DispatchGameEvent(GameEventType eventType, EventData eventData) override {
    dispatched.emplace_back(eventType, std::move(eventData));
  }
  plix::events::IntegrationEvents& IntegrationEvents() override { NotFaked(); }

  std::vector<std::pair<GameEventType, EventData>> dispatched;
};

// A state that can't change: GetCurrentState gives Start even after SetCurrentState, and
// subscribers hear nothing.
class FakeGameStateManager : public FakeModule<IGameStateManager, IGameStateSettings> {
 public:
  using FakeModule::FakeModule;
  GameState GetCurrentState() override { return GameState::Start; }
  void SetCurrentState(GameState) override {}
  void SubscribeStateChange(OnStateChanged) override {}
  void UnsubscribeStateChange(OnStateChanged) override {}
};

// Has no stored data: code that asks for an account, the currency or the inventory gets null and
// has to cope with that. The two initialisation flags read false even after their setters were
// called with true.
class FakeDataManager : public FakeModule<IDataManager, IDataSettings> {
 public:
  using FakeModule::FakeModule;
  std::shared_ptr<plix::data::GameData<plix::data::PublicAccountData>> GetPublicAccount() override { return nullptr; }
  std::shared_ptr<plix::data::GameData<plix::data::PrivateAccountData>> GetPrivateAccount() override { return nullptr; }
  std::shared_ptr<plix::data::GameData<plix::data::CurrencyData>> GetCurrency() override { return nullptr; }
  std::shared_ptr<plix::data::GameData<plix::data::InventoryData>> GetInventory() override { return nullptr; }
  std::shared_ptr<plix::data::GameData<plix::data::TrackingData>> GetTracking() override { return nullptr; }
  std::shared_ptr<plix::data::GameData<plix::data::PlayerData>> GetPlayerData() override { return nullptr; }
  std::shared_ptr<plix::data::GameData<plix::data::AdvertisementData>> GetAdData() override { return nullptr; }
  bool IsCurrencyNeedsInitialization() override { return false; }
  void SetCurrencyNeedsInitialization(bool) override {}
  bool IsInventoryNeedsInitialization() override { return false; }
  void SetInventoryNeedsInitialization(bool) override {}
};

// A remote configuration without values: the getters give an empty string, 0 or false, and the Has
// calls say false. A test that needs values derives from it and overrides just the getters
// concerned, as RemoteValues does below.
class FakeABTestingManager : public FakeModule<IABTestingManager, IABTestingSettings> {
 public:
  using FakeModule::FakeModule;
  // Hands out the event itself, so a test can invoke fetched to act out a finished fetch.
  engine::Event<>& RemoteConfigsFetched() override { return fetched; }
  std::string GetString(const std::string&) override { return {}; }
  int GetInt(const std::string&) override { return 0; }
  float GetFloat(const std::string&) override { return 0; }
  bool GetBool(const std::string&) override { return false; }
  std::int64_t GetLong(const std::string&) override { return 0; }
  bool HasString(const std::string&) override { return false; }
  bool HasInt(const std::string&) override { return false; }
  bool HasFloat(const std::string&) override { return false; }
  bool HasBool(const std::string&) override { return false; }
  bool HasLong(const std::string&) override { return false; }
  bool SetMLOverrides(MLConfigKeys) override { return false; }
  // An empty JSON object rather than an empty string, so that a parser accepts it.
  std::string GetRemoteConfigJSON() override { return "{}"; }

  engine::Event<> fetched;
};

// Remote values as the test sets them; complete once the test says so.
class RemoteValues : public FakeABTestingManager {
 public:
  using FakeABTestingManager::FakeABTestingManager;
  // Asks count first, because [] on a map would add a missing key. A missing key gives an empty
  // string, as in the base. The Has calls aren't overridden and say false even for a key set here,
  // and GetFloat and GetLong still give 0.
  std::string GetString(const std::string& key) override { return strings.count(key) ? strings[key] : ""; }
  int GetInt(const std::string& key) override { return ints.count(key) ? ints[key] : 0; }
  bool GetBool(const std::string& key) override { return bools.count(key) && bools[key]; }

  std::map<std::string, std::string> strings;
  std::map<std::string, int> ints;
  std::map<std::string, bool> bools;
};

// Notes consent together with its value, so a test can check both what was granted and when,
// relative to other calls. It isn't ready to track until the test sets readyToTrack.
class FakeAnalyticsManager : public FakeModule<IAnalyticsManager, IAnalyticsSettings> {
 public:
  using FakeModule::FakeModule;
  bool IsReadyToTrack() override { return readyToTrack; }
  void SetConsent(bool granted) override { Note(granted ? "SetConsent True" : "SetConsent False"); }

  bool readyToTrack = false;
};

// Writes the same consent entries as the analytics fake. Only the name at the end tells them
// apart, so the two need different names when they share a journal.
class FakeAttributionManager : public FakeModule<IAttributionManager, IAttributionSettings> {
 public:
  using FakeModule::FakeModule;
  void SetConsent(bool granted) override { Note(granted ? "SetConsent True" : "SetConsent False"); }
};

// A content module without items: lookups by id or name give null, and the lists are empty, those
// of the levels included.
class FakeGameModManager : public FakeModule<IGameModManager, IGameModSettings> {
 public:
  using FakeModule::FakeModule;
  ContentItem GetContentItemById(int) override { return nullptr; }
  ContentItemList GetContentItemsById(const std::vector<int>&) override { return {}; }
  ContentItem GetContentItemByName(const std::string&) override { return nullptr; }
  std::shared_ptr<plix::content::RewardContentItem> GetRewardItem(int) override { return nullptr; }
  std::vector<int> GetExcludedLevels() override { return {}; }
  std::vector<int> GetLevelSequence() override { return {}; }
};

// Holds no containers or models. The setters drop what they are given, so the getter of the same
// name still returns null afterwards.
class FakeMachineLearningManager : public FakeModule<IMachineLearningManager, IMachineLearningSettings> {
 public:
  using FakeModule::FakeModule;
  std::shared_ptr<plix::ml::LevelContainer> LevelCollectionContainer() override { return nullptr; }
  void LevelCollectionContainer(std::shared_ptr<plix::ml::LevelContainer>) override {}
  std::shared_ptr<plix::ml::SessionContainer> SessionCollectionContainer() override { return nullptr; }
  void SessionCollectionContainer(std::shared_ptr<plix::ml::SessionContainer>) override {}
  std::shared_ptr<plix::ml::BannerAdContainer> BannerAdCollectionContainer() override { return nullptr; }
  void BannerAdCollectionContainer(std::shared_ptr<plix::ml::BannerAdContainer>) override {}
  std::shared_ptr<plix::ml::InterstitialAdContainer> InterstitialAdCollectionContainer() override { return nullptr; }
  void InterstitialAdCollectionContainer(std::shared_ptr<plix::ml::InterstitialAdContainer>) override {}
  std::shared_ptr<plix::ml::RewardedAdContainer> RewardedAdCollectionContainer() override { return nullptr; }
  void RewardedAdCollectionContainer(std::shared_ptr<plix::ml::RewardedAdContainer>) override {}
  // The method has the name of the type it returns, so the type needs its plix::ml prefix to be
  // found inside the class.
  std::shared_ptr<plix::ml::HardcoreUserModel> HardcoreUserModel() override { return nullptr; }
  void HardcoreUserModel(std::shared_ptr<plix::ml::HardcoreUserModel>) override {}
  std::shared_ptr<plix::ml::HighValueUserModel> HighValueUserModel() override { return nullptr; }
  void HighValueUserModel(std::shared_ptr<plix::ml::HighValueUserModel>) override {}
  std::shared_ptr<plix::ml::AdToleratorModel> AdToleratorModel() override { return nullptr; }
  void AdToleratorModel(std::shared_ptr<plix::ml::AdToleratorModel>) override {}
  std::shared_ptr<plix::ml::SerialChurnerModel> SerialChurnerModel() override { return nullptr; }
  void SerialChurnerModel(std::shared_ptr<plix::ml::SerialChurnerModel>) override {}
  // A coefficient of 0 for each feature, so a sum weighted with these comes to 0 as well.
  float GetCoef(const backend::kelto::ModelConfig&, plix::ml::HardcodedFeatureKeys) override { return 0; }
};

// A shop with no offers and no balance. Calls that would change something, such as Collect, do
// nothing, so GetAmountInPlayer still gives 0 after them.
class FakeGameEconomicsManager : public FakeModule<IGameEconomicsManager, IGameEconomicsSettings> {
 public:
  using FakeModule::FakeModule;
  ContentItemList GetAllShopOffers() override { return {}; }
  ContentItemList GetUnlockedShopOffers() override { return {}; }
  ContentItemList GetLockedShopOffers() override { return {}; }
  ContentItemList GetAvailableShopOffers() override { return {}; }
  ContentItemList GetUnavailableShopOffers() override { return {}; }
  ContentItem GetOfferByName(const std::string&) override { return nullptr; }
  ContentItem GetOfferByID(int) override { return nullptr; }
  // Returns a reference, and the fake holds no list to refer to, so the call throws.
  const std::vector<ShopOfferTransaction>& GetAllTransactions() override { NotFaked(); }
  std::vector<ShopOfferTransaction> GetAllTransactionsOfOffer(ContentItem) override { NotFaked(); }
  void CompleteTransaction(ContentItem) override {}
  bool CanPurchaseOffer(ContentItem) override { return false; }
  std::int64_t GetOfferUnlockDate(ContentItem) override { return 0; }
  int GetAmountInPlayer(int) override { return 0; }
  bool IsOfferAvailable(ContentItem) override { return false; }
  // The callback is dropped and not called for success or failure, so code that waits for it keeps
  // waiting.
  void PurchaseOffer(ContentItem, bool, OnPurchaseCompletedCallback) override {}
  void Collect(std::shared_ptr<plix::content::RewardContentItem>, int) override {}
  std::shared_ptr<PayoutContentItem> GetPayoutContentItemByID(int) override { return nullptr; }
  std::shared_ptr<PayoutContentItem> GetPayoutContentItemByName(const std::string&) override { return nullptr; }
  std::shared_ptr<PayoutSpecification> GetPayoutSpecification(const std::string&) override { return nullptr; }
  std::vector<PayoutResult> DrawPayout(const std::string&) override { NotFaked(); }
  void PrintResults(const std::vector<PayoutResult>&, const std::string&) override {}
  void PrintDrawEntries(const std::string&) override {}
  void ActivateOfferItem(ContentItem) override {}
};

// Opens nothing and passes on no events. Of its own calls it remembers just the new consent
// pop-up, and that outside the journal, so the order relative to other modules can't be read from
// it.
class FakeUIManager : public FakeModule<IUIManager, IUISettings> {
 public:
  using FakeModule::FakeModule;
  void SubscribeUIEvent(UIEventType, OnEventSent) override {}
  void UnsubscribeUIEvent(UIEventType, OnEventSent) override {}
  void DispatchUIEvent(UIEventType, EventData) override {}
  void OpenPopupPageByName(const std::string&, engine::GameObject*) override {}
  void OpenNewConsentPopUp(bool shouldShowNativePopUp) override {
    newConsentPopUpOpens.push_back(shouldShowNativePopUp);
  }
  void OpenConsentManagementPopup(ConsentChangeReason) override {}
  void OpenConsentPopupPageByName(const std::string&) override {}
  void ShowRetryScreen(int) override {}
  void ShowRetryScreen(int, const std::string&, const std::string&) override {}
  void ShowNoScoreRetryScreen(const std::string&, const std::string&) override {}
  void ShowResultScreen(int, int, int, bool, bool, bool, float) override {}
  void MultiplyReward(int) override {}
  void CollectReward() override {}

  // One element per opening, holding the flag for the native pop-up, so the size tells how often
  // it was opened.
  std::vector<bool> newConsentPopUpOpens;
};

// Applies consent when its request routine has waited one frame.
class FakeConsentManager : public FakeModule<IConsentManager, IConsentSettings> {
 public:
  using FakeModule::FakeModule;
  // Returned by reference, so a handler added through it is on the very event that ApplyConsent
  // invokes.
  OnPlixConsentAppliedDelegate::Event& ConsentApplied() override { return applied; }
  // Raises the event at once with the values given, except that applicability goes out as Unknown
  // and the last flag is dropped. A test can call it directly to apply other values than
  // RequestConsent does.
  void ApplyConsent(ConsentChangeReason reason, bool analytics, bool ad, bool) override {
    applied.Invoke(reason, ConsentApplicability::Unknown, analytics, ad);
  }
  // A coroutine that grants everything after one frame. The request is counted before the wait, so
  // in between a test can see requests at 1 while no consent has been applied yet. If the routine
  // isn't resumed after the wait, the event doesn't come.
  engine::Routine RequestConsent() override {
    ++requests;
    co_await engine::NextFrame{};
    ApplyConsent(ConsentChangeReason::Skip, true, true, true);
  }

  OnPlixConsentAppliedDelegate::Event applied;
  int requests = 0;
};

// Ad settings with no adapter and, but for one key, empty strings. It isn't a FakeModule, because
// it is the settings object that an ad manager is initialised with, not a manager.
class FakeAdSettings : public IAdSettings {
 public:
  std::string GetAppID() override { return {}; }
  std::string GetIronSourceApplicationKey() override { return {}; }
  std::string GetInterstitialAdID() override { return {}; }
  std::string GetRewardedAdID() override { return {}; }
  std::string GetBannerAdID() override { return {}; }
  std::string GetMintegralAppID() override { return {}; }
  std::string GetMintegralAppKey() override { return {}; }
  std::string GetGADAppId() override { return {}; }
  // The only string here that isn't empty: code that looks for this key finds one, while the other
  // ids and tokens appear unset.
  std::string GetAppLovinSDKKey() override { return "test-sdk-key"; }
  std::string GetSnapAppStoreAppId() override { return {}; }
  std::string GetSKAdNetworkIDs() override { return {}; }
  std::shared_ptr<plix::ads::IAdProviderAdapter> GetAdapter() override { return nullptr; }
  std::string GetAdjustIAPToken() override { return {}; }
  std::string GetAdjustSubscriptionToken() override { return {}; }
  std::string GetAdjustPrePermissionPromptToken() override { return {}; }
  std::string GetAdjustApplePopupToken() override { return {}; }
  std::string GetAdNetworkGameID() override { return {}; }
};

// Every operation of the ad module's interface, doing nothing.
class FakeAdManager : public FakeModule<IAdManager, IAdSettings> {
 public:
  using FakeModule::FakeModule;
  std::shared_ptr<plix::ads::AdRuleConfiguration> AdConfiguration() override { return nullptr; }
  engine::UtcTime LastFailTime() override { return {}; }
  int GamesPlayedSinceLastInterstitial() override { return 0; }
  // Read from a field, unlike the other figures here, so a test can choose the level.
  int LastPlayedLevel() override { return lastPlayedLevel; }
  bool CurrentRewardedWatchStatus() override { return false; }
  float CurrentProgressLevel() override { return 0; }
  // Subscriptions to this fake go nowhere: the handler isn't stored, and neither the Dispatch nor
  // the Callback methods below call one. Code under test that waits for an ad event won't get it
  // from here.
  void SubscribeImpressionDataEvent(ImpressionDataEventCallback) override {}
  void UnsubscribeImpressionDataEvent(ImpressionDataEventCallback) override {}
  void DispatchImpressionDataEvent(const AdImpressionData&) override {}
  void SubscribeAdProviderEvent(AdProviderEventType, OnAdProviderEventSent) override {}
  void UnsubscribeAdProviderEvent(AdProviderEventType, OnAdProviderEventSent) override {}
  void DispatchAdProviderEvent(AdProviderEventType, EventData) override {}
  void ShowRewardedAd(const std::string&) override {}
  bool RewardedAdReadyToShow() override { return false; }
  void SubscribeRewardedAdTriggered(OnRewardedAdTriggered) override {}
  void SubscribeRewardedAdImpression(OnRewardedAdImpression) override {}
  void SubscribeRewardedAdClicked(OnRewardedAdClicked) override {}
  void SubscribeRewardedAdDismissed(OnRewardedAdDismissed) override {}
  void SubscribeRewardedAdStatusChanged(OnRewardedAdStatusChanged) override {}
  void SubscribeRewardedAdRewarded(OnRewardedAdRewarded) override {}
  void SubscribeRewardedAdRequested(OnRewardedAdRequested) override {}
  void SubscribeRewardedAdLoaded(OnRewardedAdLoaded) override {}
  void SubscribeRewardedAdFailed(OnRewardedAdFailed) override {}
  void SubscribeRewardedAdExpired(OnRewardedAdExpired) override {}
  void SubscribeRewardedAdFinished(OnRewardedAdFinished) override {}
  void UnsubscribeRewardedAdTriggered(OnRewardedAdTriggered) override {}
  void UnsubscribeRewardedAdImpression(OnRewardedAdImpression) override {}
  void UnsubscribeRewardedAdClicked(OnRewardedAdClicked) override {}
  void UnsubscribeRewardedAdDismissed(OnRewardedAdDismissed) override {}
  void UnsubscribeRewardedAdStatusChanged(OnRewardedAdStatusChanged) override {}
  void UnsubscribeRewardedAdRewarded(OnRewardedAdRewarded) override {}
  void UnsubscribeRewardedAdRequested(OnRewardedAdRequested) override {}
  void UnsubscribeRewardedAdLoaded(OnRewardedAdLoaded) override {}
  void UnsubscribeRewardedAdFailed(OnRewardedAdFailed) override {}
  void UnsubscribeRewardedAdExpired(OnRewardedAdExpired) override {}
  void UnsubscribeRewardedAdFinished(OnRewardedAdFinished) override {}
  void CallbackRewardedAdTriggered(const std::string&, const std::string&) override {}
  void CallbackRewardedAdImpression(const std::string&, const std::string&, const std::string&, double,
                                    const std::string&, int) override {}
  void CallbackRewardedAdClicked(const std::string&, const std::string&) override {}
  void CallbackRewardedAdDismissed(const std::string&, const std::string&) override {}
  void CallbackRewardedAdStatusChanged(const std::string&, bool) override {}
  void CallbackRewardedAdRewarded(const std::string&, const std::string&) override {}
  void CallbackRewardedAdRequested(const std::string&, const std::string&) override {}
  void CallbackRewardedAdLoaded(const std::string&) override {}
  void CallbackRewardedAdFailed(const std::string&, const std::string&) override {}
  void CallbackRewardedAdExpired(const std::string&) override {}
  void CallbackRewardedAdFinished(const std::string&, const std::string&) override {}
  // No interstitial is shown: both overloads say false, as does InterstitialAdReadyToShow, so the
  // caller takes its path for a missing ad.
  bool ShowInterstitialAd() override { return false; }
  bool ShowInterstitialAd(InterstitialAdContext) override { return false; }
  bool InterstitialAdReadyToShow() override { return false; }
  void SubscribeInterstitialAdTriggered(OnInterstitialAdTriggered) override {}
  void SubscribeInterstitialAdRejected(OnInterstitialAdRejected) override {}
  void SubscribeInterstitialAdImpression(OnInterstitialAdImpression) override {}
  void SubscribeInterstitialAdClicked(OnInterstitialAdClicked) override {}
  void SubscribeInterstitialAdDismissed(OnInterstitialAdDismissed) override {}
  void SubscribeInterstitialAdRequested(OnInterstitialAdRequested) override {}
  void SubscribeInterstitialAdLoaded(OnInterstitialAdLoaded) override {}
  void SubscribeInterstitialAdFailed(OnInterstitialAdFailed) override {}
  void SubscribeInterstitialAdExpired(OnInterstitialAdExpired) override {}
  void SubscribeInterstitialAdFinished(OnInterstitialAdFinished) override {}
  void UnsubscribeInterstitialAdTriggered(OnInterstitialAdTriggered) override {}
  void UnsubscribeInterstitialAdRejected(OnInterstitialAdRejected) override {}
  void UnsubscribeInterstitialAdImpression(OnInterstitialAdImpression) override {}
  void UnsubscribeInterstitialAdClicked(OnInterstitialAdClicked) override {}
  void UnsubscribeInterstitialAdDismissed(OnInterstitialAdDismissed) override {}
  void UnsubscribeInterstitialAdRequested(OnInterstitialAdRequested) override {}
  void UnsubscribeInterstitialAdLoaded(OnInterstitialAdLoaded) override {}
  void UnsubscribeInterstitialAdFailed(OnInterstitialAdFailed) override {}
  void UnsubscribeInterstitialAdExpired(OnInterstitialAdExpired) override {}
  void UnsubscribeInterstitialAdFinished(OnInterstitialAdFinished) override {}
  void CallbackInterstitialAdTriggered(const std::string&, const std::string&) override {}
  void CallbackInterstitialAdRejected(const std::string&, const std::string&, const std::string&) override {}
  void CallbackInterstitialAdImpression(const std::string&, const std::string&, const std::string&, double,
                                        const std::string&, int) override {}
  void CallbackInterstitialAdClicked(const std::string&, const std::string&) override {}
  void CallbackInterstitialAdDismissed(const std::string&, const std::string&) override {}
  void CallbackInterstitialAdRequested(const std::string&, const std::string&, const std::string&) override {}
  void CallbackInterstitialAdLoaded(const std::string&, const std::string&) override {}
  void CallbackInterstitialAdFailed(const std::string&, const std::string&, const std::string&) override {}
  void CallbackInterstitialAdExpired(const std::string&, const std::string&) override {}
  void CallbackInterstitialAdFinished(const std::string&, const std::string&) override {}
  float GetBannerHeight(float) override { return 0; }
  void ShowBannerAd(BannerPosition, int, int) override {}
  void HideBannerAd() override {}
  void SubscribeBannerImpression(OnBannerAdImpression) override {}
  void SubscribeBannerAdClicked(OnBannerAdClicked) override {}
  void SubscribeBannerAdRequested(OnBannerAdRequested) override {}
  void SubscribeBannerAdLoaded(OnBannerAdLoaded) override {}
  void SubscribeBannerAdFailed(OnBannerAdFailed) override {}
  void SubscribeBannerVisibilityChanged(BannerVisibilityChangeDelegate) override {}
  void UnsubscribeBannerImpression(OnBannerAdImpression) override {}
  void UnsubscribeBannerAdClicked(OnBannerAdClicked) override {}
  void UnsubscribeBannerAdRequested(OnBannerAdRequested) override {}
  void UnsubscribeBannerAdLoaded(OnBannerAdLoaded) override {}
  void UnsubscribeBannerAdFailed(OnBannerAdFailed) override {}
  void UnsubscribeBannerVisibilityChanged(BannerVisibilityChangeDelegate) override {}
  void CallbackBannerAdImpression(const std::string&, const std::string&, double, const std::string&, int) override {}
  void CallbackBannerAdClicked(bool, const std::string&) override {}
  void CallbackBannerAdRequested(const std::string&, const std::string&) override {}
  void CallbackBannerAdLoaded(const std::string&) override {}
  void CallbackBannerAdFailed(const std::string&, const std::string&) override {}
  void CallbackBannerVisibilityChanged(bool) override {}
  // Also answered from a field. It isn't tied to FakeConsentManager, whose event carries Unknown
  // whatever is set here.
  ConsentApplicability IsConsentApplicable() override { return applicability; }

  ConsentApplicability applicability = ConsentApplicability::Unknown;
  int lastPlayedLevel = 0;
};

}  // namespace plix_test
