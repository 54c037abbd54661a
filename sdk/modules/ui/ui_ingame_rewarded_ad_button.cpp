/*
 * Runs one rewarded ad per click and grants the reward from the frame update, not from the ad
 * callbacks. A click arms the wait and clears the result flags, the callbacks only set them, and
 * the update ends the wait.
 */
#include "sdk/modules/ui/ui_ingame_rewarded_ad_button.h"

#include "engine/log.h"
#include "sdk/events/integration_events.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {

void UIIngameRewardedAdButton::OnRewardedAdButtonClicked() {
  if (developmentMode) {
    GrantReward();
    return;
  }
  if (waitingForDismissal) return;
  auto ads = HubAds();
  if (!ads) {
    engine::Log::Warning("In-game rewarded button: there is no ad module, so no rewarded ad is shown.");
    return;
  }
  // Subscribed at the first click that finds an ad module; the flag keeps later clicks from adding
  // the handlers again.
  if (!handlersSubscribed_) {
    ads->SubscribeRewardedAdRewarded(Handler<core::OnRewardedAdRewarded>(
        this, "HandleOnRewardedAdRewarded", &UIIngameRewardedAdButton::HandleOnRewardedAdRewarded));
    ads->SubscribeRewardedAdFinished(Handler<core::OnRewardedAdFinished>(
        this, "HandleOnRewardedAdFinished", &UIIngameRewardedAdButton::HandleOnRewardedAdFinished));
    handlersSubscribed_ = true;
  }
  // The flags are reset before the ad is requested, so a callback raised during the request is not
  // wiped out.
  waitingForDismissal = true;
  rewarded = false;
  finished = false;
  ads->ShowRewardedAd(rewardedAdContext);
}

void UIIngameRewardedAdButton::HandleOnRewardedAdRewarded(const std::string& context, const std::string&) {
  if (context == rewardedAdContext) rewarded = true;
}

void UIIngameRewardedAdButton::HandleOnRewardedAdFinished(const std::string& context, const std::string&) {
  if (context == rewardedAdContext) finished = true;
}

void UIIngameRewardedAdButton::Update() {
  if (!waitingForDismissal || !finished) return;
  waitingForDismissal = false;
  // An ad closed without a reward ends the wait too, leaving the button ready for another click.
  if (rewarded) GrantReward();
  rewarded = false;
  finished = false;
}

void UIIngameRewardedAdButton::GrantReward() {
  if (rewardedAdContext != SkipLevelContext) return;
  SetGameState(core::GameState::GameOverVictory);
  if (auto events = HubGameEvents()) events->IntegrationEvents().SkipLevelRewardApplied();
}

void UIIngameRewardedAdButton::OnDestroy() {
  if (!handlersSubscribed_) return;
  handlersSubscribed_ = false;
  if (auto ads = HubAds()) {
    // These delegates carry no function: the owner and the name identify the handler, so both must
    // match the subscription.
    ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(this, "HandleOnRewardedAdRewarded"));
    ads->UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished(this, "HandleOnRewardedAdFinished"));
  }
}

}  // namespace plix::modules::ui
