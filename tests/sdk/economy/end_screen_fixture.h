#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/economy/plix_rate_us_popup.h"
#include "sdk/economy/plix_result_screen.h"
#include "sdk/economy/plix_retry_screen.h"
#include "sdk/events/integration_events.h"
#include "tests/sdk/economy/shop_fixture.h"

namespace economy_test {

using plix::economy::PlixRateUsPopup;
using plix::economy::PlixResultScreen;
using plix::economy::PlixRetryScreen;

// Rewarded ads as FakeRewardedAds has them, and interstitials the test readies, shows or refuses and
// closes; the callbacks are released when the test says so.
class FakeEndScreenAds : public FakeRewardedAds {
 public:
  using FakeRewardedAds::FakeRewardedAds;

  bool InterstitialAdReadyToShow() override { return interstitialReady; }
  bool ShowInterstitialAd() override {
    ++interstitialRequests;
    return interstitialShown;
  }
  void SubscribeInterstitialAdFinished(plix::core::OnInterstitialAdFinished callback) override {
    Add(interstitialFinished, callback);
  }
  void UnsubscribeInterstitialAdFinished(plix::core::OnInterstitialAdFinished callback) override {
    Remove(interstitialFinished, callback);
  }
  void CloseInterstitial() { interstitialFinished.Invoke("default", "interstitial-unit"); }

  bool interstitialReady = false;
  bool interstitialShown = false;
  int interstitialRequests = 0;
  plix::core::OnInterstitialAdFinished::Event interstitialFinished;
};

// The game event module with the real game-facing calls in front of it.
class IntegratedGameEvents : public plix_test::FakeGameEventManager {
 public:
  IntegratedGameEvents(std::string name, std::shared_ptr<Journal> journal)
      : FakeGameEventManager(std::move(name), std::move(journal)) {
    integration_.Init();
  }
  plix::events::IntegrationEvents& IntegrationEvents() override { return integration_; }

 private:
  plix::events::IntegrationEvents integration_;
};

// The economy with the real level-end screens and rate-us popup, built from their templates and the
// designer data as shipped; the shop is a test screen.
class EndScreenTest : public EconomyTest {
 protected:
  EndScreenTest();

  struct Setup {
    bool developmentMode = false;
    std::string style = "HyperCasual";
  };
  void Start(const Setup& setup);
  void Start() { Start(Setup{}); }

  PlixResultScreen* ResultScreen() const;
  PlixRetryScreen* RetryScreen() const;
  PlixRateUsPopup* RateUsPopup() const;
  // The data of every game event of the kind, as texts.
  std::vector<std::vector<std::string>> Dispatched(plix::core::GameEventType kind) const;

  std::shared_ptr<FakeEndScreenAds> endAds;
  std::shared_ptr<RecordedGameStates> states;
};

}  // namespace economy_test
