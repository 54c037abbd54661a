#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/level/starlume_game.h"
#include "platform/debug_log/local_debug_log_window.h"
#include "platform/haptics/local_haptics.h"
#include "tests/sdk/sdk_fixture.h"

namespace game_test {

using plix_test::Journal;

// The web3 SDK's game interface, noting every call in a journal as "OnLevelStarted 0 0 uniqueLevelID=1".
class RecordingStarlume : public game::IStarlumeGame {
 public:
  void OnLevelStarted(int currentLevel, int score, const std::vector<game::StarlumeParameter>& parameters) override;
  void OnLevelCompleted(int completedLevelId, int score,
                        const std::vector<game::StarlumeParameter>& parameters) override;
  void OnLevelFailed(int currentLevel, float levelProgressRatio,
                     const std::vector<game::StarlumeParameter>& parameters) override;
  void SendCustomEvent(const std::string& eventID, const std::vector<game::StarlumeParameter>& parameters) override;
  void SendSessionPausedEvent() override { calls.push_back("SendSessionPausedEvent"); }
  void SendSessionContinuedEvent() override { calls.push_back("SendSessionContinuedEvent"); }
  void AdjustHeightForBanner(float bannerHeight) override;
  void ResetStarlumeUI() override { calls.push_back("ResetStarlumeUI"); }

  Journal calls;
};

// Remote values the test sets; a key it did not set is one the module does not have.
class ValuesABTestingManager : public plix_test::FakeABTestingManager {
 public:
  using FakeABTestingManager::FakeABTestingManager;
  bool HasString(const std::string& key) override { return strings.count(key) != 0; }
  std::string GetString(const std::string& key) override { return strings.at(key); }
  bool HasBool(const std::string& key) override { return bools.count(key) != 0; }
  bool GetBool(const std::string& key) override { return bools.at(key); }

  // Finishes the module's start.
  void Complete() {
    initCompleted = true;
    initCompletedEvent.Invoke();
  }

  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;
};

// A consent module whose start the test finishes.
class StartingConsentManager : public plix_test::FakeConsentManager {
 public:
  using FakeConsentManager::FakeConsentManager;
  void Complete() {
    initCompleted = true;
    initCompletedEvent.Invoke();
  }
};

// An ad module the test scripts: what is ready, whether an interstitial shows, and when a rewarded ad
// pays and closes or an interstitial closes. Every call the game makes is noted in `calls`.
class ScriptedAdManager : public plix_test::FakeAdManager {
 public:
  using FakeAdManager::FakeAdManager;

  void Complete() {
    initCompleted = true;
    initCompletedEvent.Invoke();
  }
  // The ad being shown pays its reward, closes, or (an interstitial) closes.
  void Reward() { rewarded.Invoke("context", "rewarded-unit"); }
  void Close() { rewardedFinished.Invoke("context", "rewarded-unit"); }
  void CloseInterstitial() { interstitialFinished.Invoke("default", "interstitial-unit"); }

  bool RewardedAdReadyToShow() override { return rewardedReady; }
  bool InterstitialAdReadyToShow() override { return interstitialReady; }
  void ShowRewardedAd(const std::string& context) override { calls.push_back("ShowRewardedAd " + context); }
  bool ShowInterstitialAd() override {
    calls.push_back("ShowInterstitialAd");
    return interstitialShows;
  }
  void ShowBannerAd(plix::core::BannerPosition position, int width, int height) override;
  void HideBannerAd() override { calls.push_back("HideBannerAd"); }
  void SubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override {
    plix::core::Add(rewarded, callback);
  }
  void UnsubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override {
    plix::core::Remove(rewarded, callback);
  }
  void SubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override {
    plix::core::Add(rewardedFinished, callback);
  }
  void UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override {
    plix::core::Remove(rewardedFinished, callback);
  }
  void SubscribeInterstitialAdFinished(plix::core::OnInterstitialAdFinished callback) override {
    plix::core::Add(interstitialFinished, callback);
  }
  void UnsubscribeInterstitialAdFinished(plix::core::OnInterstitialAdFinished callback) override {
    plix::core::Remove(interstitialFinished, callback);
  }

  bool rewardedReady = true;
  bool interstitialReady = true;
  bool interstitialShows = true;
  Journal calls;
  plix::core::OnRewardedAdRewarded::Event rewarded;
  plix::core::OnRewardedAdFinished::Event rewardedFinished;
  plix::core::OnInterstitialAdFinished::Event interstitialFinished;
};

// The SDK's test world with the game's stand-ins: a scripted ad module, A/B values and a consent
// module whose starts the test finishes, a recording web3 SDK, haptics and the debug log window kept in
// memory, and the real economy controller, which the hub creates, with its shop save file in a folder of
// the test's own. The hub starts with ads switched on
// unless the test says otherwise.
class GameTest : public sdk_test::SdkTest {
 protected:
  GameTest();
  ~GameTest() override;

  // Starts the hub and runs its first frame.
  void StartGame(bool advertisementEnabled = true);
  // The save system, as the first scene makes it.
  void CreateSaveSystem();
  // The data of the recorded game events of this kind, each as one text "1 0 uniqueLevelID 1".
  std::vector<std::string> EventTexts(plix::core::GameEventType kind) const;

  testing_support::TempDir dataFolder;
  std::shared_ptr<ScriptedAdManager> ads;
  std::shared_ptr<ValuesABTestingManager> ab;
  std::shared_ptr<StartingConsentManager> consentModule;
  std::shared_ptr<RecordingStarlume> web3 = std::make_shared<RecordingStarlume>();
  std::shared_ptr<standin::haptics::LocalHaptics> haptics = std::make_shared<standin::haptics::LocalHaptics>();
  std::shared_ptr<standin::debug_log::LocalDebugLogWindow> debugLog =
      std::make_shared<standin::debug_log::LocalDebugLogWindow>();
};

}  // namespace game_test
