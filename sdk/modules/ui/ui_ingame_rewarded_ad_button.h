#pragma once

#include <string>

#include "engine/object.h"

namespace plix::modules::ui {

// A game screen's rewarded-ad button: one ad at a time, only its own context's callbacks count, and the
// reward is granted in a frame after the ad has closed. Its handlers are added once and leave with it.
class UIIngameRewardedAdButton : public engine::Component {
 public:
  static constexpr const char* SkipLevelContext = "SkipLevel";

  // Designer data.
  std::string rewardedAdContext = SkipLevelContext;
  // Grants the reward at once, without an ad.
  bool developmentMode = false;

  void OnRewardedAdButtonClicked();
  void HandleOnRewardedAdRewarded(const std::string& context, const std::string& adUnitID);
  void HandleOnRewardedAdFinished(const std::string& context, const std::string& adUnitID);

  bool WaitingForDismissal() const { return waitingForDismissal; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void GrantReward();

  bool rewarded = false;
  bool finished = false;
  bool waitingForDismissal = false;
  bool handlersSubscribed_ = false;
};

}  // namespace plix::modules::ui
