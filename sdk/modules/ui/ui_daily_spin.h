#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/i_game_economics_manager.h"
#include "sdk/modules/game_economics/payout_rules.h"

namespace plix::modules::ui {

// One prize on the wheel, or the drawn prize: hidden behind its placeholder until revealed.
class UIDailySpinPrizeEntry : public engine::Component {
 public:
  // Designer data.
  engine::ui::Image* prizeIcon = nullptr;
  engine::ui::Text* prizeAmount = nullptr;
  engine::GameObject* hiddenIcon = nullptr;

  // Hides the icon and the amount and shows the placeholder.
  void Setup();
  // Shows the reward item's sprite and the amount.
  void Reveal(const core::IGameEconomicsManager::PayoutResult& result);
};

// One segment of the wheel: a radially filled background and the prize of the payout item it stands for.
class UIDailySpinPiePart : public engine::Component {
 public:
  // Designer data.
  engine::ui::Image* pieBackground = nullptr;
  UIDailySpinPrizeEntry* drawResultPrizeEntry = nullptr;

  // Takes `angle` degrees of the wheel and shows the item's reward at its largest amount.
  void Setup(float angle, std::shared_ptr<core::IGameEconomicsManager::PayoutContentItem> item, engine::Color color);
  std::string PayoutName() const;
  const std::shared_ptr<core::IGameEconomicsManager::PayoutContentItem>& PayoutContentItem() const {
    return payoutContentItem;
  }

 private:
  std::shared_ptr<core::IGameEconomicsManager::PayoutContentItem> payoutContentItem;
};

// The daily prize wheel over the payout draws of its context: one segment per included payout item,
// built each time the screen is enabled; a spin draws, turns the wheel onto the drawn segment, and when it
// stops reveals the first result and pays every drawn result.
class UIDailySpinScreen : public engine::Component {
 public:
  // The share of the remaining turn the wheel covers each frame.
  static constexpr float SpinEasing = 0.02f;
  // Full turns before the wheel settles on its prize.
  static constexpr float SpinTurns = 3600;

  // Designer data. The segment template is a resource path.
  std::string payoutContext = "Daily Spin";
  engine::Transform* spinWheelContainer = nullptr;
  std::string spinWheelPrizeEntryTemplate;
  std::vector<engine::Color> pieColors;
  engine::Transform* spinWheelAnchor = nullptr;
  UIDailySpinPrizeEntry* drawResultPrizeEntry = nullptr;
  engine::GameObject* freeSpinButton = nullptr;
  engine::GameObject* adSpinButton = nullptr;

  // Draws and starts the spin; ignored while spinning, and, with a warning, without segments or a result.
  void StartSpin();

  bool Spinning() const { return spinning; }
  float TotalRotation() const { return totalRotation; }
  float TargetRotation() const { return targetRotation; }
  // The results of the last spin.
  const std::vector<core::IGameEconomicsManager::PayoutResult>& DrawnResults() const { return drawnResults_; }

 protected:
  // Builds the wheel.
  void OnEnable() override;
  void Update() override;

 private:
  void BuildWheel();
  void PayOut();

  bool spinning = false;
  float totalRotation = 0;
  float targetRotation = 0;
  float rotationSoFar = 0;
  std::vector<core::IGameEconomicsManager::PayoutResult> drawnResults_;
  bool payoutPending_ = false;
};

}  // namespace plix::modules::ui
