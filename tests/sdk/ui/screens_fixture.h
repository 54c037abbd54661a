#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/modules/ui/ui_manager.h"
#include "tests/sdk/core/fake_modules.h"
#include "tests/sdk/game_economics/economics_fixture.h"

namespace ui_test {

// The ad module as a test plays it: whether a rewarded ad is ready and whether an interstitial is
// shown are set by the test; shown ads are noted and their callbacks raised on demand.
class ScriptedAds : public plix_test::FakeAdManager {
 public:
  using FakeAdManager::FakeAdManager;
  bool RewardedAdReadyToShow() override { return rewardedReady; }
  void ShowRewardedAd(const std::string& context) override { shown.push_back(context); }
  bool ShowInterstitialAd() override {
    ++interstitialRequests;
    return interstitialShown;
  }
  void SubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override { Add(rewarded, callback); }
  void UnsubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override { Remove(rewarded, callback); }
  void SubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override { Add(finished, callback); }
  void UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override { Remove(finished, callback); }
  void SubscribeInterstitialAdFinished(plix::core::OnInterstitialAdFinished callback) override {
    Add(interstitialFinished, callback);
  }
  void UnsubscribeInterstitialAdFinished(plix::core::OnInterstitialAdFinished callback) override {
    Remove(interstitialFinished, callback);
  }
  // The last shown rewarded ad, watched to the end (with the reward) or closed early, then dismissed.
  void Play(bool watched) { Play(shown.empty() ? std::string() : shown.back(), watched); }
  void Play(const std::string& context, bool watched) {
    if (watched) rewarded.Invoke(context, "unit");
    finished.Invoke(context, "unit");
  }
  void CloseInterstitial() { interstitialFinished.Invoke("Default", "unit"); }
  std::size_t HandlerCount() const { return rewarded.Count() + finished.Count() + interstitialFinished.Count(); }

  bool rewardedReady = true;
  bool interstitialShown = false;
  int interstitialRequests = 0;
  std::vector<std::string> shown;
  plix::core::OnRewardedAdRewarded::Event rewarded;
  plix::core::OnRewardedAdFinished::Event finished;
  plix::core::OnInterstitialAdFinished::Event interstitialFinished;
};

// The real UI, content, data and shop-offer modules over the stepped world; the UI module makes its
// screens from the templates its settings name once its held step reports.
class UiModuleTest : public economics_test::EconomicsTest {
 protected:
  UiModuleTest();

  // Starts the hub and lets the UI module start.
  void StartUI();
  // Taps the first visible, interactable element of that name or text, then steps a frame.
  bool Tap(const std::string& name);
  // Whether the element's object is active.
  static bool Shown(const engine::Component* element);

  std::shared_ptr<plix::modules::ui::UIManager> ui = std::make_shared<plix::modules::ui::UIManager>();
  std::shared_ptr<plix::modules::ui::UISettings> uiSettings = std::make_shared<plix::modules::ui::UISettings>();
  std::shared_ptr<sdk_test::HeldStep> uiStep = std::make_shared<sdk_test::HeldStep>("UIStep");
};

}  // namespace ui_test
