/*
 * Loads the stored records, repairs missing ones and then waits for the module's start-up step.
 * Setup requests each record; a failed request makes OnDataRequestResult write a default to
 * storage, and a second Setup pass reads it back. Initialize then corrects the tracking record and
 * subscribes to the step, whose report leads to OnModulesLoaded, the interstitial subscriptions
 * and CompleteInit.
 */
#include "sdk/data/data_manager.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::data {
namespace {

template <class T>
std::shared_ptr<GameData<T>> NewHolder() {
  return std::make_shared<GameData<T>>(std::string(T::storageKey));
}

}  // namespace

// The subscribed handlers capture this, so they must be removed before the object goes. The ad
// manager may already be gone, hence the lock.
DataManager::~DataManager() {
  if (moduleStep_) moduleStep_->Initialized().UnsubscribeAll(this);
  if (auto ads = adManager_.lock()) {
    ads->UnsubscribeInterstitialAdTriggered(core::OnInterstitialAdTriggered(this, "OnInterstitialTriggered"));
    ads->UnsubscribeInterstitialAdDismissed(core::OnInterstitialAdDismissed(this, "OnInterstitialAdImpression"));
  }
}

void DataManager::Initialize(std::shared_ptr<core::IDataSettings> given) {
  initRequested = true;
  // Done before Setup, so settings of the wrong kind throw before any holder is created.
  settings = core::SettingsAs<DataSettings>(given);
  Setup();

  // Relies on Setup having created the holder; its record can still be absent if both load
  // attempts failed.
  if (tracking->Data() && tracking->Data()->PauseAtLastKnownTime()) {
    engine::Log::Warning(
        "[DATA] The tracking record was stored while the app was visible, so the app ended without a pause; the "
        "session counts as paused at its last known time.");
    SaveTracking();
  }

  moduleStep_ = GetInitializationStep();
  if (!moduleStep_) {
    engine::Log::Error("[DATA] The data module has no start-up step, so it never completes its start.");
    return;
  }
  moduleStep_->Initialized().Subscribe(this, "OnModulesLoaded", [this] { OnModulesLoaded(); });
}

bool DataManager::IsDataReady() const {
  // Setup creates the holders together, so a null first one means that it has not run yet.
  if (!publicAccount) return false;
  return publicAccount->Data() && privateAccount->Data() && currency->Data() && inventory->Data() && tracking->Data() &&
         playerData->Data() && adData->Data();
}

void DataManager::HardReset() {
  // Starting from 0 gives Setup its retry again, which it needs because every record has just been
  // deleted.
  loadAttemptCount = 0;
  engine::Prefs::DeleteAll();
  Setup();
}

// Runs at most twice per load. If a record is missing, attempt 1 stores its default and calls
// Setup again; attempt 2 replaces all holders and reads the defaults, and a count above 1 ends the
// recursion even if something still fails.
void DataManager::Setup() {
  loadAttemptCount += 1;
  publicAccount = NewHolder<PublicAccountData>();
  privateAccount = NewHolder<PrivateAccountData>();
  inventory = NewHolder<InventoryData>();
  currency = NewHolder<CurrencyData>();
  tracking = NewHolder<TrackingData>();
  playerData = NewHolder<PlayerData>();
  adData = NewHolder<AdvertisementData>();

  ForEachHolder([this](auto& holder) {
    using Holder = std::remove_reference_t<decltype(holder)>;
    typename Holder::ResultCallback onResult(this, "OnDataRequestResult",
                                             [this](std::type_index type, bool success, const std::string& message) {
                                               OnDataRequestResult(type, success, message);
                                             });
    holder.SubscribeResultCallbackListener(onResult);
    holder.RequestData();
    // Listening only during the request keeps later requests, such as the one in SaveTracking,
    // from writing defaults over stored records.
    holder.UnsubscribeResultCallbackListener(onResult);
  });

  if (IsDataReady()) return;
  if (loadAttemptCount > 1) {
    engine::Log::Info("Data Loading Failed !");
    return;
  }
  Setup();
}

// Writes the default to storage only; the holder that failed stays without a record until the next
// Setup pass replaces it.
void DataManager::OnDataRequestResult(std::type_index type, bool success, const std::string& message) {
  engine::Log::Info(message);
  if (success) return;
  if (type == typeid(PublicAccountData)) {
    PublicAccountData::StoreDefaultData();
  } else if (type == typeid(PrivateAccountData)) {
    PrivateAccountData::StoreDefaultData();
  } else if (type == typeid(PlayerData)) {
    PlayerData::StoreDefaultData();
  } else if (type == typeid(AdvertisementData)) {
    AdvertisementData::StoreDefaultData();
  } else if (type == typeid(TrackingData)) {
    TrackingData::StoreDefaultData();
  } else if (type == typeid(CurrencyData)) {
    CurrencyData::StoreDefaultData();
    currencyNeedsInitialization = true;
  } else if (type == typeid(InventoryData)) {
    InventoryData::StoreDefaultData();
    inventoryNeedsInitialization = true;
  }
}

void DataManager::OnModulesLoaded() {
  // Handles the first report only, so the ad events are not subscribed twice.
  moduleStep_->Initialized().Unsubscribe(this, "OnModulesLoaded");
  auto* hub = core::PlixGameManager::Instance();
  if (auto ads = hub ? hub->AdManager() : nullptr) {
    ads->SubscribeInterstitialAdTriggered(core::OnInterstitialAdTriggered(
        this, "OnInterstitialTriggered", [this](const std::string& context, const std::string& adUnitId) {
          OnInterstitialTriggered(context, adUnitId);
        }));
    ads->SubscribeInterstitialAdDismissed(core::OnInterstitialAdDismissed(
        this, "OnInterstitialAdImpression", [this](const std::string& context, const std::string& adUnitId) {
          OnInterstitialAdImpression(context, adUnitId);
        }));
    // Held weakly, just for the destructor, so this module does not keep the ad manager alive.
    adManager_ = ads;
  }
  CompleteInit();
}

void DataManager::OnInterstitialTriggered(const std::string&, const std::string&) { SaveTracking(); }

// Counted and stored at once, so that a process killed during the session cannot lose the count
// and show more interstitials than the daily cap.
void DataManager::OnInterstitialAdImpression(const std::string&, const std::string&) {
  if (!tracking->Data()) return;
  tracking->Data()->ProcessInterstitialShow();
  SaveTracking();
}

void DataManager::SaveTracking() {
  tracking->SaveData();
  tracking->RequestData();
}

}  // namespace plix::data
