/*
 * Links a button to the shop screen and drives a badge from the coin total. The badge gets its
 * first value in OnEnable, or from OnInitCompleted if the economy is still starting, and follows
 * TotalCoinsChanged after Start. All these paths end in PlayNotificationBadgeAnimation, which sets
 * one animator parameter. OnDestroy drops both subscriptions by owner.
 */
#include "sdk/economy/plix_shop_button.h"

#include "engine/log.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {
namespace {

constexpr std::string_view kInitHandler = "OnInitCompleted";
constexpr std::string_view kCoinsHandler = "OnTotalCoinsChanged";

// For callers that cannot work without the economy: the error is logged here, so they just return
// on null.
GameEconomicsController* ControllerOrError() {
  auto* controller = GameEconomicsController::Instance();
  if (!controller) engine::Log::Error("[GEM] Game economics is not enabled");
  return controller;
}

}  // namespace

void PlixShopButton::OnEnable() {
  auto* controller = ControllerOrError();
  if (!controller) return;
  if (controller->IsInitCompleted()) {
    PlayNotificationBadgeAnimation(controller->GetTotalCoins());
    return;
  }
  // The coin total is read after initialization completes, so the first badge update is left to
  // the event.
  controller->InitCompleted().Subscribe(this, std::string(kInitHandler), [button = engine::Ref(this)] {
    if (auto* at = button.Get()) at->OnInitCompleted();
  });
}

void PlixShopButton::Start() {
  auto* controller = ControllerOrError();
  if (!controller) return;
  if (auto* button = _shopButton.Get()) {
    button->onClick().AddListener([self = engine::Ref(this)] {
      if (auto* at = self.Get()) at->OpenShop();
    });
  }
  // Subscribed even when no shop button is set, since the badge does not depend on it.
  controller->TotalCoinsChanged().Subscribe(this, std::string(kCoinsHandler),
                                            [button = engine::Ref(this)](int oldAmount, int newAmount) {
                                              if (auto* at = button.Get())
                                                at->OnTotalCoinsChanged(oldAmount, newAmount);
                                            });
}

void PlixShopButton::OnDestroy() {
  // Asks for the instance directly, so a controller that is already gone at teardown logs no
  // error.
  auto* controller = GameEconomicsController::Instance();
  if (!controller) return;
  controller->InitCompleted().UnsubscribeAll(this);
  controller->TotalCoinsChanged().UnsubscribeAll(this);
}

void PlixShopButton::OnInitCompleted() {
  if (auto* controller = GameEconomicsController::Instance())
    PlayNotificationBadgeAnimation(controller->GetTotalCoins());
}

void PlixShopButton::OnTotalCoinsChanged(int, int newAmount) { PlayNotificationBadgeAnimation(newAmount); }

void PlixShopButton::PlayNotificationBadgeAnimation(int newAmount) {
  auto* controller = GameEconomicsController::Instance();
  auto* animator = _badgeAnimator.Get();
  // The limit itself counts as enough: with a minimum of 100, a total of 100 turns the badge on
  // and 99 turns it off.
  if (controller && animator) animator->SetBool(BadgeParameter, controller->MinMoneyRequiredToBuyItem() <= newAmount);
}

void PlixShopButton::OpenShop() {
  if (auto* controller = GameEconomicsController::Instance()) controller->ShowShopScreen();
}

}  // namespace plix::economy
