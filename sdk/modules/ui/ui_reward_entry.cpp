/*
 * Keeps one reward item with its amount, shows both, and hands them to the economics object on
 * collection. MultiplyReward changes the stored amount itself, so the label and the later payout
 * agree.
 */
#include "sdk/modules/ui/ui_reward_entry.h"

#include "engine/invariant.h"
#include "engine/world.h"
#include "sdk/content/content_item.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {
void UIRewardEntry::Setup(std::shared_ptr<content::RewardContentItem> item, int amount) {
  initialized = true;
  rewardItem = std::move(item);
  rewardAmount = amount;
  if (rewardIcon) rewardIcon->sprite = rewardItem ? rewardItem->RewardItemSprite() : std::string();
  WriteAmount();
  ResetScale(rewardIcon);
  ResetScale(rewardAmountText);
}

void UIRewardEntry::MultiplyReward(int multiplier) {
  if (!initialized) return;
  // 32-bit wrap-around, as the stored amounts have, without undefined overflow.
  rewardAmount = static_cast<int>(static_cast<std::int64_t>(rewardAmount) * multiplier);
  // Multipliers compound: 50 times 3 shows 150, and a further call with 2 shows 300.
  WriteAmount();
}

void UIRewardEntry::CollectReward() {
  if (!initialized) return;
  if (auto economics = HubEconomics()) economics->Collect(rewardItem, rewardAmount);
}

void UIRewardEntry::WriteAmount() {
  if (rewardAmountText)
    rewardAmountText->text = rewardAmountPrefix + engine::invariant::ToString(rewardAmount) + rewardAmountSuffix;
}

void UIRewardEntryBurstEffect::Update() {
  // Scaling by the frame time makes a full turn take 4 seconds at any frame rate; a frame of 0.02
  // seconds adds 1.8 degrees.
  transform().localEulerAngles.z += DegreesPerSecond * engine::Time::deltaTime();
}

}  // namespace plix::modules::ui
