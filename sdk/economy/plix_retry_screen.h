#pragma once

#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"
#include "sdk/economy/game_economics_screens.h"

namespace plix::economy {

// The level-failed screen: it reports the failed level at once and offers, during a countdown, a second
// chance or a skip of the level for a rewarded ad. The ad's callbacks only set flags; the screen decides in
// its own frame update. A refusal may show an interstitial first, and stops the countdown while it does.
// The screen ends (the game continues or ends) at most once per opening.
class PlixRetryScreen : public engine::Component, public IPlixRetryScreen {
 public:
  // Designer data.
  int _countDownTotalSeconds = 8;
  engine::Ref<engine::ui::Image> _durationFGImage;
  engine::Ref<engine::ui::Text> _rewardedText;
  engine::Ref<engine::ui::Text> _middleText;
  engine::Ref<engine::GameObject> _camerasParent;

  ScreenOpened::Event& OnScreenOpened() override { return screenOpened_; }
  ScreenClosed::Event& OnScreenClosed() override { return screenClosed_; }
  economy::RetryScreenResulted::Event& RetryScreenResulted() override { return resulted_; }

  void Init() override;
  void Setup(int level, RewardType rewardType) override;
  // The second-chance offer.
  void OnRewardedButtonClicked() override;
  // The refusal button's action.
  void OnRejectButtonClicked();
  void CloseScreen() override;

  RewardType GetRewardType() const { return _rewardType; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine CountDown();
  void OnRewarded();
  void OnRewardedFinished();
  void OnInterstitialFinished();
  void EndGame();
  void ContinueGame();
  void UnsubscribeRewarded();
  void UnsubscribeInterstitial();

  ScreenOpened::Event screenOpened_;
  ScreenClosed::Event screenClosed_;
  economy::RetryScreenResulted::Event resulted_;
  bool _rewardGained = false;
  bool _waitingForAdDismissal = false;
  bool _adFinished = false;
  int _level = 0;
  RewardType _rewardType = RewardType::Revive;
  bool open_ = false;
  bool interstitialOpen_ = false;
};

}  // namespace plix::economy
