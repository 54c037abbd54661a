#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"
#include "sdk/economy/game_economics_screens.h"

namespace plix::economy {

// The level-completed screen: it shows the level's payout and its tripled amount, pays the payout (tripled
// for a rewarded ad), may show an interstitial, then reports the level's end, returns the game to the main
// menu and closes. It ends at most once per opening; ad callbacks that come after that change nothing.
class PlixResultScreen : public engine::Component, public IPlixResultScreen {
 public:
  static constexpr std::string_view RewardedContext = "ExtraCoin";

  // Designer data.
  engine::Ref<engine::ui::Text> coinAmountText;
  engine::Ref<engine::ui::Text> earnAmountText;
  engine::Ref<engine::ui::Text> multipliedEarnAmountText;
  bool handleInterstitialAds = true;
  engine::Ref<engine::GameObject> _camerasParent;

  ScreenOpened::Event& OnScreenOpened() override { return screenOpened_; }
  ScreenClosed::Event& OnScreenClosed() override { return screenClosed_; }
  economy::ResultScreenResulted::Event& ResultScreenResulted() override { return resulted_; }

  void Init() override;
  void Setup(bool success, int levelNo, int levelID) override;
  // The tripling offer.
  void OnRewardedButtonClicked() override;
  // The refusal button's action.
  void OnRejectOfferButtonClicked();
  void CloseScreen() override;

  int BaseReward() const { return _baseReward; }
  bool RewardMultiplied() const { return _rewardMultiplied; }

 private:
  void OnRewarded(const std::string& context);
  void OnRewardedFinished();
  void CollectReward();
  void ShowInterstitial(bool rewardedWatched);
  static engine::Routine WaitForInterstitial(engine::Ref<PlixResultScreen> screen, std::uint64_t opening);
  void OnInterstitialFinished();
  void LeaveAfterInterstitial();
  void ReturnToMainMenu();
  void UnsubscribeRewarded();
  void UnsubscribeInterstitial();
  void OnDestroy() override;

  ScreenOpened::Event screenOpened_;
  ScreenClosed::Event screenClosed_;
  economy::ResultScreenResulted::Event resulted_;
  bool _interstitialCompleted = false;
  int _baseReward = 0;
  bool _rewardMultiplied = false;
  bool _levelPassed = false;
  int _levelNo = 1;
  int _levelID = 1;
  int _multiplier = 3;
  bool open_ = false;
  bool collected_ = false;
  std::uint64_t opening_ = 0;
};

}  // namespace plix::economy
