/*
 * Starts the data module on empty, full and damaged stores and checks which records it loads,
 * replaces or gives up. Starting the hub makes the module load its seven records; if one is
 * missing, it stores the default and loads all of them a second time. The module completes its
 * initialization later, when its step reports, and from then on it reacts to the ad module's
 * interstitial callbacks. Tests therefore fill the store, bind an ad module and set the server
 * time before StartHub, and call ReportDataStep when they need the module started.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "tests/sdk/core/fake_modules.h"
#include "tests/sdk/sdk_fixture.h"

namespace sdk_test {
namespace {

using namespace plix::data;

// The keys are written out here instead of being taken from the record classes, so changing a key,
// which would cut players off from their stored data, makes a test fail.
const std::vector<std::string> kRecordKeys{"public_account_data", "private_account_data", "inventory_data",
                                           "currency_data",       "tracking_data",        "player_data",
                                           "advertisement_data"};

// Has to be called before StartHub, because the module reads the store during that call.
void StoreEveryDefault() {
  PublicAccountData::StoreDefaultData();
  PrivateAccountData::StoreDefaultData();
  InventoryData::StoreDefaultData();
  CurrencyData::StoreDefaultData();
  TrackingData::StoreDefaultData();
  PlayerData::StoreDefaultData();
  AdvertisementData::StoreDefaultData();
}

// An ad module that raises its interstitial-triggered and -dismissed callbacks when told.
class InterstitialAds : public plix_test::FakeAdManager {
 public:
  using OnTriggered = plix::core::OnInterstitialAdTriggered;
  using OnDismissed = plix::core::OnInterstitialAdDismissed;

  InterstitialAds() : FakeAdManager("ads", std::make_shared<plix_test::Journal>()) {}

  void SubscribeInterstitialAdTriggered(OnTriggered callback) override { plix::core::Add(triggered, callback); }
  void UnsubscribeInterstitialAdTriggered(OnTriggered callback) override { plix::core::Remove(triggered, callback); }
  void SubscribeInterstitialAdDismissed(OnDismissed callback) override { plix::core::Add(dismissed, callback); }
  void UnsubscribeInterstitialAdDismissed(OnDismissed callback) override { plix::core::Remove(dismissed, callback); }
  void CallbackInterstitialAdTriggered(const std::string& context, const std::string& adUnitID) override {
    triggered.Invoke(context, adUnitID);
  }
  void CallbackInterstitialAdDismissed(const std::string& context, const std::string& adUnitID) override {
    dismissed.Invoke(context, adUnitID);
  }

  OnTriggered::Event triggered;
  OnDismissed::Event dismissed;
};

class DataManagerTest : public SdkTest {
 protected:
  int Lines(const char* text) {
    int count = 0;
    // Compares the whole line, so a longer line containing the text does not count. Info lines
    // alone are searched, since the module's "ERROR:" texts are also logged at that level.
    for (const auto& line : tw.log().texts(engine::LogLevel::Info)) count += line == text;
    return count;
  }
  std::vector<std::string> StoredKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : tw.prefs().Entries()) keys.push_back(key);
    return keys;
  }
};

TEST_F(DataManagerTest, AFirstRunStoresEveryDefaultAndLoadsOnTheSecondAttempt) {
  StartHub();
  // On the first attempt all seven records are missing and get their defaults; the second attempt
  // finds all seven. That gives seven lines of each kind.
  EXPECT_EQ(dataModule->LoadAttemptCount(), 2);
  EXPECT_EQ(Lines("ERROR: Data does not exist"), 7);
  EXPECT_EQ(Lines("INFO: Data Loaded Succesfully"), 7);
  EXPECT_LT(tw.log().IndexOf("ERROR: Data does not exist"), tw.log().IndexOf("INFO: Data Loaded Succesfully"));
  // These flags remember that the record was missing at the first attempt, although by now the
  // default has been stored and loaded.
  EXPECT_TRUE(dataModule->IsCurrencyNeedsInitialization());
  EXPECT_TRUE(dataModule->IsInventoryNeedsInitialization());
  EXPECT_TRUE(dataModule->IsDataReady());
  EXPECT_EQ(tw.prefs().Entries().size(), 7u);

  auto stored = StoredKeys();
  for (const auto& key : kRecordKeys) EXPECT_NE(std::find(stored.begin(), stored.end(), key), stored.end()) << key;
  EXPECT_EQ(dataModule->GetPublicAccount()->Data()->playerName, "default player");
  EXPECT_EQ(dataModule->GetPlayerData()->Data()->currentLevel, 1);
  EXPECT_EQ(dataModule->GetCurrency()->Data()->currencies.size(), 1u);
  EXPECT_EQ(dataModule->GetTracking()->Data()->SessionID(), 0);
  EXPECT_EQ(dataModule->GetAdData()->Data()->GetPriorty(AdvertisementData::AdType::BannerAd), -1);
  EXPECT_FALSE(tw.log().Contains("Data Loading Failed !"));
}

TEST_F(DataManagerTest, ARunOnAFullStoreLoadsOnceAndNeedsNoInitialization) {
  StoreEveryDefault();
  StartHub();
  EXPECT_EQ(dataModule->LoadAttemptCount(), 1);
  EXPECT_EQ(Lines("INFO: Data Loaded Succesfully"), 7);
  EXPECT_EQ(Lines("ERROR: Data does not exist"), 0);
  EXPECT_FALSE(dataModule->IsCurrencyNeedsInitialization());
  EXPECT_FALSE(dataModule->IsInventoryNeedsInitialization());
  EXPECT_TRUE(dataModule->IsDataReady());
}

TEST_F(DataManagerTest, OneMissingRecordIsStoredAndEveryRecordIsLoadedAgain) {
  StoreEveryDefault();
  engine::Prefs::DeleteKey("currency_data");
  StartHub();
  EXPECT_EQ(dataModule->LoadAttemptCount(), 2);
  EXPECT_EQ(Lines("ERROR: Data does not exist"), 1);
  // The first attempt loads the six records that are present, and the second loads all seven
  // again, which makes 13 lines.
  EXPECT_EQ(Lines("INFO: Data Loaded Succesfully"), 6 + 7);
  EXPECT_TRUE(dataModule->IsCurrencyNeedsInitialization());
  // The inventory record was found at the first attempt, so loading it again does not mark it as
  // new.
  EXPECT_FALSE(dataModule->IsInventoryNeedsInitialization());
}

TEST_F(DataManagerTest, AMalformedStoredRecordIsReplacedByItsDefaultAndTheRestKeepTheirValues) {
  StoreEveryDefault();
  // This text leaves out some members and is still a valid record. The tracking text below breaks
  // off in the middle and is not JSON.
  engine::Prefs::SetString("player_data", R"({"bestScore":250,"currentLevel":6})");
  engine::Prefs::SetString("tracking_data", R"({"_sessionCountAllTime":4,"_sessionID":)");
  StartHub();
  EXPECT_TRUE(tw.log().Has(
      "[DATA] The stored record \"tracking_data\" cannot be read (it is not JSON); it is treated as missing."));
  EXPECT_TRUE(dataModule->IsDataReady());
  EXPECT_EQ(dataModule->GetTracking()->Data()->SessionID(), 0);
  // The default has replaced the broken text in the store, so the next start will not meet it
  // again.
  EXPECT_EQ(engine::Prefs::GetString("tracking_data"), engine::json::Serialize(TrackingData()));
  EXPECT_EQ(dataModule->GetPlayerData()->Data()->bestScore, 250);
}

TEST_F(DataManagerTest, RecordsStillMissingAfterTheSecondAttemptAreGivenUp) {
  // A store that keeps no text: every default written is lost again.
  class ForgetfulStore : public engine::MemoryPrefsStore {
   public:
    void SetString(std::string_view, std::string_view) override {}
  };
  // The store has to be swapped before StartHub so that the first load already uses it.
  engine::Prefs::SetStore(std::make_shared<ForgetfulStore>());
  StartHub();
  EXPECT_EQ(dataModule->LoadAttemptCount(), 2);
  // The module stops after two attempts; without a limit, a store that loses its writes would keep
  // it loading forever.
  EXPECT_EQ(Lines("Data Loading Failed !"), 1);
  EXPECT_FALSE(dataModule->IsDataReady());
  EXPECT_EQ(dataModule->GetTracking()->Data(), nullptr);
}

TEST_F(DataManagerTest, TheModuleStartsOnlyWhenItsStepReports) {
  int completions = 0;
  // Subscribed before StartHub so that a completion raised too early would be counted as well.
  dataModule->InitCompleted().Subscribe([&] { ++completions; });
  StartHub();
  EXPECT_TRUE(dataModule->IsInitRequested());
  EXPECT_FALSE(dataModule->IsInitCompleted());
  // Passing frames do not complete the module; it waits for the report of its step.
  tw.Step(3);
  EXPECT_FALSE(dataModule->IsInitCompleted());
  ReportDataStep();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(dataModule->GetInitializationStep(), dataStep);
}

TEST_F(DataManagerTest, SettingsOfAnotherModuleAreACastError) {
  // Implements the same interface, so the call compiles, and the wrong type shows up when the
  // module casts the settings to its own type.
  struct OtherSettings : plix::core::IDataSettings {};
  EXPECT_THROW(dataModule->Initialize(std::make_shared<OtherSettings>()), std::bad_cast);
}

TEST_F(DataManagerTest, AHardResetDeletesEveryKeyAndStoresTheDefaultsAgain) {
  StoreEveryDefault();
  // This key belongs to none of the seven records, which shows that the reset clears the whole
  // store and not just the module's own keys.
  engine::Prefs::SetInt("Coins", 350);
  engine::Prefs::SetString("player_data", R"({"bestScore":250})");
  StartHub();
  dataModule->HardReset();
  EXPECT_FALSE(engine::Prefs::HasKey("Coins"));
  EXPECT_EQ(StoredKeys().size(), 7u);
  // A full store loads in one attempt at the start, so the count of 2 comes from the loading done
  // by the reset.
  EXPECT_EQ(dataModule->LoadAttemptCount(), 2);
  EXPECT_EQ(dataModule->GetPlayerData()->Data()->bestScore, 0);
}

// The process was killed while the app was visible, so the stored record says visible. The dead time
// must not count as visible time, and the old session must end when the app comes back.
TEST_F(DataManagerTest, ARecordStoredWhileVisibleCountsAsPausedAtItsLastKnownTime) {
  const std::int64_t gained = 1'700'000'000'000;
  // The latest time in the record, 90 seconds after focus was gained, and so the last moment at
  // which the app is known to have been visible.
  const std::int64_t lastInterstitial = gained + 90'000;
  const std::int64_t oldSession = gained * 10000 + 17;
  StoreEveryDefault();
  // The record says visible, and its focus-lost time, 60 seconds before the focus was gained, is
  // still that of the previous pause: the state of an app that ended without pausing.
  StoreRecord(TrackingData::storageKey,
              TrackingData(3, 2, 2, gained - 30'000, gained - 100'000, gained, gained - 60'000, 30'000,
                           gained / TrackingData::MILLISECONDS_IN_A_DAY, lastInterstitial, true, oldSession, 0));
  // One hour after the focus was gained. Counting up to this time would make the session 3,630,000
  // ms long instead of 120,000 ms.
  SetServerTime(gained + 3'600'000);
  StartHub();

  auto tracking = dataModule->GetTracking()->Data();
  EXPECT_FALSE(tracking->Visible());
  EXPECT_EQ(tracking->LastFocusLostTime(), lastInterstitial);
  EXPECT_TRUE(tw.log().Contains("the session counts as paused at its last known time"));
  // The correction is written to the store during loading, so it is kept even if the process is
  // killed again before the next save.
  auto stored = engine::json::Parse(engine::Prefs::GetString("tracking_data"));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["_visible"], false);
  // 30,000 ms were recorded before the focus was gained, and 90,000 ms passed from then until the
  // last interstitial.
  EXPECT_EQ((*stored)["_sessionLength"], 30'000 + 90'000);

  // The app comes back 58.5 minutes after the corrected pause, which ends the old session. Its end
  // event has to come before the start of the new one and still carries the old id and the length
  // of 120,000 ms.
  tracking->ProcessAppContinue();
  auto sessionEvents = EventsOf({GameEventType::OnSessionEnd, GameEventType::OnSessionStart});
  ASSERT_EQ(sessionEvents.size(), 2u);
  EXPECT_EQ(sessionEvents[0].kind, GameEventType::OnSessionEnd);
  EXPECT_EQ(
      sessionEvents[0].data,
      (EventData{TextArray{"2.0.0", std::to_string(oldSession), std::to_string(lastInterstitial), "120000", "0"}}));
  EXPECT_EQ(sessionEvents[1].kind, GameEventType::OnSessionStart);
  EXPECT_NE(tracking->SessionID(), oldSession);
  // The record was marked as not visible during loading, so this continue does not count as a
  // second one in a row.
  EXPECT_FALSE(tw.log().Contains("Consecutive App Continue Requested For Tracking Data"));
}

TEST_F(DataManagerTest, OnceStartedItStoresTheTrackingRecordWhenAnInterstitialIsAboutToShow) {
  auto ads = std::make_shared<InterstitialAds>();
  // Bound before StartHub so that the data module works with this ad module.
  tw.container().BindInstance<plix::core::IAdManager>(ads);
  StartHub();
  auto tracking = dataModule->GetTracking()->Data();
  // Changes the record in memory so that it differs from the stored text; without this, the
  // comparison before the start could not tell whether a save had happened.
  tracking->ProcessAppContinue();
  ads->CallbackInterstitialAdTriggered("Default", "unit");
  EXPECT_NE(engine::Prefs::GetString("tracking_data"), engine::json::Serialize(*tracking)) << "not started yet";

  ReportDataStep();
  // The same callback as before the report; this time the module is started and stores the record
  // before the call returns.
  ads->CallbackInterstitialAdTriggered("Default", "unit");
  EXPECT_EQ(engine::Prefs::GetString("tracking_data"), engine::json::Serialize(*tracking));
}

// Counts kept only in memory until the next pause would be lost with a killed process, which could
// then show more interstitials in a day than the cap allows.
TEST_F(DataManagerTest, EveryShownInterstitialIsCountedAndStoredAtOnce) {
  auto ads = std::make_shared<InterstitialAds>();
  tw.container().BindInstance<plix::core::IAdManager>(ads);
  StartHub();
  ReportDataStep();
  // Makes the app count as visible, as it would be when an interstitial is shown.
  dataModule->GetTracking()->Data()->ProcessAppContinue();
  // The count goes up on dismissal, so two dismissals without a pause or a frame in between have
  // to give a stored count of 2.
  ads->CallbackInterstitialAdDismissed("Default", "unit");
  ads->CallbackInterstitialAdDismissed("Default", "unit");

  // A second holder reads the store alone, as a new process would, so counts kept in the module's
  // memory cannot make this pass.
  plix::data::GameData<TrackingData> afterRestart("tracking_data");
  afterRestart.RequestData();
  ASSERT_NE(afterRestart.Data(), nullptr);
  EXPECT_EQ(afterRestart.Data()->InterstitialCountForCurrentDay(), 2);
  EXPECT_EQ(afterRestart.Data()->InterstitialCountForCurrentSession(), 2);
}

TEST_F(DataManagerTest, ItsOnlyContextIsBase) {
  EXPECT_EQ(DataManager::ModuleKey, "data-module");
  // Base is accepted as the current context, while a platform name such as IOS is not valid for
  // this module.
  EXPECT_TRUE(DataManager::IsCurrentContext("Base"));
  EXPECT_FALSE(DataManager::IsValidContext("IOS"));
}

}  // namespace
}  // namespace sdk_test
