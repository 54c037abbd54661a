#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "sdk/admin_panel/admin_panel_controller.h"
#include "sdk/admin_panel/admin_panel_template.h"
#include "sdk/admin_panel/ml_readings.h"
#include "sdk/admin_panel/tabs_controller.h"
#include "tests/sdk/core/plix_fixture.h"

namespace panel_test {

using namespace plix::admin_panel;

// The ad module's impressions, handed to whoever subscribed.
class ImpressionAds : public plix_test::FakeAdManager {
 public:
  using FakeAdManager::FakeAdManager;
  void SubscribeBannerImpression(plix::core::OnBannerAdImpression callback) override { banner = std::move(callback); }
  void SubscribeInterstitialAdImpression(plix::core::OnInterstitialAdImpression callback) override {
    interstitial = std::move(callback);
  }
  void SubscribeRewardedAdImpression(plix::core::OnRewardedAdImpression callback) override {
    rewarded = std::move(callback);
  }

  plix::core::OnBannerAdImpression banner;
  plix::core::OnInterstitialAdImpression interstitial;
  plix::core::OnRewardedAdImpression rewarded;
};

// Readings the test sets.
class FakeReadings : public IPlayerModelReadings {
 public:
  std::vector<std::string> FeatureNames() override { return names; }
  float FeatureValue(std::size_t index) override {
    ++reads;
    return index < values.size() ? values[index] : 0;
  }
  engine::Result<float> HardcoreProbability() override {
    if (failing) return engine::Error{"no configuration"};
    return hardcore;
  }
  engine::Result<float> HighValueProbability() override { return 0.5f; }
  engine::Result<bool> IsAdTolerator() override { return true; }
  engine::Result<bool> IsSerialChurner() override { return false; }

  std::vector<std::string> names{"ScoreUpto", "LevelsAttemptedUpto", "TotalRevenueUpto"};
  std::vector<float> values{0, 3, 1.5f};
  float hardcore = 0.25f;
  bool failing = false;
  int reads = 0;
};

// A page that counts its `Init` calls.
class CountingPage : public engine::Component, public ITabPage {
 public:
  void Init() override { ++inits; }
  void OnClosed() override {}
  int inits = 0;
};

// The hub with fake modules on a stepped world, and the panel's templates registered.
class PanelTest : public plix_test::PlixTest {
 protected:
  PanelTest();
  ~PanelTest() override;

  // Creates the hub and runs its first frame; the SDK starts when `ReportRoot` is called.
  plix::core::PlixGameManager* StartHub();
  void ReportRoot();
  // The panel from its template.
  engine::GameObject* CreatePanel();
  TabsController* Tabs() const;
  // The page object of a tab, shown (its tab selected).
  engine::GameObject* ShowPage(const std::string& tabName);

  std::shared_ptr<plix_test::FakeABTestingManager> abTesting;
  std::shared_ptr<ImpressionAds> ads;
  std::shared_ptr<plix_test::FakeAdSettings> adSettings = std::make_shared<plix_test::FakeAdSettings>();
  std::shared_ptr<plix_test::HeldStep> root;
  plix::core::PlixGameManager* hub = nullptr;
  engine::GameObject* panel = nullptr;
};

}  // namespace panel_test
