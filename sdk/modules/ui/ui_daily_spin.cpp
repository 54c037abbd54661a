/*
 * Builds a prize wheel from the payout items of a context, spins it to a drawn result and pays
 * out. The outcome is settled in `StartSpin`, before anything moves; `Update` merely eases the
 * wheel towards the computed angle and calls `PayOut` on the frame it stops. Segment angles and
 * the target angle both come from an item's index in the same list of names, so the two
 * calculations must change together.
 */
#include "sdk/modules/ui/ui_daily_spin.h"

#include <cmath>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "sdk/content/content_item.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {
namespace {

using engine::invariant::ToString;
using PayoutResult = core::IGameEconomicsManager::PayoutResult;

// Must stay below 0.5, half a segment, or the wheel could stop on a neighbour. With 8 segments of
// 45 degrees the jitter reaches 21.6 of the 22.5 degrees available.
constexpr float kJitterShare = 0.48f;
constexpr float kStopStep = 0.001f;
constexpr engine::Color kDefaultPieColor{1, 1, 1, 1};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Prize entry and segment

void UIDailySpinPrizeEntry::Setup() {
  SetShown(prizeIcon, false);
  SetShown(prizeAmount, false);
  if (hiddenIcon) hiddenIcon->SetActive(true);
}

void UIDailySpinPrizeEntry::Reveal(const PayoutResult& result) {
  auto content = HubContent();
  auto reward = content ? content->GetRewardItem(result.rewardID) : nullptr;
  // An unknown reward clears the sprite, while the amount is still shown.
  if (prizeIcon) prizeIcon->sprite = reward ? reward->RewardItemSprite() : std::string();
  if (prizeAmount) prizeAmount->text = ToString(result.amount);
  SetShown(prizeIcon, true);
  SetShown(prizeAmount, true);
  if (hiddenIcon) hiddenIcon->SetActive(false);
}

void UIDailySpinPiePart::Setup(float angle, std::shared_ptr<core::IGameEconomicsManager::PayoutContentItem> item,
                               engine::Color color) {
  payoutContentItem = std::move(item);
  if (pieBackground) {
    // A 45 degree segment is turned by 22.5 and filled to 0.125 of the circle. With a clockwise
    // fill from the top, the slice then lies evenly around the segment's own direction.
    pieBackground->transform().localEulerAngles = {0, 0, angle / 2};
    pieBackground->fillAmount = angle / 360;
    pieBackground->color = color;
  }
  if (drawResultPrizeEntry) {
    drawResultPrizeEntry->Setup();
    // Without an item the entry stays as `Setup` left it, hidden behind its placeholder.
    if (payoutContentItem) {
      drawResultPrizeEntry->Reveal(
          PayoutResult(payoutContentItem->RewardID(), payoutContentItem->MaxAmount(), payoutContentItem->ItemName()));
    }
  }
}

std::string UIDailySpinPiePart::PayoutName() const {
  return payoutContentItem ? payoutContentItem->ItemName() : std::string();
}

// ---------------------------------------------------------------------------------------------
// The wheel

void UIDailySpinScreen::OnEnable() { BuildWheel(); }

void UIDailySpinScreen::BuildWheel() {
  auto economics = HubEconomics();
  auto payout = economics ? economics->GetPayoutSpecification(payoutContext) : nullptr;
  // The wheel is rebuilt on each enable, so the old segments must go first or they would pile up.
  if (spinWheelContainer) core::PlixExtensions::DestroyAllChildren(*spinWheelContainer);
  if (!payout) {
    engine::Log::Warning("Daily Spin: there are no payout rules for \"" + payoutContext + "\"; the wheel stays empty.");
  }
  const auto& names = payout ? payout->IncludedPayoutItems() : std::vector<std::string>{};
  auto n = names.size();
  // Without a payout the list is empty and the body never runs, which is why `economics` can be
  // used there unchecked.
  for (std::size_t i = 0; i < n && spinWheelContainer; ++i) {
    auto item = economics->GetPayoutContentItemByName(names[i]);
    if (!item) engine::Log::Warning("Daily Spin: the payout item " + names[i] + " is unknown; its segment is blank.");
    auto* segment = engine::Resources::Instantiate(spinWheelPrizeEntryTemplate, &spinWheelContainer->gameObject());
    auto* part = segment ? segment->GetComponent<UIDailySpinPiePart>() : nullptr;
    // Angles follow from the index and the full count, so a skipped segment leaves its slice open
    // and the others keep their places.
    if (!part) continue;
    segment->name(names[i]);
    float angle = 360.0f / static_cast<float>(n);
    segment->transform().localEulerAngles = {0, 0, angle * static_cast<float>(i)};
    segment->transform().localPosition = {};
    auto color = pieColors.empty() ? kDefaultPieColor : pieColors[i % pieColors.size()];
    part->Setup(angle, item, color);
  }
  if (drawResultPrizeEntry) drawResultPrizeEntry->Setup();
  if (adSpinButton) adSpinButton->SetActive(false);
}

void UIDailySpinScreen::StartSpin() {
  if (spinning) return;
  auto economics = HubEconomics();
  auto payout = economics ? economics->GetPayoutSpecification(payoutContext) : nullptr;
  if (!payout || payout->IncludedPayoutItems().empty()) {
    engine::Log::Warning("Daily Spin: the wheel has no segments for \"" + payoutContext + "\"; there is no spin.");
    return;
  }
  // The draw and the wheel both follow the screen's own context.
  auto results = economics->DrawPayout(payoutContext);
  if (results.empty()) {
    engine::Log::Warning("Daily Spin: the draw for \"" + payoutContext + "\" gave no result; there is no spin.");
    return;
  }
  // Kept until the wheel stops. The checks above return before any state changes, so a refused
  // spin leaves the last results and rotation intact.
  drawnResults_ = std::move(results);
  payoutPending_ = true;
  const auto& drawn = drawnResults_.front().payoutName;
  engine::Log::Info(drawn);

  const auto& names = payout->IncludedPayoutItems();
  float a = 360.0f / static_cast<float>(names.size());
  float b = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == drawn) {
      // Turning back by the segment's own angle brings it to the zero position: index 2 of 8 gives
      // -90. If no name matches, `b` stays 0, the angle of the first segment.
      b = -(a * static_cast<float>(i));
      break;
    }
  }
  float jitter = engine::Random::Range(-kJitterShare * a, kJitterShare * a);
  // Subtracting the angle left by earlier spins makes the target absolute. From 0, a target of -90
  // without jitter gives 3510 and leaves 270; a next target of -45 gives -45 - 270 + 3600 = 3285
  // and leaves 315, which is -45 again.
  float offset = b + jitter - std::fmod(totalRotation, 360.0f) + SpinTurns;
  targetRotation = offset;
  // Already holds the final angle while the wheel is still turning; `rotationSoFar` tracks the
  // progress of this spin.
  totalRotation = std::fmod(totalRotation + offset, 360.0f);
  rotationSoFar = 0;
  spinning = true;
}

void UIDailySpinScreen::Update() {
  if (!spinning) return;
  // Covers 2% of what remains on each frame, whatever the frame's length: with a target of 3510
  // the first step is 70.2 and the second about 68.8.
  float next = engine::Lerp(rotationSoFar, targetRotation, SpinEasing);
  float step = next - rotationSoFar;
  // Easing alone would keep closing in without a clear end. Once a step falls below 0.001, with
  // about 0.05 degrees left, the whole remainder is taken at once so the wheel ends on its target.
  if (std::fabs(step) < kStopStep) {
    step = targetRotation - rotationSoFar;
    spinning = false;
  }
  rotationSoFar += step;
  engine::Log::Info(ToString(rotationSoFar) + " : " + ToString(next) + " : " + ToString(targetRotation) + " : " +
                    ToString(step));
  // Adds the step instead of setting an angle, so each spin continues from where the last one
  // ended.
  if (spinWheelAnchor) spinWheelAnchor->localEulerAngles.z += step;
  if (!spinning) PayOut();
}

void UIDailySpinScreen::PayOut() {
  if (!payoutPending_ || drawnResults_.empty()) return;
  // Cleared before paying, so that one draw is paid once even if `Collect` should lead back here.
  payoutPending_ = false;
  if (drawResultPrizeEntry) drawResultPrizeEntry->Reveal(drawnResults_.front());
  auto economics = HubEconomics();
  auto content = HubContent();
  for (const auto& result : drawnResults_) {
    auto reward = content ? content->GetRewardItem(result.rewardID) : nullptr;
    if (!reward) {
      engine::Log::Warning("Daily Spin: the reward item " + ToString(result.rewardID) + " of " + result.payoutName +
                           " is unknown; it is not paid.");
      // Skips this result alone; the remaining ones are still paid.
      continue;
    }
    engine::Log::Info("Daily Spin: " + result.payoutName + " pays " + ToString(result.amount));
    if (economics) economics->Collect(reward, result.amount);
  }
}

}  // namespace plix::modules::ui
