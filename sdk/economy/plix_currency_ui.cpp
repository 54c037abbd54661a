/*
 * Keeps a text label equal to the coin total. Awake, Start and the waiting routine all lead to
 * Setup, which writes the current total and subscribes once; from then on the change event
 * supplies new totals.
 */
#include "sdk/economy/plix_currency_ui.h"

#include <utility>

#include "engine/invariant.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {
namespace {

constexpr std::string_view kCoinsHandler = "OnTotalCoinsChanged";

}  // namespace

// A label made with its scene shows the total in the scene's first drawn frame, before any first frame.
void PlixCurrencyUI::Awake() {
  if (GameEconomicsController::Instance()) Setup();
}

void PlixCurrencyUI::Start() {
  if (GameEconomicsController::Instance()) {
    // Running Setup again after Awake is harmless: it rewrites the text, and subscribed_ prevents
    // a second subscription.
    Setup();
  } else {
    StartCoroutine(WaitForController());
  }
}

engine::Routine PlixCurrencyUI::WaitForController() {
  // Checked again until the controller exists, so the label may be created before the economy.
  co_await engine::WaitUntil{[] { return GameEconomicsController::Instance() != nullptr; }};
  Setup();
}

void PlixCurrencyUI::Setup() {
  auto* controller = GameEconomicsController::Instance();
  if (!controller) return;
  if (auto* label = CoinAmountText.Get()) label->text = engine::invariant::ToString(controller->GetTotalCoins());
  // Sets the flag and reads its old value in one step, so only the first call that finds a
  // controller gets past this line.
  if (std::exchange(subscribed_, true)) return;
  controller->TotalCoinsChanged().Subscribe(this, std::string(kCoinsHandler),
                                            [label = engine::Ref(this)](int oldAmount, int newAmount) {
                                              if (auto* at = label.Get()) at->OnTotalCoinsChanged(oldAmount, newAmount);
                                            });
}

void PlixCurrencyUI::OnTotalCoinsChanged(int, int newAmount) {
  if (auto* label = CoinAmountText.Get()) label->text = engine::invariant::ToString(newAmount);
}

void PlixCurrencyUI::OnDestroy() {
  if (auto* controller = GameEconomicsController::Instance())
    controller->TotalCoinsChanged().Unsubscribe(this, kCoinsHandler);
}

}  // namespace plix::economy
