/*
 * Keeps a button's enabled state and its loading toggle in step with the rewarded ad's readiness.
 * OnEnable sets both once; Start then checks that the object has a button and that the economy is
 * initialized, removes the component if not, and otherwise attaches the click listener and starts
 * WaitForEconomy. That routine subscribes to the ad module's loaded and failed events, which both
 * lead back to SetRewardedButtonInteractability. subscribed_ tells OnDestroy whether there is
 * anything to undo.
 */
#include "sdk/economy/plix_rewarded_button.h"

#include "engine/input.h"
#include "engine/log.h"
#include "engine/world.h"
#include "sdk/economy/economy_modules.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {
namespace {

constexpr std::string_view kLoadedHandler = "OnRewardedLoaded";
constexpr std::string_view kFailedHandler = "OnRewardedFailed";

}  // namespace

// Looks the button up once and keeps it. The loading toggle is made non-interactable because it
// serves as an indicator, and a tap must not flip it.
void PlixRewardedButton::GetRewardedButton() {
  if (_rewardedButton.Get()) return;
  _rewardedButton = gameObject().GetComponent<engine::ui::Button>();
  if (auto* loading = _loadingToggle.Get()) loading->interactable(false);
}

void PlixRewardedButton::SetRewardedButtonInteractability() {
  GetRewardedButton();
  auto* controller = GameEconomicsController::Instance();
  auto ads = EconomicsAdManager();
  // Development mode enables the button even without an ad module. The toggle shows the opposite
  // value: enabled true means loading off.
  bool enabled = (controller && controller->DevelopmentMode()) || (ads && ads->RewardedAdReadyToShow());
  if (auto* button = _rewardedButton.Get()) button->interactable(enabled);
  if (auto* loading = _loadingToggle.Get()) loading->isOn(!enabled);
}

void PlixRewardedButton::OnEnable() { SetRewardedButtonInteractability(); }

void PlixRewardedButton::Start() {
  GetRewardedButton();
  auto* button = _rewardedButton.Get();
  if (!button) {
    RemoveSelf("Add a button component to this object.");
    return;
  }
  auto* controller = GameEconomicsController::Instance();
  if (!controller || !controller->IsInitCompleted()) {
    RemoveSelf("Game economics module is not initialized.");
    return;
  }
  // The listener goes through a reference and checks it, so a click that arrives after this
  // component is gone does nothing.
  button->onClick().AddListener([self = engine::Ref(this)] {
    if (auto* at = self.Get()) at->OnRewardedButtonClicked();
  });
  StartCoroutine(WaitForEconomy());
}

void PlixRewardedButton::RemoveSelf(std::string_view reason) {
  engine::Log::Error(std::string(LOG_TAG) + " " + std::string(reason) + " Destroying myself 3...2..1.");
  world().Destroy(this);
}

engine::Routine PlixRewardedButton::WaitForEconomy() {
  co_await engine::WaitUntil{[] {
    auto* controller = GameEconomicsController::Instance();
    return controller && controller->IsInitCompleted();
  }};
  SetRewardedButtonInteractability();
  // Without an ad module the routine ends here with subscribed_ still false, and OnDestroy then
  // skips the removal.
  auto ads = EconomicsAdManager();
  if (!ads) co_return;
  auto self = engine::Ref(this);
  ads->SubscribeRewardedAdLoaded(
      core::OnRewardedAdLoaded(this, std::string(kLoadedHandler), [self](const std::string& adUnitId) {
        if (auto* at = self.Get()) at->OnRewardedLoaded(adUnitId);
      }));
  ads->SubscribeRewardedAdFailed(core::OnRewardedAdFailed(
      this, std::string(kFailedHandler), [self](const std::string& adUnitId, const std::string& reason) {
        if (auto* at = self.Get()) at->OnRewardedFailed(adUnitId, reason);
      }));
  subscribed_ = true;
}

void PlixRewardedButton::OnDestroy() {
  if (!subscribed_) return;
  if (auto ads = EconomicsAdManager()) {
    // The removal passes just the owner and the handler name, with no function, so both must match
    // what WaitForEconomy subscribed.
    ads->UnsubscribeRewardedAdLoaded(core::OnRewardedAdLoaded(this, std::string(kLoadedHandler)));
    ads->UnsubscribeRewardedAdFailed(core::OnRewardedAdFailed(this, std::string(kFailedHandler)));
  }
}

// Both load results ask the ad module again instead of relying on the event, so the ad unit and
// the reason are not used.
void PlixRewardedButton::OnRewardedLoaded(const std::string&) { SetRewardedButtonInteractability(); }

void PlixRewardedButton::OnRewardedFailed(const std::string&, const std::string&) {
  SetRewardedButtonInteractability();
}

void PlixRewardedButton::OnRewardedButtonClicked() {
  auto* controller = GameEconomicsController::Instance();
  auto* screen = controller ? controller->ActiveScreen() : nullptr;
  if (screen) screen->OnRewardedButtonClicked();
}

// A development aid: the A key flips the loading indicator (phones without a keyboard never press it).
void PlixRewardedButton::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::A)) return;
  // The flip lasts until the next SetRewardedButtonInteractability call, which writes the toggle
  // anew.
  if (auto* loading = _loadingToggle.Get()) loading->isOn(!loading->isOn());
}

}  // namespace plix::economy
