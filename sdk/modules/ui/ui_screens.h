#pragma once

#include <memory>
#include <string>

#include "engine/object.h"
#include "sdk/core/module_types.h"

// The screens the UI module forwards to, as the module sees them. A screen component implements one of
// these and is attached to the module; the module does nothing with a screen that is not attached or
// is gone.
namespace plix::modules::ui {

class IUIRetryScreen {
 public:
  virtual ~IUIRetryScreen() = default;
  virtual void InitializeRetryScreen() = 0;
  virtual void Show(int score, int bestScore, int duration, const std::string& retryButtonText,
                    const std::string& rejectButtonText) = 0;
  virtual void ShowNoScore(int duration, const std::string& retryButtonText, const std::string& rejectButtonText) = 0;
};

class IUIResultScreen {
 public:
  virtual ~IUIResultScreen() = default;
  virtual void InitializeResultScreen() = 0;
  virtual void Show(int score, int bestScore, bool success, bool rewardedWatched, bool skip,
                    float autoCloseSeconds) = 0;
};

class IUIRewardEntry {
 public:
  virtual ~IUIRewardEntry() = default;
  virtual void Setup(std::shared_ptr<content::RewardContentItem> rewardItem, int rewardAmount) = 0;
  virtual void MultiplyReward(int multiplier) = 0;
  virtual void CollectReward() = 0;
};

class IUIShopPanel {
 public:
  virtual ~IUIShopPanel() = default;
  virtual void InitializeShopPanel() = 0;
};

// One attached screen: a component seen through its screen interface, for as long as it lives.
template <class Screen>
class AttachedScreen {
 public:
  template <class C>
  void Attach(C* screen) {
    component_ = screen;
    screen_ = screen;
  }
  Screen* Get() const { return component_.IsAlive() ? screen_ : nullptr; }

 private:
  engine::Ref<engine::Component> component_;
  Screen* screen_ = nullptr;
};

}  // namespace plix::modules::ui
