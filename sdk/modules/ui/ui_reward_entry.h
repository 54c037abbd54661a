#pragma once

#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/modules/ui/ui_screens.h"

namespace plix::modules::ui {

// The level reward of the result screen: its icon and amount, multiplied after a watched ad and paid
// through the shop-offer module.
class UIRewardEntry : public engine::Component, public IUIRewardEntry {
 public:
  // Designer data.
  engine::ui::Image* rewardIcon = nullptr;
  engine::ui::Text* rewardAmountText = nullptr;
  std::string rewardAmountPrefix;
  std::string rewardAmountSuffix;

  void Setup(std::shared_ptr<content::RewardContentItem> rewardItem, int rewardAmount) override;
  // Both do nothing before `Setup`.
  void MultiplyReward(int multiplier) override;
  void CollectReward() override;

  int RewardAmount() const { return rewardAmount; }
  const std::shared_ptr<content::RewardContentItem>& RewardItem() const { return rewardItem; }

 private:
  void WriteAmount();

  std::shared_ptr<content::RewardContentItem> rewardItem;
  int rewardAmount = 0;
  bool initialized = false;
};

// Turns its rect about z by 90 degrees a second.
class UIRewardEntryBurstEffect : public engine::Component {
 public:
  static constexpr float DegreesPerSecond = 90;

 protected:
  void Update() override;
};

}  // namespace plix::modules::ui
